// SPDX-License-Identifier: MIT
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "compiler/network_builder.h"

// A sum over many variables, built as a chain of partial sums: s1 = t0(x0) + t1(x1),
// s2 = s1 + t2(x2), ..., each s an auxiliary variable whose values are the sums that can occur
// and that can still reach the allowed total (bounds of the terms not added yet). One step
// s' = s + t(x) is exact with three kinds of node: the pairs (s, s') whose difference no value
// of x gives, the pairs (s, x) whose sum s' cannot take, and the triples (s, x, s') with s'
// reached through another value of x.

// A summand: a slot and what it adds for each of its values.
struct SumInput {
    int slot = -1;
    std::vector<FdValue> values;
    std::vector<FdWide> term;
};

// The totals allowed: lo..hi, without `excluded` when `has_excluded`.
struct SumRange {
    FdWide lo, hi;
    bool has_excluded = false;
    FdWide excluded = 0;
    bool allows(FdWide s) const { return s >= lo && s <= hi && !(has_excluded && s == excluded); }
};

class PartialSums {
  public:
    // Plans the chain (two inputs or more) and refuses by `origin` with the figure when a step
    // passes the limits. With `keep_total` the last partial sum holds the whole total (a slot,
    // total()); otherwise the last input meets the last partial sum in forbidden pairs.
    PartialSums(NetworkBuilder& builder, std::vector<SumInput> inputs, SumRange range,
                bool keep_total, std::string origin);

    double nodes() const { return nodes_; } // what build() will add
    void build();
    int total() const { return total_; }

  private:
    struct Step {
        std::vector<FdWide> sums; // the values of the partial sum, sorted
        double nodes = 0;
    };
    static std::vector<FdWide> distinct_terms(const SumInput& in);
    double count_step(const SumInput& left, const SumInput& right,
                      const std::vector<FdWide>& sums) const;
    static std::vector<std::pair<FdWide, std::size_t>> by_term(const SumInput& in);
    template <typename Visit>
    void visit_final(const SumInput& left, const SumInput& right, Visit visit) const;
    double count_final(const SumInput& left, const SumInput& right) const;
    void build_step(const SumInput& left, const SumInput& right, int sum_slot);
    void build_final(const SumInput& left, const SumInput& right);

    NetworkBuilder& builder_;
    std::vector<SumInput> inputs_;
    SumRange range_;
    bool keep_total_;
    std::string origin_;
    std::vector<Step> steps_;
    double nodes_ = 0;
    int total_ = -1;
};
