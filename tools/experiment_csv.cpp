/*
 * Prints a fixed header and one row per run, with the file name quoted where needed so that its
 * commas or line breaks cannot shift the columns.
 */
#include "tools/experiment_csv.h"

#include <cstdio>
#include <ostream>

std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        // Doubles an inner quote: a"b becomes "a""b".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

void write_csv(std::ostream& out, const std::vector<RunRecord>& runs) {
    out << "file,model,seed,solved,cycles,flips,local_minima,energy,violated,seconds,"
           "evolved_limit\n";
    for (const RunRecord& r : runs) {
        char seconds[32];
        // Fixed six decimals, whatever precision the stream has.
        std::snprintf(seconds, sizeof seconds, "%.6f", r.seconds);
        out << csv_field(r.file) << ',' << model_name(r.model) << ',' << r.seed << ',' << r.solved
            << ',' << r.cycles << ',' << r.flips << ',' << r.local_minima << ',' << r.energy << ','
            << r.violated << ',' << seconds << ',' << r.limit_hit << '\n';
    }
}
