#include "tools/convert_col.h"

#include <istream>
#include <set>
#include <sstream>
#include <utility>

namespace {

// A vertex number as written in the file, checked against the vertex count.
bool read_vertex(std::istringstream& fields, unsigned long n, unsigned long& v) {
    std::string token;
    if (!(fields >> token) || token.find_first_not_of("0123456789") != std::string::npos ||
        token.size() > 9)
        return false;
    v = std::stoul(token);
    return v >= 1 && v <= n;
}

unsigned long long digits(unsigned long long x) {
    unsigned long long d = 1;
    while (x >= 10) {
        x /= 10;
        ++d;
    }
    return d;
}

// Whether the edges take fewer bytes as single forbidden pairs (records 9000, one per colour)
// than as matrices. Edges whose two ends are from 9000 up are written as pairs either way.
bool pairs_are_smaller(const std::set<std::pair<unsigned long, unsigned long>>& edges,
                       unsigned colours) {
    const unsigned long long k = colours;
    unsigned long long colour_digits = 0; // of 0 to k - 1
    for (unsigned long long a = 0; a < k; ++a)
        colour_digits += digits(a);
    unsigned long long matrix_text = 0, pair_text = 0;
    for (const auto& e : edges) {
        const unsigned long long ends = digits(e.first - 1) + digits(e.second - 1);
        // "9000 i a j a\n" per colour; "i j\n" and k rows of k " 0"/" 1" and a newline.
        const unsigned long long pairs = k * (9 + ends) + 2 * colour_digits;
        pair_text += pairs;
        matrix_text += e.first - 1 >= 9000 ? pairs : ends + 2 + k * (2 * k + 1);
    }
    return pair_text < matrix_text;
}

} // namespace

bool convert_col(std::istream& in, const std::string& source, unsigned colours, ColConversion& out,
                 std::string& error, double memory_limit) {
    out = ColConversion();
    // Estimated bytes: an edge in the set and its matrix; a vertex and its colours' names.
    const double matrix_bytes = 64 + static_cast<double>(colours) * colours;
    const double edge_bytes = 64 + matrix_bytes;
    const double vertex_bytes = 64 + 40.0 * colours;
    ConversionBudget budget(memory_limit);
    unsigned long n = 0, declared_edges = 0, duplicates = 0;
    bool have_header = false;
    std::set<std::pair<unsigned long, unsigned long>> edges;
    std::string line;
    auto fail = [&](unsigned number, const std::string& reason) {
        error = source + ":" + std::to_string(number) + ": " + reason;
        return false;
    };
    unsigned number = 0;
    while (std::getline(in, line)) {
        ++number;
        std::istringstream fields(line);
        std::string kind;
        if (!(fields >> kind) || kind == "c") continue;
        if (kind == "p") {
            std::string format;
            if (have_header) return fail(number, "a second \"p\" line");
            if (!(fields >> format >> n >> declared_edges) || (format != "edge" && format != "col"))
                return fail(number, "expected \"p edge N M\"");
            if (n == 0 || n > 1000000) return fail(number, "the vertex count must be 1 to 1000000");
            if (!budget.spend(vertex_bytes * static_cast<double>(n) + matrix_bytes))
                return fail(number, budget.refusal());
            have_header = true;
        } else if (kind == "e") {
            if (!have_header) return fail(number, "an edge before the \"p edge N M\" line");
            unsigned long u, v;
            std::string extra;
            if (!read_vertex(fields, n, u) || !read_vertex(fields, n, v) || fields >> extra)
                return fail(number,
                            "expected \"e u v\" with vertices from 1 to " + std::to_string(n));
            if (u == v)
                return fail(number, "vertex " + std::to_string(u) +
                                        " is joined to itself, so no colouring exists");
            if (!edges.insert({std::min(u, v), std::max(u, v)}).second)
                ++duplicates;
            else if (!budget.spend(edge_bytes))
                return fail(number, budget.refusal());
        } else {
            return fail(number, "a line of unknown kind \"" + kind + "\"");
        }
    }
    if (!have_header) return fail(number, "no \"p edge N M\" line");

    if (duplicates)
        out.notes.push_back(std::to_string(duplicates) +
                            " duplicate edges merged (u v and v u are the same edge)");
    if (edges.size() + duplicates != declared_edges)
        out.notes.push_back("the \"p\" line declares " + std::to_string(declared_edges) +
                            " edges, the file holds " + std::to_string(edges.size() + duplicates));

    out.problem.domains.assign(n, colours);
    std::vector<char> different(std::size_t(colours) * colours, 1);
    for (unsigned c = 0; c < colours; ++c)
        different[c * colours + c] = 0;
    // The forbidden pairs of a matrix, row by row, make the same nodes in the same order as
    // the matrix, so either form gives the same network and the same runs.
    const bool as_pairs = pairs_are_smaller(edges, colours);
    for (const auto& e : edges) {
        const unsigned i = static_cast<unsigned>(e.first - 1),
                       j = static_cast<unsigned>(e.second - 1);
        if (!as_pairs) {
            out.problem.matrices.push_back(CspProblem::Matrix{i, j, different});
            continue;
        }
        for (unsigned c = 0; c < colours; ++c)
            out.problem.pairs.push_back({CspLabel{i, c}, CspLabel{j, c}});
    }
    MappedVariable vertex;
    for (unsigned c = 1; c <= colours; ++c)
        vertex.values.push_back(std::to_string(c));
    out.map.assign(n, vertex);
    for (unsigned long v = 0; v < n; ++v)
        out.map[v].name = std::to_string(v + 1);
    return true;
}
