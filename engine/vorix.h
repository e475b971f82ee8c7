#pragma once
#include <climits>
#include <cstddef>
#include <fstream>
#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "constraints/illegal.h"
#include "engine/islist.h"
#include "engine/live_state.h"
#include "engine/model.h"
#include "engine/node_arena.h"
#include "engine/solver_limits.h"
#include "engine/rand48.h"
#include "engine/stack.h"
#include "engine/variable_graph.h"

class Variable;
class Constraint;
struct CspProblem;

// The whole network: label nodes, constraint nodes, the per-variable tables that tie them
// together, the convergence counters, the random source and the report stream. Everything a
// run needs is here, so several networks can live in one process, each on its own thread.
class VORIX {
  public:
    // Problem and convergence state (declaration order is part of the design)
    unsigned num_variables = 0;        // variables of the loaded problem
    unsigned num_constraints = 0;      // constraint nodes read from the file (evolved not counted)
    unsigned cycles = 0;               // convergence cycles since the last initiate
    unsigned* node_order = nullptr;    // visit order of the current cycle
    unsigned local_minima = 0;         // local minima since the last initiate (a run counts once)
    unsigned flips = 0;                // label changes since the last initiate
    int* con_count = nullptr;          // entries in use in each variable's table
    int* con_base = nullptr;           // entries of each table that hold nodes read from the file
    Variable** variables = nullptr;    // the label-node clusters, owned
    Constraint*** con_table = nullptr; // per variable: the nodes on it; grows for evolved nodes
    Islist<Constraint> constraints;    // nodes read from the file, owned, newest first
    Islist<Constraint> evolved;        // nodes made by evolutionary learning, owned
    Model model = Model::Stable;       // the learning model of the next cycle
    int weights_changed = 0;           // nodes changed or made by the last cycle's learning
    stack<unsigned>* violated_labels = nullptr; // scratch for get_violated_labels, 2 x n
    unsigned cycle_flags = 0;                   // OR of the activation results of the last cycle
    int loaded = 0;                             // 1 while a problem is loaded
    int report_open = 0;                        // 1 once the report file was opened
    std::ofstream report;                       // the report file
    char csp_name[256] = {};                    // path of the loaded CSP file, NUL-terminated

    // Beyond the classic fields: how failures reach the caller instead of ending the program
    std::string load_error;  // why the last read failed: "path:line: reason"
    int memory_exceeded = 0; // 1 once the evolved-node limits stopped learning; initiate clears it
    unsigned long long max_memory = 0; // bytes a problem may need; 0: 75% of physical memory
    std::string program_name; // starts the messages the network writes on stderr ("vorix-batch")

    // State of the network's own that programs once shared process-wide
    Rand48 random;            // every draw of initiate and the cycles; seeded with 1
    EvolvedPool evolved_pool; // storage of the evolved nodes
    int record_session = 0;   // 1 while Record is on: a report record per cycle
    std::function<void(const char*)> report_footer_hook; // shows the report file's name

    // Kept up to date as labels flip and weights change: the cycle reads it
    LiveState live;
    NodeArena node_arena; // storage of the nodes read from the file
    // What the nodes change as the network runs, apart from the nodes (which stay as loaded):
    // a worker forked from the loaded network copies these arrays, not the nodes.
    NodeStates node_states;    // an entry per node of the list, by ordinal
    NodeStates evolved_states; // an entry per evolved node, in the order they were made

    // Set before the first cycle by a search over the problem (search/); empty: a plain run.
    // Labels no solution uses, one flag per label variable after variable: no cycle switches
    // them on. pruned_base holds each variable's first flag.
    std::vector<unsigned char> pruned_labels;
    std::vector<std::size_t> pruned_base;
    // Called by initiate once the random labels are drawn: it may switch on others.
    std::function<void(VORIX&)> start_hook;

    // Evolved nodes a variable's table may take; its room grows as they come.
    static constexpr int EVOLVED_SLOTS = 10000;

    // Limits of the loader: larger problems are refused before their tables are allocated
    static constexpr unsigned MAX_VARIABLES = solver_limits::MAX_VARIABLES;
    // Room for evolved nodes a table starts with; it doubles up to EVOLVED_SLOTS.
    static constexpr int FIRST_EVOLVED_ROOM = 4;
    static constexpr unsigned long MAX_CARDINALITY_FLAGS = 1ul << 28; // bytes of var_on in all

    VORIX();
    ~VORIX();
    VORIX(const VORIX&) = delete;
    VORIX& operator=(const VORIX&) = delete;

    // Loading
    // 1 loaded, 0 not (load_error says why). `kept`, when given, receives the problem read,
    // for the searches that look at its records (search/).
    int read_file(const char* path, CspProblem* kept = nullptr);
    // 1 read, 0 not; the object is empty after a failure. source names the input in load_error.
    int read_csp(std::istream& in, const char* source = "input");
    // As read_csp, from size bytes of a CSP file in memory.
    int read_csp_buffer(const char* data, std::size_t size, const char* source = "input",
                        CspProblem* kept = nullptr);
    // The way into the network: every reader above yields a problem and builds it here. 1
    // loaded, 0 not (load_error says why: "source: reason"); the object is empty after a
    // failure. A problem loads exactly as the file write_csp makes of it reads.
    int load(const CspProblem& problem, const char* source = "input");
    void clear_csp();
    // counts, when given, holds the entries of each variable's table as the loader counted them
    // while it built the nodes, which saves a walk over every node.
    void init_constraint_table(const int* counts = nullptr);
    // Puts evolved node e at the end of variable v's table, making room when it is full.
    void attach_evolved(unsigned v, Constraint* e) {
        if (con_count[v] == table_room_[v]) grow_table(v);
        con_table[v][con_count[v]++] = e;
    }
    // Which variables share a node of the file (the constraint graph); built on first use.
    const VariableGraph& connections() const;
    unsigned long long loader_memory_limit() const; // max_memory, or its default

    // Convergence
    int initiate();         // always 1
    int iteration();        // 1 when the cycle found a solution
    int learn_weights();    // nodes whose weight was lowered
    int ev_learn_weights(); // evolved nodes made
    void gen_random_node_order();

    // Measures
    int network_energy() const;
    int network_violated() const;

    // Report file
    int open_report_file(const char* path); // 1 opened, 0 not
    void close_report_file();
    void write_report_file();

    // Every constraint node's connection lines shown, or none (View > Show Connections); 1.
    // Drawing and picking are free functions over the network and a Surface (display/).
    int set_show_connections();
    int unset_show_connections();

  private:
    std::vector<int> table_room_;          // slots allocated in each variable's table
    mutable VariableGraph connections_;    // built by the first connections()
    std::vector<unsigned> free_positions_; // scratch of gen_random_node_order
    std::vector<Constraint*> learners_;    // scratch of ev_learn_weights

    // Says on stderr which evolved-node limit stopped learning; learning stops for the run.
    void report_memory_exceeded(const std::string& limit);
    void say(const std::string& message) const; // one stderr line, after the program's name
    void grow_table(unsigned v);                // the message, and learning stops for the run
    int build(const CspProblem& problem, const char* source); // a checked problem's network
    // A pruned label gets the lowest input there is: activate never picks it while the
    // variable has another.
    void shut_pruned(unsigned v, int* input, unsigned d) const {
        const unsigned char* gone = pruned_labels.data() + pruned_base[v];
        for (unsigned l = 0; l < d; ++l)
            if (gone[l]) input[l] = INT_MIN;
    }
};
