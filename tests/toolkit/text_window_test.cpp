/*
 * Checks the window that shows a text file: how many rows are in view, how scrolling moves the top
 * line, and what appears when the file cannot be read. A fixture builds a frame fitted around a
 * text window of 10 rows and 40 columns. The row tests load a file first and then show the frame,
 * since row counts depend on the real layout.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"
#include "toolkit/display.h"
#include "toolkit/frame.h"
#include "toolkit/text_window.h"

#include <FL/Fl_Text_Buffer.H>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

class Manual : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tk::display_available()) GTEST_SKIP() << "DISPLAY is not set";
        frame = new tk::Frame(nullptr, "manual", 100, 100);
        text = new tk::TextWindow(*frame, 10, 40, FL_TIMES, 14);
        frame->fit();
    }
    void TearDown() override { delete frame; }

    // The buffer hands out a malloc'ed copy that the caller owns, so it is freed with free once
    // its characters are in the string.
    std::string shown_text() const {
        char* copy = text->buffer()->text();
        std::string result = copy;
        std::free(copy);
        return result;
    }

    tk::Frame* frame = nullptr;
    tk::TextWindow* text = nullptr;
};

TEST_F(Manual, ShowsTheAskedRowsAndScrollsByLines) {
    ASSERT_TRUE(text->load(std::string(TEST_FIXTURES) + "/hundred_lines.txt"));
    ASSERT_TRUE(tk::testing::show_and_wait(frame));
    EXPECT_EQ(text->screen_line_count(), 10);
    EXPECT_EQ(text->top_line(), 1);
    text->scroll_lines(text->screen_line_count());
    EXPECT_EQ(text->top_line(), 11);
    text->scroll_lines(-text->screen_line_count());
    EXPECT_EQ(text->top_line(), 1);
    text->scroll_lines(-5); // not before the first line
    EXPECT_EQ(text->top_line(), 1);
}

TEST_F(Manual, PageFollowsTheWindowHeight) {
    ASSERT_TRUE(text->load(std::string(TEST_FIXTURES) + "/hundred_lines.txt"));
    ASSERT_TRUE(tk::testing::show_and_wait(frame));
    int lines = text->screen_line_count();
    frame->set_size(frame->w(), frame->h() * 2);
    tk::testing::pump(0.1);
    EXPECT_GT(text->screen_line_count(), lines);
}

// The asked rows are whole, with long lines (wrapped at the window's edge) or short ones, and
// a page is the whole rows: nothing is cut in half or skipped.
TEST_F(Manual, TheAskedRowsAreWholeWithOrWithoutTheScrollBar) {
    for (size_t width : {10u, 400u}) {
        const std::string path = "/tmp/text_window_rows_" + std::to_string(width) + ".txt";
        {
            // The inner block closes the stream, so the text is fully written before load() opens
            // the file.
            std::ofstream out(path);
            for (int line = 1; line <= 60; ++line)
                out << line << ' ' << std::string(width, 'w') << '\n';
        }
        ASSERT_TRUE(text->load(path));
        // The file is removed before any check that could end the test early and leave it behind.
        std::remove(path.c_str());
        ASSERT_TRUE(tk::testing::show_and_wait(frame));
        tk::testing::pump(0.05);
        EXPECT_EQ(text->whole_line_count(), 10) << width;
        text->scroll_lines(text->whole_line_count());
        EXPECT_EQ(text->top_line(), 11) << width;
    }
}

TEST_F(Manual, UnreadableFileLeavesAMessage) {
    EXPECT_FALSE(text->load("no-such-manual.doc"));
    EXPECT_NE(shown_text().find("Cannot read the file \"no-such-manual.doc\""), std::string::npos);
}

} // namespace
