// SPDX-License-Identifier: MIT
#include "tools/batch_option_table.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "batch/tool_support.h"

namespace {

// Digits only (no sign, space or base prefix), up to `limit`.
bool parse_unsigned(const char* text, unsigned long long limit, unsigned long long& out) {
    // strtoull would skip leading space and accept a sign, turning "-1" into a huge number, so the
    // first character must be a digit.
    if (*text < '0' || *text > '9') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long v = std::strtoull(text, &end, 10);
    // errno catches a number too big for the type, `*end` anything after the digits, as in "12x";
    // `out` is written only once these tests pass.
    if (errno || *end || v > limit) return false;
    out = v;
    return true;
}

// Takes `low` to `high`, both included. The cast does not check the width of Number, so `high`
// must fit in it; a refused text leaves `out` as it was.
template <typename Number>
bool set_unsigned(const char* text, unsigned long long low, unsigned long long high, Number& out) {
    unsigned long long v = 0;
    if (!parse_unsigned(text, high, v) || v < low) return false;
    out = static_cast<Number>(v);
    return true;
}

// Seconds as a decimal number above 0, up to a year: digits and one point only, so that
// "0x10", "1e3", "inf" and " 5" are refused rather than read as strtod reads them.
bool parse_seconds(const char* text, double& out) {
    const std::size_t digits = std::strspn(text, "0123456789.");
    const char* point = std::strchr(text, '.');
    // `text[digits]` is a character outside the set, and a second point refuses "1.2.3"; ".5" and
    // "5." both pass.
    if (digits == 0 || text[digits] || (point && std::strchr(point + 1, '.')) ||
        !std::strcmp(text, "."))
        return false;
    const double v = std::strtod(text, nullptr);
    if (!(v > 0) || v > 366.0 * 24 * 3600) return false;
    out = v;
    return true;
}

// A single name replaces the whole list and undoes an earlier "all", though `experiment` stays
// set; an unknown name changes nothing.
bool set_model(Options& opt, const char* value) {
    if (!std::strcmp(value, "all")) {
        opt.models.assign(std::begin(ALL_MODELS), std::end(ALL_MODELS));
        opt.experiment = opt.all_models = true;
        return true;
    }
    Model m;
    if (!model_named(value, m)) return false;
    opt.models = {m};
    opt.all_models = false;
    return true;
}

// Shared by --restart-cycles and --restart, told apart by `luby`. The experiment flag is set even
// when parse_restart() refuses the value.
bool set_restart(Options& opt, const char* value, bool luby) {
    opt.experiment = true;
    return parse_restart(value, luby, opt.restart);
}

// "K/M": slice K of M.
bool set_shard(Options& opt, const char* value) {
    const char* slash = std::strchr(value, '/');
    if (!slash) return false;
    const std::string k(value, slash);
    opt.experiment = true;
    // K and M are stored first and compared last, so "2/8" passes, while "9/8" fails with both
    // already written. A second slash fails the digits test for M.
    return set_unsigned(k.c_str(), 1, 1000000, opt.shard) &&
           set_unsigned(slash + 1, 1, 1000000, opt.shards) && opt.shard <= opt.shards;
}

const std::vector<BatchOption> OPTIONS = {
    {"--model", "stable|sideways|evolutionary|all", "stable, sideways, evolutionary or all",
     set_model, true, false},
    {"--max-cycles", "N", "a number up to 4294967295",
     [](Options& o, const char* v) {
         o.max_cycles_given = true;
         return set_unsigned(v, 0, 0xFFFFFFFFull, o.max_cycles);
     },
     true, false},
    // The generator is seeded with 32 bits: a larger seed would repeat a smaller one's runs.
    {"--seed", "S", "a number from 0 to 4294967295",
     [](Options& o, const char* v) { return set_unsigned(v, 0, 0xFFFFFFFFull, o.seed); }, true,
     false},
    {"--report", "FILE", "a file name",
     [](Options& o, const char* v) {
         o.report = v;
         return true;
     },
     true, false},
    {"--runs", "R", "a number from 1 to 1000000",
     [](Options& o, const char* v) {
         o.experiment = o.runs_given = true;
         return set_unsigned(v, 1, 1000000, o.runs);
     },
     true, false},
    {"--csv", "FILE", "a file name",
     [](Options& o, const char* v) {
         o.csv = v;
         // The assignment yields true, so one statement sets the flag and reports success: this
         // setter accepts whatever text it is given.
         return o.experiment = true;
     },
     false, false},
    {"--summary", nullptr, nullptr,
     [](Options& o, const char*) { return o.summary = o.experiment = true; }, false, false},
    {"--plot", "FILE.svg", "a file name",
     [](Options& o, const char* v) {
         o.plot = v;
         return o.experiment = true;
     },
     false, false},
    {"--quiet", nullptr, nullptr,
     [](Options& o, const char*) { return o.quiet = o.experiment = true; }, false, false},
    {"--max-memory", "SIZE", "a number of bytes (with K, M, G or T)",
     [](Options& o, const char* v) { return parse_byte_size(v, o.max_memory) && o.max_memory; },
     true, false},
    {"--jobs", "J", "a number from 0 to 1024",
     [](Options& o, const char* v) { return set_unsigned(v, 0, 1024, o.jobs); }, true, false},
    {"--race", nullptr, nullptr,
     [](Options& o, const char*) { return o.race = o.experiment = true; }, true, false},
    {"--restart-cycles", "N", "a number from 1 to 4294967295",
     [](Options& o, const char* v) { return set_restart(o, v, false); }, true, true},
    {"--restart", "luby:N", "luby:N with N from 1 to 4294967295",
     [](Options& o, const char* v) { return set_restart(o, v, true); }, true, false},
    {"--max-seconds", "T", "a number of seconds above 0 (such as 2.5)",
     [](Options& o, const char* v) { return parse_seconds(v, o.max_seconds); }, true, false},
    {"--shard", "K/M", "K/M with 1 <= K <= M <= 1000000", set_shard, true, false},
    {"--start", "random|greedy|dsatur", "random, greedy or dsatur",
     [](Options& o, const char* v) { return start_named(v, o.start); }, true, false},
    {"--prune", nullptr, nullptr, [](Options& o, const char*) { return o.prune = true; }, true,
     false},
    {"--complete", nullptr, nullptr, [](Options& o, const char*) { return o.complete = true; },
     true, false},
    {"--complete-nodes", "N", "a number from 1 to 10^15",
     [](Options& o, const char* v) {
         return set_unsigned(v, 1, 1000000000000000ull, o.complete_nodes);
     },
     true, false},
};

} // namespace

const std::vector<BatchOption>& batch_options() {
    return OPTIONS;
}

// Needs the full name: "--restart" does not find "--restart-cycles". The result points into the
// table, which keeps ownership; null when no name is equal.
const BatchOption* find_batch_option(const std::string& name) {
    for (const BatchOption& option : OPTIONS)
        if (name == option.name) return &option;
    return nullptr;
}

// Works in two passes: options become bracketed words, then the words are laid out in lines of up
// to 89 columns. `text` collects the whole result, while `line` mirrors the current line for its
// length alone.
std::string batch_synopsis() {
    const std::string program = "usage: vorix-batch ";
    const std::size_t width = 89;
    std::vector<std::string> words;
    for (std::size_t i = 0; i < OPTIONS.size(); ++i) {
        std::string word = "[";
        // Moves the outer index on while options are alternatives, giving one word such as
        // "[--restart-cycles N | --restart luby:N]"; the size test at the break keeps it inside
        // the table.
        for (;; ++i) {
            word += OPTIONS[i].name;
            if (OPTIONS[i].argument) word += std::string(" ") + OPTIONS[i].argument;
            if (!OPTIONS[i].alternative || i + 1 == OPTIONS.size()) break;
            word += " | ";
        }
        words.push_back(word + "]");
    }
    words.push_back("CSPFILE...");
    std::string text = program, line = program;
    for (std::size_t i = 0; i < words.size(); ++i) {
        // A line as long as the 19-character prefix or indent holds no word yet: its first word
        // gets no space and is not wrapped, even when too long.
        const bool first = line.size() == program.size();
        // The 1 is the space between: a line of 80 takes a word of 8 (89 in all), while a word of
        // 9 starts a new line.
        if (!first && line.size() + 1 + words[i].size() > width) {
            text += "\n" + std::string(program.size(), ' ');
            line.assign(program.size(), ' ');
        } else if (!first) {
            text += ' ';
            line += ' ';
        }
        text += words[i];
        line += words[i];
    }
    return text + "\n";
}
