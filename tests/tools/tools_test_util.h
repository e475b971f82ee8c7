#pragma once
#include <gtest/gtest.h>
#include <dirent.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/variable.h"
#include "engine/vorix.h"
#include "support/csp_problem.h"
#include "batch/experiment.h"

inline std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline std::string fixture(const char* name) {
    return std::string(TEST_FIXTURES) + "/" + name;
}
inline std::string sample(const char* name) {
    return std::string(VORIX_SOURCE_DIR) + "/CSPFiles/" + name;
}

// A scratch path of this test process (ctest runs tests as parallel processes).
inline std::string scratch(const std::string& name) {
    return "/tmp/vorix-tools-test-" + std::to_string(getpid()) + "-" + name;
}

// A private directory, removed with what is in it.
class Scratch {
  public:
    Scratch() {
        char name[] = "/tmp/vorix-tools-XXXXXX";
        if (::mkdtemp(name)) path_ = name;
    }
    ~Scratch() { [[maybe_unused]] const int rc = std::system(("rm -rf '" + path_ + "'").c_str()); }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }
    const std::string& path() const { return path_; }

    // The names in it, hidden ones (temporary files) included, sorted.
    std::vector<std::string> names() const {
        std::vector<std::string> all;
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (name != "." && name != ".." && name != ".out" && name != ".err")
                    all.push_back(name);
            }
            ::closedir(dir);
        }
        std::sort(all.begin(), all.end());
        return all;
    }

  private:
    std::string path_;
};

struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// Runs a command line with its output captured.
inline Outcome run_command(const std::string& cmd) {
    const std::string out = scratch("cmd.out"), err = scratch("cmd.err");
    const int raw = std::system((cmd + " >" + out + " 2>" + err).c_str());
    Outcome o{WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, read_whole(out), read_whole(err)};
    std::remove(out.c_str());
    std::remove(err.c_str());
    return o;
}

inline std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Loads a converted problem into the engine, as vorix would read the file.
inline bool load_problem(VORIX& net, const CspProblem& p) {
    std::ostringstream text;
    write_csp(text, p);
    std::istringstream in(text.str());
    return net.read_csp(in, "converted") == 1;
}

// Solves the loaded network from a few seeds; the labels of the first solution, or empty.
inline std::vector<unsigned> solve(VORIX& net, Model model = Model::Sideways) {
    for (long seed = 1; seed <= 20; ++seed) {
        if (!run_once(net, model, seed, 20000).solved) continue;
        std::vector<unsigned> labels;
        for (unsigned i = 0; i < net.num_variables; ++i)
            labels.push_back(net.variables[i]->value);
        return labels;
    }
    return {};
}

inline std::string labels_string(const std::vector<unsigned>& labels) {
    std::string s;
    for (unsigned v : labels)
        s += (s.empty() ? "" : " ") + std::to_string(v);
    return s;
}
