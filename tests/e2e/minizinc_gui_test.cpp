// SPDX-License-Identifier: MIT
// The desktop solver as a user starts it: `minizinc --solver vorix-gui MODEL DATA` with the
// build's solver configurations and an empty PATH. fzn-vorix finds vorix beside itself (in
// the build tree, its neighbour folder), and the window is titled by the MiniZinc model
// rather than by MiniZinc's temporary .fzn file.
#include <gtest/gtest.h>

#include "tests/e2e/support/x_driver.h"

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

using namespace e2e;

namespace {

const char* const MINIZINC = "/usr/bin/minizinc";

TEST(MiniZincGui, FoundBesideFznVorixAndTitledByTheModel) {
    if (access(MINIZINC, X_OK) != 0) GTEST_SKIP() << "no minizinc";
    XDriver x;
    if (!x.ok()) GTEST_SKIP() << "no X display with XTEST";
    char pattern[] = "/tmp/vorix_mzn_gui_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    std::ofstream(dir + "/differ.mzn")
        << "include \"alldifferent.mzn\";\nint: n;\narray[1..n] of var 1..n: q;\n"
           "constraint alldifferent(q);\nsolve satisfy;\n";
    std::ofstream(dir + "/differ.dzn") << "n = 3;\n";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setpgid(0, 0);
        setenv("PATH", "", 1);
        setenv("MZN_SOLVER_PATH", MZN_SOLVERS, 1);
        if (!freopen((dir + "/out.txt").c_str(), "w", stdout)) _exit(127);
        if (!freopen((dir + "/err.txt").c_str(), "w", stderr)) _exit(127);
        execl(MINIZINC, "minizinc", "--solver", "vorix-gui", (dir + "/differ.mzn").c_str(),
              (dir + "/differ.dzn").c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    const Window main = x.wait_for("VORIX V1.0 - differ.mzn, differ.dzn", 60);
    std::string said;
    if (!main) {
        std::ifstream err(dir + "/err.txt");
        std::getline(err, said, '\0');
    }
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    [[maybe_unused]] const int rc = std::system(("rm -rf " + dir).c_str());
    EXPECT_NE(main, 0u) << "waited for the vorix window titled by the model; minizinc said: "
                        << said;
}

} // namespace
