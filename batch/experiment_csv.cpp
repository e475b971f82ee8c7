/*
 * Writes run records as CSV and reads such files back, refusing whatever does not have the
 * expected form. csv_header is the shared contract: the writer prints it, and the reader compares
 * the first line with its possible forms to learn which optional columns follow. After that,
 * read_csv joins physical lines until split_row finds the quotes closed, checks the field count,
 * converts each column with its own limits and appends the record. The first problem ends the
 * reading with a message that carries path and line number.
 */
#include "batch/experiment_csv.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>

namespace {

// Rows longer than this are no rows of write_csv (a file name is at most a few KiB).
constexpr std::size_t MAX_ROW = 1 << 16;

// Splits a row into fields; false when a quoted field is not closed.
bool split_row(const std::string& row, std::vector<std::string>& fields) {
    // Starts with one empty field, so the field count is always the number of separating commas
    // plus one.
    fields.assign(1, std::string());
    bool quoted = false;
    for (std::size_t i = 0; i < row.size(); ++i) {
        const char c = row[i];
        if (quoted) {
            // Inside quotes a doubled quote stands for one and a single one closes the field:
            // "a""b",3 splits into a"b and 3. Commas here are plain text.
            if (c != '"')
                fields.back() += c;
            else if (i + 1 < row.size() && row[i + 1] == '"')
                fields.back() += row[++i];
            else
                quoted = false;
        } else if (c == '"' && fields.back().empty()) {
            // Only a quote at the start of a field opens quoting; later in an unquoted field it is
            // kept as a character.
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else {
            fields.back() += c;
        }
    }
    return !quoted;
}

// Accepts a decimal integer that fills the whole text. The first character is checked by hand
// because strtoll would also take leading blanks or a plus sign. A lone "-" passes that check but
// fails at the end, as nothing is converted and end still points at it; overflow shows in errno,
// hence the reset before the call.
bool whole(const std::string& text, bool negative_allowed, long long& out) {
    if (text.empty()) return false;
    const char first = text[0];
    if (!(first >= '0' && first <= '9') && !(negative_allowed && first == '-')) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoll(text.c_str(), &end, 10);
    return !errno && !*end;
}

} // namespace

// Quotes only when needed: a,b becomes "a,b" and plain names stay as they are. split_row undoes
// this, so the two must change together.
std::string csv_field(const std::string& text) {
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + '"';
}

// The optional columns keep this order in write_csv and read_csv too; a new one has to be added in
// all three places.
std::string csv_header(CsvColumns columns) {
    std::string header = "file,model,seed,solved,cycles,flips,local_minima,energy,violated,seconds,"
                         "evolved_limit";
    if (columns.restarts) header += ",restarts,total_cycles";
    if (columns.run) header += ",run";
    if (columns.stopped) header += ",stopped";
    return header;
}

namespace {
const char PARTIAL_MARK[] = "# partial: ";
const char* stopped_text(const RunRecord& r) {
    return r.crashed ? "crashed" : r.time_limited ? "time-limit" : "";
}
} // namespace

void write_csv(std::ostream& out, const std::vector<RunRecord>& runs, CsvColumns columns,
               const std::string& partial) {
    // One run cut short is enough to add the stopped column for all rows, even if the caller did
    // not ask for it, since header and rows must agree.
    for (const RunRecord& r : runs)
        columns.stopped = columns.stopped || cut_short(r);
    out << csv_header(columns) << '\n';
    for (const RunRecord& r : runs) {
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.6f", r.seconds);
        out << csv_field(r.file) << ',' << model_name(r.model) << ',' << r.seed << ',' << r.solved
            << ',' << r.cycles << ',' << r.flips << ',' << r.local_minima << ',' << r.energy << ','
            << r.violated << ',' << seconds << ',' << r.limit_hit;
        if (columns.restarts) out << ',' << r.restarts << ',' << r.total_cycles;
        if (columns.run) out << ',' << r.index;
        if (columns.stopped) out << ',' << stopped_text(r);
        out << '\n';
    }
    if (!partial.empty()) out << PARTIAL_MARK << partial << '\n';
}

// Expects a fresh table: rows are appended, and a partial mark left from before would make the
// first row fail. After a failure the table still holds the rows read so far.
bool read_csv(const std::string& path, CsvTable& table, std::string& error) {
    // Binary mode leaves line ends untouched, so a header ending in CR LF keeps its CR and is not
    // recognised.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::string row;
    unsigned long line = 0;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(line) + ": " + why;
        return false;
    };
    std::vector<std::string> fields;
    while (std::getline(in, row)) {
        ++line;
        const unsigned long first_line = line;
        if (row.size() > MAX_ROW) return fail("the row is too long");
        if (line == 1) {
            bool known = false;
            // Tries all eight combinations of the optional columns; the header must match one
            // exactly.
            for (bool restarts : {false, true})
                for (bool run : {false, true})
                    for (bool stopped : {false, true})
                        if (row == csv_header({restarts, run, stopped})) {
                            table.columns = {restarts, run, stopped};
                            known = true;
                        }
            if (!known) return fail("not the header of a CSV file of vorix-batch");
            continue;
        }
        // The mark has to be the last line, so anything after it, even a blank line, is an error.
        if (!table.partial.empty()) return fail("a row after the line that marks the CSV partial");
        if (row.compare(0, sizeof PARTIAL_MARK - 1, PARTIAL_MARK) == 0) {
            table.partial = row.substr(sizeof PARTIAL_MARK - 1);
            // A non-empty partial is also the flag that the mark was seen, so a missing reason
            // needs a substitute.
            if (table.partial.empty()) table.partial = "(no reason given)";
            continue;
        }
        // Between 11 and 15 fields, as restarts bring two columns and run and stopped one each.
        const std::size_t wanted = 11 + (table.columns.restarts ? 2 : 0) +
                                   (table.columns.run ? 1 : 0) + (table.columns.stopped ? 1 : 0);
        // A quoted field may hold line breaks (a file name can): its row goes on.
        bool closed = split_row(row, fields);
        // getline drops the line break, so it is put back before the row is split again from its
        // start. The size limit keeps an unclosed quote from pulling in the rest of a large file.
        for (std::string more; !closed && row.size() <= MAX_ROW && std::getline(in, more);) {
            ++line;
            row += '\n' + more;
            closed = split_row(row, fields);
        }
        if (row.size() > MAX_ROW) return fail("the row is too long");
        if (!closed) return fail("a quoted field is not closed");
        // The conversions below work on C strings and would stop at a NUL, taking the text before
        // it for the whole field.
        if (row.find('\0') != std::string::npos) return fail("a NUL byte in the row");
        if (fields.size() != wanted)
            return fail(std::to_string(fields.size()) + " fields where the header has " +
                        std::to_string(wanted));
        RunRecord r;
        r.file = fields[0];
        if (!model_named(fields[1].c_str(), r.model))
            return fail("unknown model \"" + fields[1] + "\"");
        // Indexed by column number, so 13 slots reach column 12, total_cycles; the slots of text
        // columns and seconds stay 0.
        long long v[13] = {}; // by column
        std::vector<int> numbers = {2, 3, 4, 5, 6, 7, 8, 10};
        if (table.columns.restarts) numbers.insert(numbers.end(), {11, 12});
        for (int column : numbers) {
            // Only seed and energy may be negative, and only the seed may exceed 32 bits. Cycles
            // of 4294967296 are refused as column 5, since messages count columns from 1.
            const bool negative = column == 2 || column == 7; // seed, energy
            if (!whole(fields[column], negative, v[column]) ||
                (column != 2 && v[column] > 0xFFFFFFFFll) ||
                (column == 7 && v[column] < -0x7FFFFFFFll))
                return fail("column " + std::to_string(column + 1) +
                            " is not a whole number in range: \"" + fields[column] + "\"");
        }
        char* end = nullptr;
        r.seconds = std::strtod(fields[9].c_str(), &end);
        // strtod also reads "inf" and "nan", which isfinite turns away; *end catches trailing
        // text.
        if (fields[9].empty() || *end || !std::isfinite(r.seconds) || r.seconds < 0)
            return fail("the seconds are not a number: \"" + fields[9] + "\"");
        if (v[3] > 1 || v[10] > 1) return fail("solved and evolved_limit are 0 or 1");
        r.seed = static_cast<long>(v[2]);
        r.solved = static_cast<int>(v[3]);
        r.cycles = static_cast<unsigned>(v[4]);
        r.flips = static_cast<unsigned>(v[5]);
        r.local_minima = static_cast<unsigned>(v[6]);
        r.energy = static_cast<int>(v[7]);
        r.violated = static_cast<int>(v[8]);
        r.limit_hit = static_cast<int>(v[10]);
        // Position of the first optional column after restarts: run is field 11 without them and
        // 13 with them, and stopped comes after it.
        std::size_t next = 11;
        if (table.columns.restarts) {
            r.restarts = static_cast<unsigned long>(v[11]);
            r.total_cycles = static_cast<unsigned long>(v[12]);
            next = 13;
        }
        if (table.columns.run) {
            long long index = 0;
            if (!whole(fields[next], false, index))
                return fail("the run is not a whole number: \"" + fields[next] + "\"");
            r.index = static_cast<unsigned long>(index);
            ++next;
        }
        if (table.columns.stopped) {
            const std::string& stopped = fields[next];
            r.time_limited = stopped == "time-limit";
            r.crashed = stopped == "crashed";
            if (!stopped.empty() && !r.time_limited && !r.crashed)
                return fail("the stopped column holds \"" + stopped +
                            "\", not time-limit, crashed or nothing");
        }
        // runs and lines grow together, so the same index gives a record and the line its row
        // began on, even when the row spans several.
        table.runs.push_back(r);
        table.lines.push_back(first_line);
    }
    if (line == 0) return fail("empty, not a CSV file of vorix-batch");
    return true;
}
