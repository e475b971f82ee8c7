// The VORIX_TRACE channel: one line per notice (and its answer), title and footer text, and
// nothing at all without the variable.
#include <gtest/gtest.h>

#include "toolkit/toolkit.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// A missing file gives an empty list, the same as an empty file.
std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Gives each test a unique trace path and a notice responder in place of a person, and takes both
// back afterwards together with the variable, so that no test inherits another's settings.
class Trace : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tk::display_available()) GTEST_SKIP() << "DISPLAY is not set";
        char name[] = "/tmp/vorix-trace-XXXXXX";
        int fd = mkstemp(name);
        ASSERT_GE(fd, 0);
        close(fd);
        path_ = name;
        // Only the unique name is wanted: with the file removed, its later existence shows that
        // something was traced.
        std::remove(path_.c_str());
        tk::set_notice_responder([](const tk::Notice&) { return 2; });
    }
    void TearDown() override {
        tk::set_notice_responder({});
        unsetenv("VORIX_TRACE");
        // TearDown also runs after a skipped SetUp, when the path is still empty.
        if (!path_.empty()) std::remove(path_.c_str());
    }
    std::string path_; // the trace file
};

TEST_F(Trace, NoticesTitlesAndFootersAreLoggedWhenAsked) {
    // Set before the frame is made, because the frame's first title is the first line expected.
    setenv("VORIX_TRACE", path_.c_str(), 1);
    tk::Frame frame(nullptr, "VORIX V1.0", 300, 200);
    frame.show_footer(true);
    frame.set_footer_left("Total Input:-2   State:ON   Firings:5 ");
    frame.set_footer_right("");
    frame.set_title("VORIX V1.0 - x.csp, dir: /tmp");
    tk::Notice question;
    question.lines = {"Do you really want to quit?"};
    question.first_button = "Yes";
    question.second_button = "No";
    EXPECT_EQ(tk::notice_prompt(question), 2);
    tk::Notice solved;
    solved.lines = {"VORIX", "Problem Solved"};
    tk::notice_prompt(solved);

    const std::vector<std::string> expected = {
        "title: VORIX V1.0",
        "footer-left: VORIX V1.0 | Total Input:-2   State:ON   Firings:5 ",
        "footer-right: VORIX V1.0 | ",
        "title: VORIX V1.0 - x.csp, dir: /tmp",
        "notice: Do you really want to quit?",
        "answer: No",
        "notice: VORIX | Problem Solved",
        "answer: OK",
    };
    // Comparing the whole list also checks the order and rules out extra lines. The responder's 2
    // appears as "No" for the question, while the notice without named buttons logs "OK".
    EXPECT_EQ(read_lines(path_), expected);
}

TEST_F(Trace, NothingIsWrittenWithoutTheVariable) {
    tk::Frame frame(nullptr, "quiet", 300, 200);
    frame.show_footer(true);
    frame.set_footer_left("text");
    tk::Notice notice;
    notice.lines = {"VORIX", "Problem Solved"};
    tk::notice_prompt(notice);
    std::ifstream in(path_);
    // SetUp removed the file, so failing to open it shows that none was created.
    EXPECT_FALSE(in.good());
}

} // namespace
