#pragma once
#include <string>
#include <vector>

#include "engine/csp_problem.h"

// Why a problem was refused; the file reader adds the source and the line.
struct LoadFailure {
    std::string reason;
};

// The checks every problem passes before a node is built from it, whether it comes from a
// file or from a compiler: the nodes' bookkeeping trusts that each variable exists and appears
// once in a record, and that each value names a label. Also the memory estimate: a problem
// that would need more than the limit is refused before its tables are allocated.
//
// A file's reader calls the steps between its reads, so a refusal names the line it stands
// on; a problem made in memory goes through them record by record. Each step throws
// LoadFailure.
class CspChecks {
  public:
    CspChecks(const std::vector<unsigned>& domains, unsigned long long memory_limit)
        : domains_(domains), memory_limit_(memory_limit) {}

    void variable_count(unsigned long long n);
    void reserved_count(unsigned n, unsigned k);
    // Variable i's domain size, before its labels are read.
    void domain(unsigned i, unsigned long long size);
    // After the last domain: the records may start.
    void begin_records();

    void matrix_head(unsigned i, unsigned j);
    void binary_node(); // one forbidden pair of a matrix or a 9000 record
    void pair(unsigned i, unsigned a, unsigned j, unsigned b);
    // The counts of a 9010 or 9020 record, before its members are read.
    void cardinality_sizes(unsigned code, unsigned m, unsigned s, unsigned t);
    void cardinality_members(unsigned code, const CspProblem::Cardinality& c);
    void illegal_size(unsigned k);
    void illegal_labels(const std::vector<CspLabel>& labels);
    // The measured kinds (measured_checks.cpp)
    void linear_head(unsigned n, unsigned relation);
    // A term's variable, before its values are read.
    void linear_variable(unsigned v);
    void linear_terms(const CspProblem::Linear& l);
    void all_different_size(unsigned m);
    void all_different_vars(const std::vector<unsigned>& vars);
    // 9060 and 9070: the counts before anything else is read (n entries: 0 for 9070), each
    // variable before its values are read, then the whole record.
    void valued_head(unsigned code, unsigned m, unsigned long long n);
    void valued_variable(unsigned code, unsigned v);
    void element_record(const CspProblem::Element& e);
    void min_max_record(const CspProblem::MinMax& m);

    unsigned largest_domain() const { return largest_domain_; }

  private:
    const std::vector<unsigned>& domains_; // the domain sizes read so far
    unsigned largest_domain_ = 0;
    unsigned long nodes_ = 0;         // constraint nodes accepted so far
    unsigned long flag_bytes_ = 0;    // per-variable flags of the cardinality nodes so far
    std::vector<unsigned> var_seen_;  // record stamp per variable, to find repeats
    std::vector<unsigned> val_seen_;  // record stamp per value, to find repeats
    unsigned stamp_ = 0;              // the stamp of the record being checked
    unsigned long long memory_ = 0;   // what the problem needs so far, in bytes (an estimate)
    unsigned long long memory_limit_; // refuse past this

    unsigned variables() const { return static_cast<unsigned>(domains_.size()); }
    // Checked for every label of a file: the test inline, the message out of line.
    void check_variable(unsigned v, const std::string& what) const {
        if (v >= variables()) refuse_variable(v, what);
    }
    void check_value(unsigned v, unsigned a, const std::string& what) const {
        if (a >= domains_[v]) refuse_value(v, a, what);
    }
    [[noreturn]] void refuse_variable(unsigned v, const std::string& what) const;
    [[noreturn]] void refuse_value(unsigned v, unsigned a, const std::string& what) const;
    void check_distinct_vars(const std::vector<unsigned>& vars, const std::string& what);
    void check_distinct_vals(const std::vector<unsigned>& vals, const std::string& what);
    void charge(unsigned long long bytes);
};

// Runs a problem made in memory through the checks, record by record in its order.
void check_csp_problem(const CspProblem& p, unsigned long long memory_limit);
