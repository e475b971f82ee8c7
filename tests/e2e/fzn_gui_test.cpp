// SPDX-License-Identifier: MIT
// The GUI solver as MiniZinc starts it: fzn-vorix --gui opens the model in the real vorix
// window, Run is pressed on the control bar, and the solution comes out on fzn-vorix's
// standard output as MiniZinc reads it. A model that vorix refuses ends the run at once,
// told on stderr with a failing status, with no window waiting for Quit.
#include <gtest/gtest.h>

#include "tests/e2e/support/x_driver.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <regex>
#include <sstream>
#include <string>

using namespace e2e;

namespace {

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts `fzn-vorix --gui MODEL` in a process group of its own, with the built vorix first on
// its PATH and its standard output (and error, when `err` is given) into files.
pid_t start_fzn_vorix_gui(const char* model, const std::string& out, const std::string& err = "") {
    const std::string vorix_dir =
        std::string(VORIX_PROGRAM).substr(0, std::string(VORIX_PROGRAM).rfind('/'));
    const pid_t pid = fork();
    if (pid != 0) return pid;
    setpgid(0, 0);
    const std::string path = vorix_dir + ":" + (std::getenv("PATH") ? std::getenv("PATH") : "");
    setenv("PATH", path.c_str(), 1);
    if (!freopen(out.c_str(), "w", stdout)) _exit(127);
    if (!err.empty() && !freopen(err.c_str(), "w", stderr)) _exit(127);
    execl(FZN_VORIX_PROGRAM, "fzn-vorix", "--gui", model, static_cast<char*>(nullptr));
    _exit(127);
}

TEST(FznGui, RunInTheWindowPrintsTheSolution) {
    XDriver x;
    if (!x.ok()) GTEST_SKIP() << "no X display with XTEST";
    char pattern[] = "/tmp/vorix_fzn_gui_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, out = dir + "/stdout.txt";
    const pid_t pid = start_fzn_vorix_gui(FZN_MODEL, out);
    ASSERT_GE(pid, 0);
    const Window bar = x.wait_for("VORIX:Control Bar");
    EXPECT_NE(bar, 0u) << "waited for the control bar of vorix";
    if (bar) {
        sleep_seconds(0.5);
        x.click(bar, 36, 36); // Run
    }
    const bool printed =
        wait_until([&] { return read_file(out).find("----------\n") != std::string::npos; }, 30);
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    const std::string text = read_file(out);
    [[maybe_unused]] const int rc = std::system(("rm -rf " + dir).c_str());
    ASSERT_TRUE(printed) << "waited 30 s for a solution on standard output; got: " << text;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        text, m,
        std::regex(
            R"(x = ([1-3]);\ny = ([1-3]);\nz = ([1-3]);\na = array1d\(1\.\.3, \[\1, \2, \3\]\);\n----------\n)")))
        << text;
    const int a = std::stoi(m[1]), b = std::stoi(m[2]), c = std::stoi(m[3]);
    EXPECT_TRUE(a < b && a != c && b != c) << text;
}

TEST(FznGui, ARefusedModelEndsTheRunWithItsReason) {
    // Xvfb resets when its last client leaves (the test before): a connection held throughout
    // keeps the display there for vorix.
    std::unique_ptr<XDriver> x;
    for (int tries = 0; tries < 50 && !(x && x->ok()); ++tries) {
        if (tries) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        x = std::make_unique<XDriver>();
    }
    if (!x->ok()) GTEST_SKIP() << "no X display with XTEST";
    char pattern[] = "/tmp/vorix_fzn_gui_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern, out = dir + "/stdout.txt", err = dir + "/stderr.txt";
    const pid_t pid = start_fzn_vorix_gui(FZN_REFUSED_MODEL, out, err);
    ASSERT_GE(pid, 0);
    int status = 0;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!(ended = waitpid(pid, &status, WNOHANG) == pid) &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    if (!ended) {
        kill(-pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
    const std::string printed = read_file(out), said = read_file(err);
    [[maybe_unused]] const int rc = std::system(("rm -rf " + dir).c_str());
    ASSERT_TRUE(ended) << "waited 30 s for fzn-vorix --gui to end on a refused model";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_NE(said.find("float variable 'f' is not supported"), std::string::npos) << said;
    EXPECT_EQ(printed.find("=====UNKNOWN====="), std::string::npos) << printed;
}

} // namespace
