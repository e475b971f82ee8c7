/*
 * Joins several CSV files of runs into one table. Each file is read by read_csv, its runs go into
 * one list tagged with file and line, and the list is sorted, then checked for runs met twice and,
 * when the rows carry run numbers, for gaps. The merged table gets its runs only after the checks
 * that can fail have passed; the warnings concern runs that may be absent and stop nothing.
 */
#include "batch/experiment_merge.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace {

// "runs 3, 7 and 9 of 0 to 12 are missing" for run numbers with gaps, else empty.
std::string gaps_of(const std::vector<unsigned long>& sorted_numbers) {
    std::vector<unsigned long> missing;
    // count goes on past the five numbers kept for the message. The numbers 0, 1, 4 leave out 2
    // and 3, so the text is "2 of the runs numbered 0 to 4 are missing (2, 3)". Runs after the
    // last number given cannot be noticed.
    unsigned long count = 0, expected = 0;
    for (unsigned long n : sorted_numbers) {
        for (; expected < n; ++expected, ++count)
            if (missing.size() < 5) missing.push_back(expected);
        expected = n + 1;
    }
    if (!count) return "";
    std::string list;
    for (std::size_t i = 0; i < missing.size(); ++i)
        list += (i ? ", " : "") + std::to_string(missing[i]);
    if (count > missing.size()) list += ", ...";
    return std::to_string(count) + " of the runs numbered 0 to " +
           std::to_string(sorted_numbers.back()) + " are missing (" + list +
           "): a slice not given?";
}

} // namespace

bool merge_csv_files(const std::vector<std::string>& paths, CsvTable& merged, std::string& error,
                     std::vector<std::string>* warnings) {
    struct Row {
        RunRecord run;
        std::size_t source; // index into paths
        unsigned long line;
    };
    std::vector<Row> rows;
    std::map<std::string, std::size_t> file_rank; // files in the order first met
    for (std::size_t p = 0; p < paths.size(); ++p) {
        CsvTable table;
        if (!read_csv(paths[p], table, error)) return false;
        if (p == 0)
            merged.columns = table.columns;
        else if (!(table.columns == merged.columns)) {
            error = paths[p] + ":1: the columns differ from those of " + paths[0];
            return false;
        }
        merged.columns.stopped = merged.columns.stopped || table.columns.stopped;
        if (!table.partial.empty() && warnings)
            warnings->push_back(paths[p] + " is partial (" + table.partial +
                                "): runs after its last row are missing");
        for (std::size_t i = 0; i < table.runs.size(); ++i) {
            // emplace leaves an existing entry alone, so a file keeps the rank of its first row.
            file_rank.emplace(table.runs[i].file, file_rank.size());
            rows.push_back(Row{table.runs[i], p, table.lines[i]});
        }
    }
    const bool numbered = merged.columns.run;
    auto key = [&](const Row& r) {
        const unsigned long place = numbered ? r.run.index : 0;
        return std::make_tuple(place, file_rank[r.run.file], static_cast<int>(r.run.model),
                               r.run.seed);
    };
    // Rows with equal keys stay in the order read, so a repeat from another source ends up next to
    // those of the first, where the comparison of neighbours below finds it.
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Row& a, const Row& b) { return key(a) < key(b); });
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row &a = rows[i - 1], &b = rows[i];
        const bool same = numbered ? a.run.index == b.run.index : key(a) == key(b);
        // A file given twice to one command was run twice, and its CSV holds both; the
        // same runs from two CSV files are one experiment read twice.
        if (!same || (!numbered && a.source == b.source)) continue;
        // Numbered rows sharing a number are still ordered by file, model and seed, so b is not
        // sure to be the one read later.
        const Row& later = std::tie(a.source, a.line) < std::tie(b.source, b.line) ? b : a;
        const Row& earlier = &later == &a ? b : a;
        error = paths[later.source] + ":" + std::to_string(later.line) + ": the run of " +
                later.run.file + " (model " + model_name(later.run.model) + ", seed " +
                std::to_string(later.run.seed) + ") is also " +
                (numbered ? "numbered " + std::to_string(later.run.index) + " " : "") + "in " +
                paths[earlier.source] + ":" + std::to_string(earlier.line);
        return false;
    }
    if (numbered && warnings && !rows.empty()) {
        std::vector<unsigned long> numbers;
        for (const Row& r : rows)
            numbers.push_back(r.run.index);
        const std::string gaps = gaps_of(numbers);
        if (!gaps.empty()) warnings->push_back(gaps);
    }
    merged.columns.run = false;
    for (const Row& r : rows) {
        merged.runs.push_back(r.run);
        merged.lines.push_back(r.line);
    }
    return true;
}
