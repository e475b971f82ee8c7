/*
 * Pools the rows of several result files, sorts them into one order and refuses a run that came in
 * twice. Sorting puts equal keys side by side, so comparing neighbours finds the repeats. Runs
 * reach the result only after every check has passed, though its columns are set as soon as the
 * first file is read.
 */
#include "tools/experiment_merge.h"

#include <algorithm>
#include <map>
#include <tuple>

bool merge_csv_files(const std::vector<std::string>& paths, CsvTable& merged, std::string& error) {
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
        for (std::size_t i = 0; i < table.runs.size(); ++i) {
            // A known file keeps its rank: a, b, a gives 0, 1, 0.
            file_rank.emplace(table.runs[i].file, file_rank.size());
            rows.push_back(Row{table.runs[i], p, table.lines[i]});
        }
    }
    const bool numbered = merged.columns.run;
    auto key = [&](const Row& r) {
        // Without run numbers every place is 0, so file rank, model and seed decide.
        const unsigned long place = numbered ? r.run.index : 0;
        return std::make_tuple(place, file_rank[r.run.file], static_cast<int>(r.run.model),
                               r.run.seed);
    };
    std::stable_sort(rows.begin(), rows.end(),
                     [&](const Row& a, const Row& b) { return key(a) < key(b); });
    for (std::size_t i = 1; i < rows.size(); ++i) {
        const Row &a = rows[i - 1], &b = rows[i];
        // Numbered rows clash on the number alone, even within one CSV or for different files.
        const bool same = numbered ? a.run.index == b.run.index : key(a) == key(b);
        // A file given twice to one command was run twice, and its CSV holds both; the
        // same runs from two CSV files are one experiment read twice.
        if (!same || (!numbered && a.source == b.source)) continue;
        // Rows with one number may be sorted against reading order, so path position and line
        // decide which is reported as the repeat.
        const Row& later = std::tie(a.source, a.line) < std::tie(b.source, b.line) ? b : a;
        const Row& earlier = &later == &a ? b : a;
        error = paths[later.source] + ":" + std::to_string(later.line) + ": the run of " +
                later.run.file + " (model " + model_name(later.run.model) + ", seed " +
                std::to_string(later.run.seed) + ") is also " +
                (numbered ? "numbered " + std::to_string(later.run.index) + " " : "") + "in " +
                paths[earlier.source] + ":" + std::to_string(earlier.line);
        return false;
    }
    merged.columns.run = false;
    for (const Row& r : rows) {
        merged.runs.push_back(r.run);
        merged.lines.push_back(r.line);
    }
    return true;
}
