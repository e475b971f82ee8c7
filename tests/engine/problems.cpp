#include "problems.h"

#include <cstdio>
#include <random>
#include <set>
#include <sstream>
#include <vector>

namespace problems {

// For n = 2 and d = 3 this gives the line "2 3", two lines "3 0 1 2", two lines "0" and two lines
// "0 0 0".
std::string header(unsigned n, unsigned d) {
    std::ostringstream out;
    out << n << ' ' << d << '\n';
    for (unsigned i = 0; i < n; ++i) {
        out << d;
        for (unsigned a = 0; a < d; ++a)
            out << ' ' << a;
        out << '\n';
    }
    for (unsigned i = 0; i < n; ++i)
        out << "0\n";
    for (unsigned i = 0; i < n; ++i) {
        for (unsigned a = 0; a < d; ++a)
            out << (a ? " 0" : "0");
        out << '\n';
    }
    return out.str();
}

static bool queens_attack(unsigned i, unsigned a, unsigned j, unsigned b) {
    // The larger index comes first because unsigned subtraction would wrap. Rows 1 and 3 with
    // columns 4 and 2 give 2 and 2, a shared diagonal.
    const unsigned drow = j > i ? j - i : i - j;
    const unsigned dcol = b > a ? b - a : a - b;
    return a == b || drow == dcol;
}

std::string queens(unsigned n) {
    std::ostringstream out;
    out << header(n, n);
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = i + 1; j < n; ++j) {
            out << i << ' ' << j << '\n';
            // An entry is 1 where the two queens may stand together. For n = 4 and rows 0 and 1,
            // the line for a = 0 is "0 0 1 1".
            for (unsigned a = 0; a < n; ++a) {
                for (unsigned b = 0; b < n; ++b)
                    out << (b ? " " : "") << (queens_attack(i, a, j, b) ? 0 : 1);
                out << '\n';
            }
        }
    out << "9999\n";
    return out.str();
}

std::string queens_pairs(unsigned n) {
    std::string text = header(n, n);
    char line[64];
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = i + 1; j < n; ++j)
            for (unsigned a = 0; a < n; ++a)
                for (unsigned b = 0; b < n; ++b)
                    if (queens_attack(i, a, j, b)) {
                        std::snprintf(line, sizeof line, "9000 %u %u %u %u\n", i, a, j, b);
                        text += line;
                    }
    return text + "9999\n";
}

std::string colouring(unsigned n, unsigned edges, unsigned colours, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned> hidden(n);
    for (unsigned& c : hidden)
        c = rng() % colours;
    std::vector<std::vector<bool>> edge(n, std::vector<bool>(n, false));
    std::ostringstream out;
    out << header(n, colours);
    // Rejected draws do not count and the loop ends only at the requested number, so the hidden
    // colouring must leave at least that many pairs of differently coloured vertices.
    for (unsigned made = 0; made < edges;) {
        const unsigned i = rng() % n, j = rng() % n;
        if (i == j || edge[i][j] || hidden[i] == hidden[j]) continue;
        edge[i][j] = edge[j][i] = true;
        ++made;
        out << i << ' ' << j << '\n';
        for (unsigned a = 0; a < colours; ++a) {
            for (unsigned b = 0; b < colours; ++b)
                out << (b ? " " : "") << (a == b ? 0 : 1);
            out << '\n';
        }
    }
    out << "9999\n";
    return out.str();
}

std::string sparse_colouring(unsigned n, unsigned edges, unsigned colours, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<unsigned> hidden(n);
    for (unsigned& c : hidden)
        c = rng() % colours;
    std::set<std::pair<unsigned, unsigned>> made;
    std::string text = header(n, colours);
    char record[64];
    while (made.size() < edges) {
        unsigned i = rng() % n, j = rng() % n;
        // Sorting the ends makes (5, 2) and (2, 5) one key in the set.
        if (i > j) std::swap(i, j);
        // insert() is tested last, so a refused pair never enters the set, whose size is the
        // loop's count.
        if (i == j || hidden[i] == hidden[j] || !made.insert({i, j}).second) continue;
        for (unsigned a = 0; a < colours; ++a) {
            std::snprintf(record, sizeof record, "9000 %u %u %u %u\n", i, a, j, a);
            text += record;
        }
    }
    return text + "9999\n";
}

std::string random_binary(unsigned n, unsigned d, double density, double tightness, unsigned seed) {
    std::mt19937 rng(seed);
    // Keeps the top 24 of 32 bits, giving a number from 0 up to but not including 1. A density or
    // tightness of 1 thus takes each pair and 0 takes none.
    auto chance = [&rng] { return (rng() >> 8) / double(1u << 24); };
    std::string text = header(n, d);
    char line[64];
    for (unsigned i = 0; i < n; ++i)
        for (unsigned j = i + 1; j < n; ++j) {
            if (chance() >= density) continue;
            for (unsigned a = 0; a < d; ++a)
                for (unsigned b = 0; b < d; ++b)
                    if (chance() < tightness) {
                        std::snprintf(line, sizeof line, "9000 %u %u %u %u\n", i, a, j, b);
                        text += line;
                    }
        }
    return text + "9999\n";
}

std::string at_most_heavy(unsigned n, unsigned d, unsigned records, unsigned arity, unsigned seed) {
    std::mt19937 rng(seed);
    std::ostringstream out;
    out << header(n, d);
    std::vector<unsigned> pick(n);
    for (unsigned r = 0; r < records; ++r) {
        for (unsigned i = 0; i < n; ++i)
            pick[i] = i;
        // A partial shuffle: after step i the first i + 1 entries are distinct variables. It needs
        // arity <= n.
        for (unsigned i = 0; i < arity; ++i)
            std::swap(pick[i], pick[i + rng() % (n - i)]);
        // The offset from v1 runs from 1 to d - 1, so v2 differs; d must be at least 2. With d =
        // 6, v1 = 4 and a draw of 3, v2 is 8 % 6 = 2.
        const unsigned v1 = rng() % d, v2 = (v1 + 1 + rng() % (d - 1)) % d;
        out << "9010 " << arity << " 2 1\n";
        for (unsigned i = 0; i < arity; ++i)
            out << (i ? " " : "") << pick[i];
        out << '\n' << v1 << ' ' << v2 << '\n';
    }
    for (unsigned r = 0; r < n; ++r) {
        // The same wrap-around step keeps j different from i and needs n >= 2.
        const unsigned i = rng() % n, j = (i + 1 + rng() % (n - 1)) % n;
        out << "9000 " << i << ' ' << rng() % d << ' ' << j << ' ' << rng() % d << '\n';
    }
    out << "9999\n";
    return out.str();
}

} // namespace problems
