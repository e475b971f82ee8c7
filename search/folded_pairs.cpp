/*
 * Copies a problem with its forbidden label pairs turned into 0/1 matrices, one for each two
 * variables. The first pass numbers the matrices and adds up their sizes, the second fills them.
 * The result is null when no pair can be folded or the tables would pass the byte limit;
 * CompleteSearch then searches the problem it was given.
 */
#include "search/folded_pairs.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "search/matrix_masks.h"

std::unique_ptr<CspProblem> fold_pairs(const CspProblem& p) {
    auto foldable = [&p](const std::pair<CspLabel, CspLabel>& pair) {
        return pair.first.var != pair.second.var &&
               p.domains[pair.first.var] <= MatrixMasks::MAX_DOMAIN &&
               p.domains[pair.second.var] <= MatrixMasks::MAX_DOMAIN;
    };
    // the matrix of each two variables, by the lower variable first
    std::unordered_map<unsigned long long, std::size_t> matrix_of;
    std::size_t bytes = 0;
    for (const auto& pair : p.pairs) {
        if (!foldable(pair)) continue;
        const unsigned u = std::min(pair.first.var, pair.second.var);
        const unsigned v = std::max(pair.first.var, pair.second.var);
        const unsigned long long key = (static_cast<unsigned long long>(u) << 32) | v;
        // A new key gets the next number, 0, 1, 2 and so on; a repeated one keeps its number and
        // adds no bytes.
        if (matrix_of.emplace(key, matrix_of.size()).second) {
            bytes += std::size_t(p.domains[u]) * p.domains[v];
            if (bytes > FOLDED_PAIRS_MAX_BYTES) return nullptr;
        }
    }
    if (matrix_of.empty()) return nullptr;
    // every record kept as it is (a kind left out would go unchecked), the pairs rebuilt
    auto out = std::make_unique<CspProblem>(p);
    out->pairs.clear();
    out->pairs.shrink_to_fit();
    // Folded matrices go after the existing ones, whose indexes stay valid.
    const std::size_t first_folded = out->matrices.size();
    out->matrices.resize(first_folded + matrix_of.size());
    std::vector<char> made(matrix_of.size(), 0);
    for (const auto& pair : p.pairs) {
        if (!foldable(pair)) {
            out->pairs.push_back(pair);
            continue;
        }
        const bool first_lower = pair.first.var < pair.second.var;
        const CspLabel& low = first_lower ? pair.first : pair.second;
        const CspLabel& high = first_lower ? pair.second : pair.first;
        const unsigned long long key = (static_cast<unsigned long long>(low.var) << 32) | high.var;
        const std::size_t k = matrix_of[key];
        CspProblem::Matrix& m = out->matrices[first_folded + k];
        // Filled with 1 once only, or a later pair would wipe out the zeros already set.
        if (!made[k]) {
            made[k] = 1;
            m.first = low.var;
            m.second = high.var;
            m.allowed.assign(std::size_t(p.domains[low.var]) * p.domains[high.var], 1);
        }
        // One row per label of the lower variable: with 3 labels in the higher one, labels 2 and 1
        // give cell 2 * 3 + 1 = 7.
        m.allowed[std::size_t(low.val) * p.domains[high.var] + high.val] = 0;
    }
    return out;
}
