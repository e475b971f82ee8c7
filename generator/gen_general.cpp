#include "generator/gen_general.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "generator/text_out.h"

void init_random_int(GeneratorState& state, int seed) {
    state.rand48.seed(seed != 0 ? seed : state.seeds.seed());
}

int random_int(GeneratorState& state, int n) {
    return static_cast<int>(std::floor(state.rand48.next() * n));
}

void write_header(GeneratorState& state, int nvar, int nval) {
    HeaderCursor header(nvar, nval);
    std::uint64_t used = 0;
    header.write(state, used, UINT64_MAX);
}

bool HeaderCursor::write(GeneratorState& state, std::uint64_t& used, std::uint64_t budget) {
    std::ostream& out = *state.outfile;
    while (used < budget) {
        switch (part_) {
        case Part::Counts:
            put_number(out, nvar_);
            put_text(out, " ");
            put_number(out, nval_);
            put_text(out, "\n\n");
            used += 2;
            part_ = Part::Domains;
            break;
        case Part::Domains: // one record per variable: its size, then its values
            if (variable_ == nvar_) {
                put_text(out, "\n");
                part_ = Part::Reserved;
                variable_ = 0;
                break;
            }
            if (value_ < 0) {
                put_number(out, nval_);
                put_text(out, " ");
                value_ = 0;
                ++used;
            }
            for (; value_ < nval_ && used < budget; ++value_, ++used) {
                put_number(out, value_);
                put_text(out, " ");
            }
            if (value_ == nval_) {
                put_text(out, "\n");
                ++variable_;
                value_ = -1;
            }
            break;
        case Part::Reserved: // the reserved numbers: one per variable ...
            for (; variable_ < nvar_ && used < budget; ++variable_, ++used)
                put_text(out, "0\n");
            if (variable_ == nvar_) {
                put_text(out, "\n");
                part_ = Part::Weights;
                variable_ = 0;
                value_ = 0;
            }
            break;
        case Part::Weights: // ... then one per variable and value
            if (variable_ == nvar_) {
                put_text(out, "\n");
                part_ = Part::Over;
                init_random_int(state, 0);
                return true;
            }
            for (; value_ < nval_ && used < budget; ++value_, ++used)
                put_text(out, "0 ");
            if (value_ == nval_) {
                put_text(out, "\n");
                ++variable_;
                value_ = 0;
            }
            break;
        case Part::Over:
            return true;
        }
    }
    return part_ == Part::Over;
}

void write_footer(GeneratorState& state) {
    put_text(*state.outfile, "9999\n");
}

namespace {

// Chooses k distinct items out of 0 .. n - 1 and writes each followed by a blank, in the order
// drawn: the t-th choice takes the c-th item still free, c uniform over the n - t free ones.
// The free items are not scanned (n may be 2^31): the c-th free item is found by stepping over
// the items taken so far, kept sorted in `taken`, so a choice costs k^2 steps, not n k.
void write_choice(GeneratorState& state, int n, int k, std::vector<int>& taken) {
    std::ostream& out = *state.outfile;
    taken.clear();
    for (int t = 0; t < k; ++t) {
        int item = random_int(state, n - t); // the c-th free item when none below it is taken
        auto at = taken.begin();
        for (; at != taken.end() && *at <= item; ++at)
            ++item;
        taken.insert(at, item);
        put_number(out, item);
        put_text(out, " ");
    }
    put_text(out, "\n");
}

} // namespace

void write_at_record(GeneratorState& state, int code, int nvar, int nval, int arity, int tightness,
                     std::vector<int>& taken) {
    ShortLine()
        .number(code)
        .text(" ")
        .number(arity)
        .text(" ")
        .number(arity)
        .text(" ")
        .number(tightness)
        .text("\n")
        .put(*state.outfile);
    write_choice(state, nvar, arity, taken);
    write_choice(state, nval, arity, taken);
}

void gen_at(GeneratorState& state, int code, int nvar, int nval, int arity, int tightness,
            int count) {
    std::vector<int> taken;
    for (int i = 0; i < count; ++i)
        write_at_record(state, code, nvar, nval, arity, tightness, taken);
}

void begin_illegal(GeneratorState& state, int nvar, int nval, double density, int tightness) {
    init_random_int(state, 0);
    state.NVar = nvar;
    state.NVal = nval;
    state.Density = density;
    state.Tightness = tightness;
    state.N = nvar;
    state.r[0] = 0;
}

void gen_illegal(GeneratorState& state, int nvar, int nval, double density, int tightness) {
    begin_illegal(state, nvar, nval, density, tightness);
    for (state.K = 3; state.K <= state.NVar; ++state.K)
        combin(state, 1);
}

void combin(GeneratorState& state, int i) {
    if (i > state.K) {
        write_illegal(state);
        return;
    }
    for (int x = state.r[i - 1] + 1; x <= state.N - state.K + i; ++x) {
        state.r[i] = x;
        combin(state, i + 1);
    }
}

int write_illegal(GeneratorState& state) {
    if (!draw_illegal(state)) return 0;
    IllegalRecordsCursor records;
    std::uint64_t used = 0;
    records.write(state, used, UINT64_MAX);
    return state.Tightness > 0 ? state.Tightness : 0;
}

// One draw per combination whatever the density: this is the generator's inner loop.
bool draw_illegal(GeneratorState& state) {
    return state.rand48.next() < state.Density;
}

bool IllegalRecordsCursor::write(GeneratorState& state, std::uint64_t& used, std::uint64_t budget) {
    std::ostream& out = *state.outfile;
    const int K = state.K;
    for (; record_ < state.Tightness && used < budget; ++used) {
        if (line_ == 0)
            ShortLine().text("9050 ").number(K).text("\n").put(out);
        else
            ShortLine()
                .number(state.r[line_] - 1)
                .text(" ")
                .number(random_int(state, state.NVal))
                .text("\n")
                .put(out);
        if (++line_ > K) {
            line_ = 0;
            ++record_;
        }
    }
    return record_ >= state.Tightness;
}

void first_combination(GeneratorState& state) {
    for (int i = 0; i <= state.K; ++i)
        state.r[i] = i;
}

bool next_combination(GeneratorState& state) {
    // The rightmost position that can still move up moves by one; those after it follow on.
    int* r = state.r;
    const int K = state.K;
    const int N = state.N;
    int i = K;
    while (i >= 1 && r[i] == N - K + i)
        --i;
    if (i < 1) return false;
    ++r[i];
    for (int j = i + 1; j <= K; ++j)
        r[j] = r[j - 1] + 1;
    return true;
}
