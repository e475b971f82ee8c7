// The real mkprob program, as a person uses it: 12 variables and 4 values typed into the
// fields, Binary density 30 % and tightness 25 % set on the sliders, Include Binary, Generate,
// OK on the success notice, Quit > Yes. The file it wrote loads in vorix-batch.
#include <gtest/gtest.h>

#include "tests/e2e/support/app_process.h"
#include "tests/e2e/support/steps.h"
#include "tests/e2e/support/x_driver.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

using namespace e2e;

namespace {

// Places in the generator window (window coordinates), as its panel lays the items out.
namespace generator {
const int variables_x = 182, values_x = 364, size_y = 50;            // the two numeric fields
const int density_x = 147, tightness_x = 454, binary_slider_y = 112; // the knobs at 0
const int include_binary_x = 79, include_illegal_x = 155, include_y = 342;
const int illegal_density_x = 147, illegal_y = 180; // the knob at 0
const int illegal_tightness_x = 414;
const int generate_x = 100, quit_x = 232, buttons_y = 404;
const int filename_x = 150, filename_y = 373; // the Filename field
} // namespace generator

std::vector<std::string> tokens_of(const std::string& path) {
    std::ifstream in(path);
    return {std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
}

// Output of a command and its exit status.
std::string run(const std::string& command, int& status) {
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return output;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, pipe))
        output += buffer;
    int raw = pclose(pipe);
    status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return output;
}

class MkprobSession : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!x_.ok()) GTEST_SKIP() << "no X display with XTEST";
    }

    void TearDown() override {
        if (HasFailure()) report_failure(app_, x_);
    }

    // The generator window once its fields show (white boxes), raised: a person types then.
    // 0 when it did not come.
    Window shown_window() {
        Window window = x_.wait_for("Random CSP Generator");
        if (!window) return 0;
        Rect box = x_.geometry(window);
        if (!x_.wait_for_pixels(window, {0, 0, box.w, box.h}, {255, 255, 255}, 500)) return 0;
        x_.raise(window);
        return window;
    }

    // Replaces a numeric field's text: click into it, go to its end, erase, type.
    void fill_field(Window window, int x, int y, const std::string& text) {
        x_.click(window, x, y);
        x_.key("End");
        for (int i = 0; i < 4; ++i)
            x_.key("BackSpace");
        x_.type(text);
    }

    // Sets a slider that stands at 0: its knob clicked (it takes the keyboard), then Right
    // pressed once per step.
    void set_slider(Window window, int knob_x, int y, int value) {
        x_.click(window, knob_x, y);
        for (int i = 0; i < 3; ++i)
            x_.key("Left");
        for (int i = 0; i < value; ++i)
            x_.key("Right");
    }

    WorkDir work_;
    XDriver x_;
    AppProcess app_{MKPROB_PROGRAM, work_.path()};
};

TEST_F(MkprobSession, GeneratesAFileThatVorixReads) {
    const std::string output = work_.file("CSPFiles/temp.csp");
    std::remove(output.c_str());
    Window window = shown_window();
    ASSERT_NE(window, 0u) << "no generator window with its fields";
    fill_field(window, generator::variables_x, generator::size_y, "12");
    fill_field(window, generator::values_x, generator::size_y, "4");
    set_slider(window, generator::density_x, generator::binary_slider_y, 30);
    set_slider(window, generator::tightness_x, generator::binary_slider_y, 25);
    x_.click(window, generator::include_binary_x, generator::include_y);
    keep_screenshot(x_, "mkprob-01-filled.png");

    size_t from = app_.trace_size();
    x_.click(window, generator::generate_x, generator::buttons_y);
    std::string notice = app_.wait_trace_prefix("notice: ", from, 30);
    ASSERT_EQ(notice, "notice: CSP file generated successfully");
    ASSERT_TRUE(answer_notice(x_, 1, 1));
    EXPECT_TRUE(app_.wait_trace("answer: OK", from));

    // 12 variables of 4 values; a binary matrix for 30 % of the 66 pairs, each forbidding
    // 25 % of its 16 value pairs; nothing else.
    std::vector<std::string> t = tokens_of(output);
    ASSERT_GE(t.size(), 2u) << "no file " << output;
    EXPECT_EQ(t[0], "12");
    EXPECT_EQ(t[1], "4");
    size_t at = 2;
    for (int variable = 0; variable < 12 && at < t.size(); ++variable)
        at += 1 + std::stoul(t[at]);
    at += 12 * 4 + 12;
    int matrices = 0;
    while (at < t.size() && t[at] != "9999") {
        ASSERT_LT(std::stoul(t[at]), 9000u) << "a section other than a binary matrix";
        ASSERT_LE(at + 18, t.size());
        int forbidden = 0;
        for (size_t i = at + 2; i < at + 18; ++i)
            forbidden += t[i] == "0";
        EXPECT_EQ(forbidden, 4);
        at += 18;
        ++matrices;
    }
    EXPECT_EQ(matrices, 20);
    ASSERT_LT(at, t.size()) << "the file does not end with 9999";

    int status = -1;
    std::string result = run(std::string(VORIX_BATCH_PROGRAM) + " '" + output + "'", status);
    EXPECT_EQ(status, 0) << result;
    EXPECT_EQ(result.rfind("solved=", 0), 0u) << result;

    from = app_.trace_size();
    x_.raise(window);
    x_.click(window, generator::quit_x, generator::buttons_y);
    ASSERT_TRUE(app_.wait_trace("notice: Do you really want to quit?", from));
    ASSERT_TRUE(answer_notice(x_, 1, 2));
    ASSERT_TRUE(app_.wait_exit(20)) << "mkprob did not end";
    EXPECT_EQ(app_.exit_status(), 0);
}

// 150 variables typed into the Number of Variables field, and Return in the Filename field
// generates; the window closed through the window manager asks before it ends.
TEST_F(MkprobSession, HundredFiftyVariablesAndReturnGenerates) {
    const std::string output = work_.file("CSPFiles/temp.csp");
    std::remove(output.c_str());
    Window window = shown_window();
    ASSERT_NE(window, 0u) << "no generator window with its fields";
    fill_field(window, generator::variables_x, generator::size_y, "150");
    set_slider(window, generator::density_x, generator::binary_slider_y, 10);
    set_slider(window, generator::tightness_x, generator::binary_slider_y, 20);
    x_.click(window, generator::include_binary_x, generator::include_y);
    x_.click(window, generator::filename_x, generator::filename_y);
    keep_screenshot(x_, "mkprob-02-150-variables.png");

    size_t from = app_.trace_size();
    x_.key("Return");
    std::string notice = app_.wait_trace_prefix("notice: ", from, 60);
    ASSERT_EQ(notice, "notice: CSP file generated successfully");
    ASSERT_TRUE(answer_notice(x_, 1, 1));

    std::vector<std::string> t = tokens_of(output);
    ASSERT_GE(t.size(), 2u) << "no file " << output;
    EXPECT_EQ(t[0], "150");
    EXPECT_EQ(t[1], "5");
    int status = -1;
    std::string result = run(std::string(VORIX_BATCH_PROGRAM) + " '" + output + "'", status);
    // vorix-batch reads it: one label for each of the 150 variables.
    const size_t labels = result.find("labels=");
    ASSERT_NE(labels, std::string::npos) << result;
    std::istringstream values(result.substr(labels + 7));
    EXPECT_EQ(std::distance(std::istream_iterator<int>(values), std::istream_iterator<int>()), 150);

    from = app_.trace_size();
    x_.close(window);
    ASSERT_TRUE(app_.wait_trace("notice: Do you really want to quit?", from));
    ASSERT_TRUE(answer_notice(x_, 1, 2));
    ASSERT_TRUE(app_.wait_exit(20)) << "mkprob did not end";
    EXPECT_EQ(app_.exit_status(), 0);
}

// 150 variables of 40 values with illegal records at 6 %: about 4e46 bytes. The window refuses
// before writing anything, as mkprob-batch does, and says so with the sizes readable.
TEST_F(MkprobSession, RefusesAFileNoDiskCanHold) {
    const std::string output = work_.file("CSPFiles/temp.csp");
    std::remove(output.c_str());
    Window window = shown_window();
    ASSERT_NE(window, 0u) << "no generator window with its fields";
    fill_field(window, generator::variables_x, generator::size_y, "150");
    fill_field(window, generator::values_x, generator::size_y, "40");
    set_slider(window, generator::illegal_density_x, generator::illegal_y, 6);
    fill_field(window, generator::illegal_tightness_x, generator::illegal_y, "1");
    x_.click(window, generator::include_illegal_x, generator::include_y);
    keep_screenshot(x_, "mkprob-03-huge-filled.png");

    size_t from = app_.trace_size();
    x_.click(window, generator::generate_x, generator::buttons_y);
    std::string notice = app_.wait_trace_prefix("notice: ", from, 30);
    EXPECT_EQ(notice.rfind("notice: The file would be about 3.", 0), 0u) << notice;
    EXPECT_NE(notice.find("e+46 bytes, | more than the free space on the file system of "
                          "CSPFiles/temp.csp ("),
              std::string::npos)
        << notice;
    EXPECT_NE(notice.find("| Nothing was written."), std::string::npos) << notice;
    keep_screenshot(x_, "mkprob-04-huge-refused.png");
    ASSERT_TRUE(answer_notice(x_, 1, 1));
    EXPECT_TRUE(app_.wait_trace("answer: OK", from));
    std::ifstream written(output);
    EXPECT_FALSE(written.good()) << "a file was written: " << output;

    from = app_.trace_size();
    x_.raise(window);
    x_.click(window, generator::quit_x, generator::buttons_y);
    ASSERT_TRUE(app_.wait_trace("notice: Do you really want to quit?", from));
    ASSERT_TRUE(answer_notice(x_, 1, 2));
    ASSERT_TRUE(app_.wait_exit(20)) << "mkprob did not end";
}

} // namespace
