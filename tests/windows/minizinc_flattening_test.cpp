// SPDX-License-Identifier: MIT
// minizinc as vorix runs it to flatten a model, with a stand-in minizinc on the PATH: the exact
// argument vector (no shell between), the solver folders before MZN_SOLVER_PATH, its message
// on failure, a cancel and the time limit ending a minizinc that does not end.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

#include "support/minizinc_flattening.h"

namespace {

using State = MiniZincFlattening::State;

class StandIn : public ::testing::Test {
  protected:
    std::string dir_, path_;
    void SetUp() override {
        char pattern[] = "/tmp/vorix_flatten_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // the stand-in runs /bin/sh itself: only its own folder is on the PATH
        setenv("PATH", dir_.c_str(), 1);
        setenv("MZN_SOLVER_PATH", "/user/solvers", 1);
    }
    void TearDown() override {
        setenv("PATH", path_.c_str(), 1);
        unsetenv("MZN_SOLVER_PATH");
        [[maybe_unused]] const int rc = std::system(("rm -rf " + dir_).c_str());
    }
    // A minizinc that runs `body` (sh) with its arguments.
    void stand_in(const std::string& body) {
        const std::string file = dir_ + "/minizinc";
        std::ofstream(file) << "#!/bin/sh\n" << body << "\n";
        chmod(file.c_str(), 0755);
    }
    std::string read(const std::string& name) const {
        std::ifstream in(dir_ + "/" + name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Polls until minizinc is no longer running; false after 20 s.
    static bool wait(MiniZincFlattening& f) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (f.poll() == State::Running) {
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
};

TEST_F(StandIn, ArgumentsGoAsTheyAreAndTheModelComesBack) {
    // each argument on a line; the model written where --fzn says
    stand_in("for a in \"$@\"; do echo \"$a\"; done > " + dir_ +
             "/args\necho \"$MZN_SOLVER_PATH\" > " + dir_ +
             "/solvers\nwhile [ \"$1\" != --fzn ]; do shift; done\necho 'solve satisfy;' > \"$2\"");
    auto flattening = std::make_unique<MiniZincFlattening>();
    MiniZincFlattening& f = *flattening;
    const std::string model = dir_ + "/a model; rm -rf x.mzn", data = dir_ + "/$(data).dzn";
    ASSERT_TRUE(f.start(model, data, {dir_, dir_ + "/missing"}, std::chrono::seconds(20)))
        << f.error();
    ASSERT_TRUE(wait(f)) << "waited 20 s for the stand-in to end";
    ASSERT_EQ(f.state(), State::Done) << f.error();
    EXPECT_EQ(read("args"), "--solver\nvorix\n--compile\n--ozn\n" + f.ozn_path() + "\n--fzn\n" +
                                f.fzn_path() + "\n" + model + "\n" + data + "\n");
    EXPECT_EQ(read("solvers"), dir_ + ":/user/solvers\n"); // the missing folder left out
    std::ifstream fzn(f.fzn_path());
    std::string line;
    EXPECT_TRUE(std::getline(fzn, line) && line == "solve satisfy;");
    const std::string folder = f.fzn_path().substr(0, f.fzn_path().rfind('/'));
    struct stat st;
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u); // private
    flattening.reset();
    EXPECT_NE(stat(folder.c_str(), &st), 0) << "the folder stays after the flattening: " << folder;
}

TEST_F(StandIn, ItsErrorIsTheReason) {
    stand_in("echo 'Warning: something harmless' >&2\necho >&2\n"
             "echo 'Error: type error: undefined identifier `y'\"'\"'' >&2\n"
             "echo '/m.mzn:2.16' >&2\nexit 1");
    MiniZincFlattening f;
    ASSERT_TRUE(f.start("m.mzn", "", {}, std::chrono::seconds(20))) << f.error();
    ASSERT_TRUE(wait(f)) << "waited 20 s for the stand-in to end";
    EXPECT_EQ(f.state(), State::Failed);
    EXPECT_EQ(f.error(), "minizinc: Error: type error: undefined identifier `y' /m.mzn:2.16");
}

TEST_F(StandIn, CancelAndTheTimeLimitEndIt) {
    stand_in("exec /bin/sleep 600");
    for (const bool cancel : {true, false}) {
        SCOPED_TRACE(cancel ? "cancelled" : "time limit");
        MiniZincFlattening f;
        ASSERT_TRUE(f.start("m.mzn", "", {}, std::chrono::seconds(cancel ? 600 : 1))) << f.error();
        EXPECT_EQ(f.poll(), State::Running);
        if (cancel) f.cancel();
        ASSERT_TRUE(wait(f)) << "waited 20 s for the time limit";
        EXPECT_EQ(f.state(), State::Failed);
        EXPECT_EQ(f.error(), cancel ? "cancelled while minizinc was flattening it"
                                    : "minizinc was stopped after 1 seconds without a flattened "
                                      "model");
    }
}

TEST(MiniZincFlattening, WithoutMinizincItSaysWhatIsNeeded) {
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    MiniZincFlattening f;
    EXPECT_FALSE(f.start("m.mzn", "", {}, std::chrono::seconds(1)));
    setenv("PATH", path.c_str(), 1);
    EXPECT_EQ(f.error(),
              "opening a MiniZinc model needs the minizinc program, which is not on the PATH");
}

} // namespace
