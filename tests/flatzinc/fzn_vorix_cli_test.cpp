// SPDX-License-Identifier: MIT
// fzn-vorix as MiniZinc runs it, as a process of its own: an enumeration that ends by itself
// with "==========" once no other solution is left, a model proved to have none, and a
// compiled model the network refuses, told once.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

struct Ran {
    bool ended = false; // by itself, before the deadline
    int status = -1;    // exit status when it ended
    std::string out, err;
};

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class TempDir {
  public:
    TempDir() {
        char pattern[] = "/tmp/fzn_vorix_cli_XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~TempDir() {
        if (!path_.empty()) [[maybe_unused]]
            const int rc = std::system(("rm -rf " + path_).c_str());
    }
    std::string file(const std::string& name) const { return path_ + "/" + name; }
    bool ok() const { return !path_.empty(); }

  private:
    std::string path_;
};

// Runs fzn-vorix with `args`; killed after `seconds` (then ended is false).
Ran run(const TempDir& dir, const std::vector<std::string>& args, double seconds = 60) {
    const std::string out = dir.file("stdout"), err = dir.file("stderr");
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
        std::vector<char*> argv{const_cast<char*>("fzn-vorix")};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(FZN_VORIX_PROGRAM, argv.data());
        _exit(127);
    }
    Ran r;
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (pid > 0) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            r.ended = true;
            r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        if (std::chrono::steady_clock::now() > end) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// Solution blocks (the text before each "----------"), and the line after the last one.
std::vector<std::string> blocks(const std::string& out, std::string& last_line) {
    std::vector<std::string> found;
    std::istringstream in(out);
    std::string line, block;
    while (std::getline(in, line)) {
        last_line = line;
        if (line == "----------") {
            found.push_back(block);
            block.clear();
        } else {
            block += line + "\n";
        }
    }
    return found;
}

// No time limit: each case must end by itself, the deadline only catches a hang.
struct EnumerationCase {
    const char* what;
    std::vector<std::string> flags;
    const char* model;
    std::size_t solutions;
    const char* status; // the last line
};

const char* const THREE_DIFFER = "var 1..3: x :: output_var;\nvar 1..3: y :: output_var;\n"
                                 "var 1..3: z :: output_var;\n"
                                 "constraint all_different_int([x, y, z]);\n"
                                 "constraint int_lt(x, y);\nsolve satisfy;\n";
const char* const PIGEONS = "var 1..2: x :: output_var;\nvar 1..2: y :: output_var;\n"
                            "var 1..2: z :: output_var;\n"
                            "constraint all_different_int([x, y, z]);\nsolve satisfy;\n";

TEST(FznVorixCommand, EnumerationsEndWhenNothingIsLeft) {
    const EnumerationCase cases[] = {
        {"-a finds the three and says the list is complete", {"-a"}, THREE_DIFFER, 3, "=========="},
        {"-a with a race of two", {"-a", "-p", "2"}, THREE_DIFFER, 3, "=========="},
        {"-n beyond what exists", {"-n", "10"}, THREE_DIFFER, 3, "=========="},
        {"-n reached: not known to be complete", {"-n", "2"}, THREE_DIFFER, 2, "----------"},
        {"three pigeons in two holes", {}, PIGEONS, 0, "=====UNSATISFIABLE====="},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const EnumerationCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir.file("model.fzn")) << c.model;
        std::vector<std::string> args = c.flags;
        args.push_back(dir.file("model.fzn"));
        const Ran r = run(dir, args);
        ASSERT_TRUE(r.ended) << "waited 60 s for fzn-vorix to end by itself; printed:\n" << r.out;
        EXPECT_EQ(r.status, 0) << r.err;
        std::string last;
        const std::vector<std::string> found = blocks(r.out, last);
        EXPECT_EQ(found.size(), c.solutions) << r.out;
        EXPECT_EQ(std::set<std::string>(found.begin(), found.end()).size(), found.size()) << r.out;
        EXPECT_EQ(last, c.status) << r.out;
    }
}

// 16,500 variables in all_different triples compile to 16,500 at-most nodes, whose flags the
// network refuses when it loads them (more than 2^28 bytes): the refusal comes once.
TEST(FznVorixCommand, ARefusedLoadIsToldOnce) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    {
        std::ofstream model(dir.file("triples.fzn"));
        const int n = 16500;
        for (int i = 0; i < n; ++i)
            model << "var 1..3: v" << i << ";\n";
        for (int t = 0; t < n / 3; ++t)
            model << "constraint all_different_int([v" << 3 * t << ", v" << 3 * t + 1 << ", v"
                  << 3 * t + 2 << "]);\n";
        model << "solve satisfy;\n";
    }
    for (const std::vector<std::string>& flags :
         {std::vector<std::string>{}, std::vector<std::string>{"-p", "2"}}) {
        SCOPED_TRACE(flags.empty() ? "one process" : "-p 2");
        std::vector<std::string> args = flags;
        args.push_back(dir.file("triples.fzn"));
        const Ran r = run(dir, args);
        ASSERT_TRUE(r.ended) << "waited 60 s for fzn-vorix to refuse the model";
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(occurrences(r.err, "bytes of variable flags"), 1u) << r.err;
        EXPECT_EQ(occurrences(r.err, "fzn-vorix: the compiled model:"), 1u) << r.err;
    }
}

} // namespace
