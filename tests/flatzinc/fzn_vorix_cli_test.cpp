// SPDX-License-Identifier: MIT
// fzn-vorix as MiniZinc runs it, as a process of its own: an enumeration that ends by itself
// with "==========" once no other solution is left, a model proved to have none, improving
// solutions of an optimisation model found without compiling it again, and a compiled model
// the network refuses, told once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <functional>
#include <cstdlib>
#include <fstream>
#include <map>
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

// Where the command's standard output goes: a file read back, another path, or nowhere.
struct Output {
    const char* path = nullptr; // nullptr: a file of the test, read back into Ran::out
    bool closed = false;
    int pipe = -1;          // the write end of a pipe to write to instead
    bool own_group = false; // the command and its workers in a process group of their own
};

pid_t start(const TempDir& dir, const std::vector<std::string>& args, Output to = {}) {
    const std::string out = to.path ? to.path : dir.file("stdout"), err = dir.file("stderr");
    const pid_t pid = fork();
    if (pid == 0) {
        if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
        if (to.closed) close(1);
        if (to.pipe >= 0) dup2(to.pipe, 1);
        if (to.own_group) setpgid(0, 0);
        std::vector<char*> argv{const_cast<char*>("fzn-vorix")};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(FZN_VORIX_PROGRAM, argv.data());
        _exit(127);
    }
    return pid;
}

// Waits for a started command; killed after `seconds` (then ended is false).
Ran finish(const TempDir& dir, pid_t pid, double seconds, bool read_out = true) {
    const std::string out = dir.file("stdout"), err = dir.file("stderr");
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
    if (read_out) r.out = read_file(out);
    r.err = read_file(err);
    return r;
}

// Runs fzn-vorix with `args`; killed after `seconds` (then ended is false).
Ran run(const TempDir& dir, const std::vector<std::string>& args, double seconds = 60,
        Output to = {}) {
    return finish(dir, start(dir, args, to), seconds, to.path == nullptr && !to.closed);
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
        {"-a -n: at most n", {"-a", "-n", "2"}, THREE_DIFFER, 2, "----------"},
        {"-a -n beyond what exists", {"-a", "-n", "10"}, THREE_DIFFER, 3, "=========="},
        {"three pigeons in two holes", {}, PIGEONS, 0, "=====UNSATISFIABLE====="},
        {"--cycles 0, the default, means never",
         {"-a", "--cycles", "0"},
         THREE_DIFFER,
         3,
         "=========="},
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

// A 0/1 knapsack of up to 12 items: the first solutions the network finds are seldom the
// best. (The complete search checks a linear constraint only once every variable has a value:
// it gets the first items only.)
const int WEIGHTS[] = {23, 31, 29, 44, 53, 38, 63, 85, 89, 82, 17, 41};
const int PROFITS[] = {92, 57, 49, 68, 60, 43, 67, 84, 87, 72, 21, 55};
const int CAPACITY = 165;
constexpr int ITEMS = 12;

std::string knapsack_model(int items) {
    std::ostringstream m;
    for (int i = 0; i < items; ++i)
        m << "var 0..1: t" << i << " :: output_var;\n";
    int most = 0;
    for (int i = 0; i < items; ++i)
        most += PROFITS[i];
    m << "var 0.." << most << ": profit :: output_var;\nconstraint int_lin_le([";
    for (int i = 0; i < items; ++i)
        m << (i ? "," : "") << WEIGHTS[i];
    m << "],[";
    for (int i = 0; i < items; ++i)
        m << (i ? "," : "") << "t" << i;
    m << "]," << CAPACITY << ");\nconstraint int_lin_eq([";
    for (int i = 0; i < items; ++i)
        m << PROFITS[i] << ",";
    m << "-1],[";
    for (int i = 0; i < items; ++i)
        m << "t" << i << ",";
    m << "profit],0);\nsolve maximize profit;\n";
    return m.str();
}

int knapsack_optimum(int items) {
    int best = 0;
    for (int set = 0; set < (1 << items); ++set) {
        int weight = 0, profit = 0;
        for (int i = 0; i < items; ++i)
            if (set >> i & 1) {
                weight += WEIGHTS[i];
                profit += PROFITS[i];
            }
        if (weight <= CAPACITY) best = std::max(best, profit);
    }
    return best;
}

// "name = value;" lines of a solution block.
std::map<std::string, int> values_of(const std::string& block) {
    std::map<std::string, int> v;
    std::istringstream in(block);
    std::string name, equals, value;
    while (in >> name >> equals >> value)
        v[name] = std::stoi(value);
    return v;
}

// The profit a printed solution claims, after checking that it holds: within the capacity,
// the profit its items make.
int checked_profit(const std::string& block, int items) {
    std::map<std::string, int> v = values_of(block);
    int weight = 0, profit = 0;
    for (int i = 0; i < items; ++i) {
        const std::string t = "t" + std::to_string(i);
        EXPECT_TRUE(v.count(t) && (v[t] == 0 || v[t] == 1)) << block;
        weight += WEIGHTS[i] * v[t];
        profit += PROFITS[i] * v[t];
    }
    EXPECT_LE(weight, CAPACITY) << block;
    EXPECT_EQ(v["profit"], profit) << block;
    return v["profit"];
}

// Each better solution is printed, true and better than the one before, all from one compiled
// and loaded problem whose objective bound is tightened in place; "==========" comes only
// after the optimum, which the complete search proves (alone or racing the network).
TEST(FznVorixCommand, ImprovingSolutionsWithoutReloading) {
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        int items;
        bool proves; // ends by itself with the optimum and "=========="
    };
    const Case cases[] = {
        {"the network, stopped by its limit", {"-t", "3000", "-r", "7"}, ITEMS, false},
        {"the network without pruning", {"-t", "3000", "--no-prune"}, ITEMS, false},
        {"the complete search alone", {"--complete"}, 6, true},
        {"a race of two and the complete search", {"-p", "2"}, 6, true},
        {"a race of two, stopped by its limit", {"-p", "2", "-t", "3000"}, ITEMS, false},
    };
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir.file("knapsack.fzn")) << knapsack_model(c.items);
        const int optimum = knapsack_optimum(c.items);
        std::vector<std::string> args = c.flags;
        args.push_back("-s");
        args.push_back(dir.file("knapsack.fzn"));
        const Ran r = run(dir, args);
        ASSERT_TRUE(r.ended) << "waited 60 s for fzn-vorix to end; printed:\n" << r.out;
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(occurrences(r.out, "%%%mzn-stat: loads=1\n"), 1u) << r.out;
        // the statistics are not a solution's lines
        const std::string solutions = r.out.substr(0, r.out.find("%%%mzn-stat"));
        std::string last;
        const std::vector<std::string> found = blocks(solutions, last);
        ASSERT_FALSE(found.empty()) << r.out;
        int before = -1;
        for (const std::string& block : found) {
            const int profit = checked_profit(block, c.items);
            EXPECT_GT(profit, before) << r.out;
            EXPECT_LE(profit, optimum) << r.out;
            before = profit;
        }
        const bool proved = r.out.find("\n==========\n") != std::string::npos;
        EXPECT_TRUE(proved || !c.proves) << r.out;
        EXPECT_TRUE(!proved || before == optimum) << r.out;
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

// Output that cannot be written is said, and the command fails.
TEST(FznVorixCommand, AnOutputThatCannotBeWrittenFails) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    std::ofstream(dir.file("model.fzn")) << THREE_DIFFER;
    struct Case {
        const char* what;
        Output to;
    };
    const Case cases[] = {{"a full disk", {"/dev/full"}}, {"a closed output", {nullptr, true}}};
    for (const Case& c : cases)
        for (const char* workers : {"1", "2"}) {
            SCOPED_TRACE(std::string(c.what) + ", -p " + workers);
            const Ran r = run(dir, {"-a", "-p", workers, dir.file("model.fzn")}, 60, c.to);
            ASSERT_TRUE(r.ended);
            EXPECT_EQ(r.status, 1);
            EXPECT_NE(r.err.find("fzn-vorix: could not write to standard output: "),
                      std::string::npos)
                << r.err;
        }
}

// The processes of a process group that have not ended (zombies count as ended).
int living_in_group(pid_t group) {
    int living = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string stat = read_file(entry.path().string() + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char state = 0;
        long parent = 0, pgrp = 0;
        rest >> state >> parent >> pgrp;
        if (pgrp == group && state != 'Z' && state != 'X') ++living;
    }
    return living;
}

bool wait_for(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Whether the process has set a handler for SIGTERM (its SigCgt mask in /proc).
bool catches_sigterm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// The workers of a race end with the command however it ends: killed, a signal it does not
// catch, a reader of its output gone.
TEST(FznVorixCommand, WorkersEndWithTheCommand) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    {
        std::ofstream model(dir.file("many.fzn")); // 10^8 solutions: -a never ends by itself
        for (int i = 0; i < 8; ++i)
            model << "var 0..9: v" << i << " :: output_var;\n";
        model << "solve satisfy;\n";
    }
    const std::vector<std::string> args{"-a", "-p", "2", dir.file("many.fzn")};
    for (int signal : {SIGKILL, SIGUSR1}) {
        SCOPED_TRACE(strsignal(signal));
        Output to;
        to.path = "/dev/null";
        to.own_group = true;
        const pid_t pid = start(dir, args, to);
        // the command, its two network workers and the complete search
        ASSERT_TRUE(wait_for([&] { return living_in_group(pid) == 4; }, 30))
            << "the command and its three workers did not appear";
        kill(pid, signal);
        waitpid(pid, nullptr, 0);
        EXPECT_TRUE(wait_for([&] { return living_in_group(pid) == 0; }, 10))
            << living_in_group(pid) << " workers left running";
        kill(-pid, SIGKILL); // nothing left behind by a failing case
    }
    {
        SCOPED_TRACE("SIGPIPE");
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0); // the command holds no read end itself
        Output to;
        to.path = "/dev/null";
        to.pipe = fds[1];
        to.own_group = true;
        const pid_t pid = start(dir, args, to);
        close(fds[0]); // the first solution written ends the command
        close(fds[1]);
        int status = 0;
        ASSERT_TRUE(wait_for([&] { return waitpid(pid, &status, WNOHANG) == pid; }, 30));
        // killed by SIGPIPE, or told of the broken pipe where SIGPIPE is ignored
        EXPECT_TRUE((WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) ||
                    (WIFEXITED(status) && WEXITSTATUS(status) == 1));
        EXPECT_TRUE(wait_for([&] { return living_in_group(pid) == 0; }, 10))
            << living_in_group(pid) << " workers left running";
        kill(-pid, SIGKILL);
    }
}

// A reader of the output that stops reading cannot hold the command beyond its limit.
TEST(FznVorixCommand, AStalledReaderDoesNotStretchTheLimit) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    {
        std::ofstream model(dir.file("many.fzn"));
        for (int i = 0; i < 8; ++i)
            model << "var 0..9: v" << i << " :: output_var;\n";
        model << "solve satisfy;\n";
    }
    for (const char* workers : {"1", "2"}) {
        SCOPED_TRACE(std::string("-p ") + workers);
        int fds[2];
        ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
        fcntl(fds[1], F_SETPIPE_SZ, 4096); // full after a few dozen solutions
        Output to;
        to.path = "/dev/null";
        to.pipe = fds[1];
        const pid_t pid = start(dir, {"-a", "-p", workers, "-t", "1000", dir.file("many.fzn")}, to);
        close(fds[1]); // fds[0] is held and never read
        const Ran r = finish(dir, pid, 20, false);
        close(fds[0]);
        EXPECT_TRUE(r.ended) << "still running 19 s after its limit";
        EXPECT_EQ(r.status, 0) << r.err;
    }
}

// A limit or a stop signal while a large model is read, built, compiled or loaded ends the
// command promptly, with the statistics asked for and =====UNKNOWN=====. (Under load the
// bound is generous: unstopped, these take from several seconds to minutes.)
TEST(FznVorixCommand, AStopWhileLoadingEndsPromptly) {
    TempDir dir;
    ASSERT_TRUE(dir.ok());
    {
        std::ofstream model(dir.file("large.fzn"));
        const int n = 100000;
        for (int i = 0; i < n; ++i)
            model << "var 1..9: v" << i << ";\n";
        for (int i = 0; i + 1 < n; ++i)
            model << "constraint int_lin_le([1,1],[v" << i << ",v" << i + 1 << "],10);\n";
        model << "solve satisfy;\n";
    }
    struct Case {
        const char* what;
        std::vector<std::string> args;
        bool terminate; // SIGTERM after 300 ms (else -t 300 is in the args)
    };
    const std::string large = dir.file("large.fzn");
    const Case cases[] = {
        {"-t while /dev/zero is read", {"-s", "-t", "300", "/dev/zero"}, false},
        {"SIGTERM while /dev/zero is read", {"-s", "/dev/zero"}, true},
        {"-t while a large model loads", {"-s", "-t", "300", large}, false},
        {"SIGTERM while a large model loads", {"-s", large}, true},
        {"-t while a large model loads, -p 2", {"-s", "-p", "2", "-t", "300", large}, false},
        {"SIGTERM while a large model loads, -p 2", {"-s", "-p", "2", large}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t pid = start(dir, c.args);
        if (c.terminate) {
            // a signal before the handler is set would kill the start-up, not stop the load
            // (under the sanitizers on a loaded machine start-up can take seconds)
            ASSERT_TRUE(wait_for([pid] { return catches_sigterm(pid); }, 30));
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            kill(pid, SIGTERM);
        }
        const Ran r = finish(dir, pid, 10);
        ASSERT_TRUE(r.ended) << "still running 10 s after the stop";
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(occurrences(r.out, "%%%mzn-stat-end\n"), 1u) << r.out;
        std::string last;
        blocks(r.out, last);
        EXPECT_EQ(last, "=====UNKNOWN=====") << r.out;
    }
}

} // namespace
