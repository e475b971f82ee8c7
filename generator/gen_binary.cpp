/*
 * Picks pairs of variables in a fixed order and writes a 0/1 matrix for each pair taken.
 * BinaryPairWalk chooses the pairs and hands each one taken to a MatrixCursor; both place a count
 * fixed beforehand, drawing at random until the rest is forced. begin_binary must come first,
 * because the walk reads the tightness and domain sizes from the state, and end_binary only after
 * the last visit.
 */
#include "generator/gen_binary.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "generator/text_out.h"

bool begin_binary(GeneratorState& state, int nvar, int nval, float density, float tightness) {
    state.par = PARAMETERS{nvar, nval, density, tightness};
    state.rand.seed(static_cast<unsigned>(state.seeds.seed()));
    // At least one entry is requested, even for 0 variables. A failed allocation gives null, by
    // which time par and the seed have already changed.
    state.ds.reset(new (std::nothrow) DomainSize[nvar > 0 ? nvar : 1]);
    if (state.ds == nullptr) return false;
    for (int v = 0; v < nvar; ++v)
        state.ds[v].size = nval;
    return true;
}

void end_binary(GeneratorState& state) {
    state.ds.reset();
}

bool gen_binary(GeneratorState& state, int nvar, int nval, float density, float tightness) {
    if (!begin_binary(state, nvar, nval, density, tightness)) return false;
    write_bin_constraints(state, state.par);
    end_binary(state);
    return true;
}

void write_bin_constraints(GeneratorState& state, PARAMETERS p) {
    BinaryPairWalk walk(p);
    while (walk.step(state)) {
    }
}

BinaryPairWalk::BinaryPairWalk(const PARAMETERS& p) : p_(p), i_(0), j_(1) {
    // 5 variables make 10 pairs; a density of 0.25 wants 2.5 of them, rounded to 3.
    int pairs = (p.nvar - 1) * p.nvar / 2;
    float wanted = static_cast<float>(pairs) * p.density;
    m_ = static_cast<int>(std::floor(wanted + 0.5));
}

bool BinaryPairWalk::visit(GeneratorState& state) {
    const int n = p_.nvar;
    if (m_ == 0 || i_ >= n || j_ >= n) return more_ = false;
    ++visited_;
    // Once the pairs left are no more than those still wanted, every one is taken.
    int rest = (n - i_ - 1) * (n - i_ - 2) / 2 + (n - j_);
    // rest includes the current pair: with n = 5 at pair (1, 3) it is 3 + 2 = 5. A forced pair
    // uses no random number, so testing this after the draw would shift all later draws.
    bool take = rest <= m_;
    if (!take) {
        int x = state.rand.next() % 100;
        take = static_cast<float>(x) <= p_.density * 100;
    }
    if (take) {
        ShortLine().number(i_).text(" ").number(j_).text("\n").put(*state.outfile);
        // The matrix is only prepared here. The caller must write it out before the next visit,
        // which could replace it.
        matrix_.emplace(state.par.tightness, state.ds[i_].size, state.ds[j_].size);
        --m_;
        ++taken_;
    }
    if (++j_ >= n) {
        ++i_;
        j_ = i_ + 1;
    }
    return more_ = m_ != 0 && j_ < n;
}

bool BinaryPairWalk::step(GeneratorState& state) {
    const bool more = visit(state);
    // The last pair taken makes visit return false with its matrix still unwritten, so this does
    // not depend on more.
    if (matrix_) {
        std::uint64_t used = 0;
        matrix_->write(state, used, UINT64_MAX);
        matrix_.reset();
    }
    return more;
}

bool BinaryPairWalk::write(GeneratorState& state, std::uint64_t& used, std::uint64_t budget) {
    for (;;) {
        if (matrix_) {
            // The cursor returns true when finished, while this method returns true when work
            // remains.
            if (!matrix_->write(state, used, budget)) return true;
            matrix_.reset();
        }
        if (!more_) return false;
        if (used >= budget) return true;
        visit(state);
        ++used;
    }
}

void gen_matrix(GeneratorState& state, float tightness, int d1, int d2) {
    MatrixCursor matrix(tightness, d1, d2);
    std::uint64_t used = 0;
    matrix.write(state, used, UINT64_MAX);
}

// Counted in 64 bits so that no domain size overflows; the same values as int below 2^31.
MatrixCursor::MatrixCursor(float tightness, int d1, int d2)
    : d1_(d1), d2_(d2), left_(static_cast<long long>(d1) * d2), threshold_(tightness * 100) {
    // A 3 x 3 matrix with tightness 0.5 gets 4.5 ones, rounded to 5.
    float wanted = static_cast<float>(left_) * tightness;
    ones_ = static_cast<long long>(wanted + 0.5);
}

bool MatrixCursor::write(GeneratorState& state, std::uint64_t& used, std::uint64_t budget) {
    std::ostream& out = *state.outfile;
    while (a_ < d1_ && used < budget) {
        for (; b_ < d2_ && used < budget; ++b_, ++used) {
            // ones_ need not fall here: left_ keeps shrinking, so once this branch is reached it
            // holds to the end.
            if (left_ <= ones_) {
                put_text(out, " 1");
            } else if (ones_ == 0) {
                put_text(out, " 0");
            } else {
                int x = std::abs(state.rand.next()) % 100 + 1;
                if (static_cast<float>(x) > threshold_) {
                    put_text(out, " 0");
                } else {
                    put_text(out, " 1");
                    --ones_;
                }
            }
            --left_;
        }
        // A pause inside a row skips this, and b_ keeps the place for the next call. The line
        // break costs no unit, so a row finished on the last unit is still closed.
        if (b_ >= d2_) {
            put_text(out, "\n");
            ++a_;
            b_ = 0;
        }
    }
    return a_ >= d1_;
}
