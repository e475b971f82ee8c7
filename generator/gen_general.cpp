#include "generator/gen_general.h"

#include <cmath>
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

void init_random_int(int seed) { srand48(seed != 0 ? seed : clock_seed()); }

int random_int(int n) { return static_cast<int>(std::floor(drand48() * n)); }

void write_header(int nvar, int nval) {
    std::ostream& out = *outfile;
    put_number(out, nvar);
    put_text(out, " ");
    put_number(out, nval);
    put_text(out, "\n\n");
    // One domain record per variable: its size, then its values.
    for (int v = 0; v < nvar; ++v) {
        put_number(out, nval);
        put_text(out, " ");
        for (int value = 0; value < nval; ++value) {
            put_number(out, value);
            put_text(out, " ");
        }
        put_text(out, "\n");
    }
    put_text(out, "\n");
    // The reserved numbers: one per variable, then one per variable and value.
    for (int v = 0; v < nvar; ++v)
        put_text(out, "0\n");
    put_text(out, "\n");
    for (int v = 0; v < nvar; ++v) {
        for (int value = 0; value < nval; ++value)
            put_text(out, "0 ");
        put_text(out, "\n");
    }
    put_text(out, "\n");
    init_random_int(0);
}

void write_footer() { put_text(*outfile, "9999\n"); }

namespace {

// Chooses k distinct items out of 0 .. n - 1 and writes each followed by a blank, in the order
// drawn: the t-th choice takes the c-th item still free, c uniform over the n - t free ones.
void write_choice(std::ostream& out, int n, int k, std::vector<char>& taken) {
    taken.assign(static_cast<std::size_t>(n), 0);
    for (int t = 0; t < k; ++t) {
        int c = random_int(n - t) + 1;
        int item = -1;
        while (c > 0)
            if (!taken[static_cast<std::size_t>(++item)])
                --c;
        taken[static_cast<std::size_t>(item)] = 1;
        put_number(out, item);
        put_text(out, " ");
    }
    put_text(out, "\n");
}

} // namespace

void write_at_record(int code, int nvar, int nval, int arity, int tightness,
                     std::vector<char>& taken) {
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
    std::vector<char> taken;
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
    // One draw per combination whatever the density: this is the generator's inner loop.
    if (drand48() >= Density)
        return 0;
    std::ostream& out = *outfile;
    for (int t = 0; t < Tightness; ++t) {
        ShortLine().text("9050 ").number(K).text("\n").put(out);
        for (int i = 1; i <= K; ++i)
            ShortLine().number(r[i] - 1).text(" ").number(random_int(NVal)).text("\n").put(out);
    }
    return Tightness > 0 ? Tightness : 0;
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
    if (i < 1)
        return false;
    ++r[i];
    for (int j = i + 1; j <= K; ++j)
        r[j] = r[j - 1] + 1;
    return true;
}
