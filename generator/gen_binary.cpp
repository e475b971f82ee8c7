#include "generator/gen_binary.h"

#include <cmath>
#include <cstdlib>
#include <new>

#include "generator/gen_general.h"
#include "generator/seed_clock.h"
#include "generator/text_out.h"

PARAMETERS par;
DomainSize* ds = nullptr;

bool begin_binary(int nvar, int nval, float density, float tightness) {
    par = PARAMETERS{nvar, nval, density, tightness};
    std::srand(static_cast<unsigned>(clock_seed()));
    ds = new (std::nothrow) DomainSize[nvar > 0 ? nvar : 1];
    if (ds == nullptr)
        return false;
    for (int v = 0; v < nvar; ++v)
        ds[v].size = nval;
    return true;
}

void end_binary() {
    delete[] ds;
    ds = nullptr;
}

bool gen_binary(int nvar, int nval, float density, float tightness) {
    if (!begin_binary(nvar, nval, density, tightness))
        return false;
    write_bin_constraints(par);
    end_binary();
    return true;
}

void write_bin_constraints(PARAMETERS p) {
    BinaryPairWalk walk(p);
    while (walk.step()) {
    }
}

BinaryPairWalk::BinaryPairWalk(const PARAMETERS& p) : p_(p), i_(0), j_(1) {
    int pairs = (p.nvar - 1) * p.nvar / 2;
    float wanted = static_cast<float>(pairs) * p.density;
    m_ = static_cast<int>(std::floor(wanted + 0.5));
}

bool BinaryPairWalk::step() {
    const int n = p_.nvar;
    if (m_ == 0 || i_ >= n || j_ >= n)
        return false;
    ++visited_;
    // Once the pairs left are no more than those still wanted, every one is taken.
    int rest = (n - i_ - 1) * (n - i_ - 2) / 2 + (n - j_);
    bool take = rest <= m_;
    if (!take) {
        int x = std::rand() % 100;
        take = static_cast<float>(x) <= p_.density * 100;
    }
    if (take) {
        ShortLine().number(i_).text(" ").number(j_).text("\n").put(*outfile);
        gen_matrix(par.tightness, ds[i_].size, ds[j_].size);
        --m_;
        ++taken_;
    }
    if (++j_ >= n) {
        ++i_;
        j_ = i_ + 1;
    }
    return m_ != 0 && j_ < n;
}

void gen_matrix(float tightness, int d1, int d2) {
    std::ostream& out = *outfile;
    // Counted in 64 bits so that no domain size overflows; the same values as int below 2^31.
    long long left = static_cast<long long>(d1) * d2;
    float wanted = static_cast<float>(left) * tightness;
    long long ones = static_cast<long long>(wanted + 0.5);
    const float threshold = tightness * 100;
    for (int a = 0; a < d1; ++a) {
        for (int b = 0; b < d2; ++b) {
            if (left <= ones) {
                put_text(out, " 1");
            } else if (ones == 0) {
                put_text(out, " 0");
            } else {
                int x = std::abs(std::rand()) % 100 + 1;
                if (static_cast<float>(x) > threshold) {
                    put_text(out, " 0");
                } else {
                    put_text(out, " 1");
                    --ones;
                }
            }
            --left;
        }
        put_text(out, "\n");
    }
}
