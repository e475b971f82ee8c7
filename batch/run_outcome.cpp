/*
 * Packs the result of a run into bytes for a pipe and unpacks it again. encode_outcome and
 * decode_outcome must agree on the order and types of the twenty numbers, so a new field has to go
 * into both formats and into the count checked. The texts are found by their lengths, so they may
 * hold line breaks or even the end mark.
 */
#include "batch/run_outcome.h"

#include <cstdio>
#include <cstdlib>

// A line of numbers (the time in hexadecimal floating point, so it arrives exactly), the
// lengths of the three texts, the texts, and an end mark.
namespace {
const char END_MARK[] = "\nend\n";
}

std::string encode_outcome(const RunOutcome& o) {
    const RunRecord& r = o.record;
    char head[512];
    std::snprintf(head, sizeof head,
                  "%ld %d %d %d %d %u %u %u %d %d %a %lu %lu %d %d %d %llu %zu %zu %zu\n", r.seed,
                  r.solved, r.limit_hit, r.interrupted, r.time_limited, r.cycles, r.flips,
                  r.local_minima, r.energy, r.violated, r.seconds, r.restarts, r.total_cycles,
                  r.greedy, r.complete, r.unsatisfiable, r.nodes, o.labels.size(),
                  o.messages.size(), o.scratch_error.size());
    return head + o.labels + o.messages + o.scratch_error + END_MARK;
}

// On false the record may already hold some of the numbers read, while the three texts are
// unchanged.
bool decode_outcome(const std::string& bytes, RunOutcome& o) {
    const std::size_t newline = bytes.find('\n');
    if (newline == std::string::npos) return false;
    const std::string head = bytes.substr(0, newline);
    RunRecord& r = o.record;
    std::size_t labels = 0, messages = 0, scratch = 0;
    // Set by %n only when everything before it matched, and not counted among the 20. Comparing it
    // with the length of the head refuses anything left over.
    int used = -1;
    if (std::sscanf(head.c_str(),
                    "%ld %d %d %d %d %u %u %u %d %d %la %lu %lu %d %d %d %llu %zu %zu %zu%n",
                    &r.seed, &r.solved, &r.limit_hit, &r.interrupted, &r.time_limited, &r.cycles,
                    &r.flips, &r.local_minima, &r.energy, &r.violated, &r.seconds, &r.restarts,
                    &r.total_cycles, &r.greedy, &r.complete, &r.unsatisfiable, &r.nodes, &labels,
                    &messages, &scratch, &used) != 20 ||
        used != static_cast<int>(head.size()))
        return false;
    const std::size_t body = newline + 1, end_mark = sizeof END_MARK - 1;
    // Each length is held to the total first, so that their sum cannot wrap around and seem to
    // fit.
    if (labels > bytes.size() || messages > bytes.size() || scratch > bytes.size() ||
        bytes.size() != body + labels + messages + scratch + end_mark ||
        bytes.compare(body + labels + messages + scratch, end_mark, END_MARK) != 0)
        return false;
    o.labels = bytes.substr(body, labels);
    o.messages = bytes.substr(body + labels, messages);
    o.scratch_error = bytes.substr(body + labels + messages, scratch);
    return true;
}
