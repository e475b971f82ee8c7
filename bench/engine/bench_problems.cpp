// Writes the generated problems of the engine comparison into a directory:
//   bench-problems DIR
// queens100 (100-queens as single forbidden pairs), random200 (200 variables of 10 values,
// about 1000 constrained pairs with a third of their value pairs forbidden) and
// colouring4096 (4096 variables, 4 colours, 17000 edges, a hidden 4-colouring).
#include <cstdio>
#include <fstream>
#include <string>

#include "problems.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: bench-problems DIR\n");
        return 2;
    }
    const struct {
        const char* file;
        std::string text;
    } made[] = {
        {"queens100.csp", problems::queens_pairs(100)},
        {"random200.csp", problems::random_binary(200, 10, 1000.0 / 19900, 0.33, 7)},
        {"colouring4096.csp", problems::colouring(4096, 17000, 4, 11)},
    };
    for (const auto& m : made) {
        const std::string path = std::string(argv[1]) + "/" + m.file;
        std::ofstream out(path);
        out << m.text;
        if (!out.flush()) {
            std::fprintf(stderr, "bench-problems: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
