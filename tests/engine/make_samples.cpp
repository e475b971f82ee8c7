// Writes the sample problems of CSPFiles/ from the generators: make-engine-samples DIR
#include <cstdio>
#include <fstream>
#include <string>

#include "problems.h"
#include "samples.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make-engine-samples DIR\n");
        return 2;
    }
    for (const Sample& s : samples()) {
        const std::string path = std::string(argv[1]) + "/" + s.file;
        std::ofstream out(path);
        out << s.make();
        // A failed open also lands here, since << writes nothing to a stream that could not be
        // opened; the run then stops, and samples written before stay on disk.
        if (!out) {
            std::fprintf(stderr, "make-engine-samples: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
