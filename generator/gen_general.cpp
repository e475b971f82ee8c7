#include "generator/gen_general.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "generator/seed_clock.h"
#include "generator/text_out.h"

std::ostream* outfile = nullptr;

int NVar = 0;
int NVal = 0;
int N = 0;
int K = 0;
int r[200];
double Density = 0;
int Tightness = 0;

void init_random_int(int seed) {
    srand48(seed != 0 ? seed : clock_seed());
}

int random_int(int n) {
    return static_cast<int>(std::floor(drand48() * n));
}

void write_header(int nvar, int nval) {
    HeaderCursor header(nvar, nval);
    std::uint64_t used = 0;
    header.write(used, UINT64_MAX);
}

bool HeaderCursor::write(std::uint64_t& used, std::uint64_t budget) {
    std::ostream& out = *outfile;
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
                init_random_int(0);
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

void write_footer() {
    put_text(*outfile, "9999\n");
}

namespace {

// Chooses k distinct items out of 0 .. n - 1 and writes each followed by a blank, in the order
// drawn: the t-th choice takes the c-th item still free, c uniform over the n - t free ones.
// The free items are not scanned (n may be 2^31): the c-th free item is found by stepping over
// the items taken so far, kept sorted in `taken`, so a choice costs k^2 steps, not n k.
void write_choice(std::ostream& out, int n, int k, std::vector<int>& taken) {
    taken.clear();
    for (int t = 0; t < k; ++t) {
        int item = random_int(n - t); // the c-th free item when none below it is taken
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

void write_at_record(int code, int nvar, int nval, int arity, int tightness,
                     std::vector<int>& taken) {
    std::ostream& out = *outfile;
    ShortLine()
        .number(code)
        .text(" ")
        .number(arity)
        .text(" ")
        .number(arity)
        .text(" ")
        .number(tightness)
        .text("\n")
        .put(out);
    write_choice(out, nvar, arity, taken);
    write_choice(out, nval, arity, taken);
}

void gen_at(int code, int nvar, int nval, int arity, int tightness, int count) {
    std::vector<int> taken;
    for (int i = 0; i < count; ++i)
        write_at_record(code, nvar, nval, arity, tightness, taken);
}

void begin_illegal(int nvar, int nval, double density, int tightness) {
    init_random_int(0);
    NVar = nvar;
    NVal = nval;
    Density = density;
    Tightness = tightness;
    N = nvar;
    r[0] = 0;
}

void gen_illegal(int nvar, int nval, double density, int tightness) {
    begin_illegal(nvar, nval, density, tightness);
    for (K = 3; K <= NVar; ++K)
        combin(1);
}

void combin(int i) {
    if (i > K) {
        write_illegal();
        return;
    }
    for (int x = r[i - 1] + 1; x <= N - K + i; ++x) {
        r[i] = x;
        combin(i + 1);
    }
}

int write_illegal() {
    if (!draw_illegal()) return 0;
    IllegalRecordsCursor records;
    std::uint64_t used = 0;
    records.write(used, UINT64_MAX);
    return Tightness > 0 ? Tightness : 0;
}

// One draw per combination whatever the density: this is the generator's inner loop.
bool draw_illegal() {
    return drand48() < Density;
}

bool IllegalRecordsCursor::write(std::uint64_t& used, std::uint64_t budget) {
    std::ostream& out = *outfile;
    for (; record_ < Tightness && used < budget; ++used) {
        if (line_ == 0)
            ShortLine().text("9050 ").number(K).text("\n").put(out);
        else
            ShortLine().number(r[line_] - 1).text(" ").number(random_int(NVal)).text("\n").put(out);
        if (++line_ > K) {
            line_ = 0;
            ++record_;
        }
    }
    return record_ >= Tightness;
}

void first_combination() {
    for (int i = 0; i <= K; ++i)
        r[i] = i;
}

bool next_combination() {
    // The rightmost position that can still move up moves by one; those after it follow on.
    int i = K;
    while (i >= 1 && r[i] == N - K + i)
        --i;
    if (i < 1) return false;
    ++r[i];
    for (int j = i + 1; j <= K; ++j)
        r[j] = r[j - 1] + 1;
    return true;
}
