// SPDX-License-Identifier: MIT
// The real vorix on a laptop's screen of 1366 x 768 (an X server of that size of its own): the
// user's manual opens inside the screen with its page buttons on it and its exit button
// working, and Ctrl + wheel over a label zooms about it, the label staying under the pointer.
#include <gtest/gtest.h>

#include "tests/e2e/support/app_process.h"
#include "tests/e2e/support/steps.h"
#include "tests/e2e/support/x_driver.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const int screen_w = 1366, screen_h = 768;

// Places inside the windows (window coordinates), as the panels lay their items out.
const int help_menu_x = 121, menu_y = 20; // the "Help" menu button
const int manual_entry = 1, help_entries = 3;
const int manual_button_side = 56, manual_panel_h = 72; // the manual's image buttons
const int filename_x = 230, filename_y = 50;            // the chooser's Filename field
const int label_area_top = 175;                         // in the canvas

bool same_blobs(const std::vector<Rect>& a, const std::vector<Rect>& b) {
    auto same = [](const Rect& p, const Rect& q) {
        return p.x == q.x && p.y == q.y && p.w == q.w && p.h == q.h;
    };
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), same);
}

// An Xvfb of the laptop's size, started for this suite; DISPLAY names it meanwhile.
class SmallScreen : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        int fds[2];
        if (pipe(fds) != 0) return;
        server = fork();
        if (server == 0) {
            dup2(fds[1], 3);
            execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", "1366x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // The server writes its display number once it is ready; a deadline on the read.
        std::string number;
        char c;
        alarm(20);
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        alarm(0);
        close(fds[0]);
        if (number.empty()) return;
        if (const char* old = std::getenv("DISPLAY")) saved_display = old;
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }
    static void TearDownTestSuite() {
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        if (!saved_display.empty()) setenv("DISPLAY", saved_display.c_str(), 1);
    }

    void SetUp() override {
        if (server <= 0) GTEST_SKIP() << "no Xvfb of 1366 x 768";
        x_ = std::make_unique<XDriver>();
        if (!x_->ok()) GTEST_SKIP() << "no X display with XTEST";
        app_ = std::make_unique<AppProcess>(VORIX_PROGRAM, work_.path());
    }
    void TearDown() override {
        if (HasFailure() && app_ && x_) report_failure(*app_, *x_);
        app_.reset();
        x_.reset();
    }

    Window main_window() {
        Window main = x_->wait_for("VORIX V1.0");
        if (main && !x_->wait_for_pixels(main, {0, 0, 400, 60}, {255, 255, 255}, 20)) return 0;
        return main;
    }

    static inline pid_t server = 0;
    static inline std::string saved_display;
    WorkDir work_;
    std::unique_ptr<XDriver> x_;
    std::unique_ptr<AppProcess> app_;
};

TEST_F(SmallScreen, ManualFitsTheScreenWithItsButtonsOnIt) {
    Window main = main_window();
    ASSERT_NE(main, 0u) << "no main window";
    const Rect main_box = x_->geometry(main);
    EXPECT_LE(main_box.y + main_box.h, screen_h) << "the main window runs off the screen";
    x_->raise(main);
    ASSERT_TRUE(choose_menu_entry(*x_, main, help_menu_x, menu_y, manual_entry, help_entries));
    Window manual = x_->wait_for("VORIX: User's Manual");
    ASSERT_NE(manual, 0u) << "no manual window";
    ASSERT_TRUE(x_->wait_for_pixels(manual, {0, 0, 400, 100}, {0, 0, 0}, 20));
    x_->raise(manual);
    const Rect box = x_->geometry(manual);
    keep_screenshot(*x_, "small-01-manual.png");
    EXPECT_GE(box.x, 0);
    EXPECT_GE(box.y, 0);
    EXPECT_LE(box.x + box.w, screen_w);
    EXPECT_LE(box.y + box.h, screen_h) << "the manual's buttons are off the screen";
    // Its third button, exit, is on the screen and closes the manual.
    const int exit_x = 8 + 2 * (manual_button_side + 12) + manual_button_side / 2;
    const int buttons_y = box.h - manual_panel_h / 2;
    ASSERT_LE(box.y + buttons_y, screen_h);
    x_->click(manual, exit_x, buttons_y);
    EXPECT_TRUE(x_->wait_until_gone(manual, 10)) << "the exit button did not close the manual";
}

TEST_F(SmallScreen, CtrlWheelKeepsTheLabelUnderThePointer) {
    Window main = main_window();
    ASSERT_NE(main, 0u) << "no main window";
    x_->raise(main);
    x_->point(main, 400, 400);
    x_->chord("Control_L", "o");
    Window open = x_->wait_for("VORIX:Open File");
    ASSERT_NE(open, 0u) << "Ctrl+O showed no chooser";
    ASSERT_TRUE(x_->wait_for_pixels(open, {60, 70, 200, 180}, {255, 255, 255}, 1000));
    x_->raise(open);
    x_->click(open, filename_x, filename_y);
    x_->type("queens8.csp");
    x_->key("Return");
    ASSERT_TRUE(app_->wait_trace_prefix("title: VORIX V1.0 - queens8.csp", 0, 20) != "")
        << "queens8.csp was not opened";
    ASSERT_TRUE(x_->wait_until_gone(open));

    Window canvas = x_->largest_child(main);
    ASSERT_NE(canvas, 0u);
    x_->raise(main);
    const Rect area = x_->geometry(canvas);
    const Rect labels{0, label_area_top, area.w, area.h - label_area_top};
    ASSERT_TRUE(x_->wait_for_pixels(canvas, labels, {255, 0, 0}, 20));
    // The label that is on nearest the middle of the label area, once two reads of the canvas
    // agree: a read in the middle of a redraw sees part of the labels, or none.
    std::vector<Rect> before, again;
    for (int tries = 0; tries < 100; ++tries) {
        before = x_->blobs(canvas, labels, {255, 0, 0});
        x_->settle(0.1);
        again = x_->blobs(canvas, labels, {255, 0, 0});
        if (!before.empty() && same_blobs(before, again)) break;
    }
    ASSERT_FALSE(before.empty()) << "no label that is on in the label area";
    ASSERT_TRUE(same_blobs(before, again)) << "the label area never stayed the same for 0.1 s";
    const int mid_x = area.w / 2, mid_y = label_area_top + labels.h / 2;
    Rect chosen = before[0];
    auto distance = [&](const Rect& r) {
        const int dx = r.x + r.w / 2 - mid_x, dy = r.y + r.h / 2 - mid_y;
        return dx * dx + dy * dy;
    };
    for (const Rect& blob : before)
        if (distance(blob) < distance(chosen)) chosen = blob;
    const int px = chosen.x + chosen.w / 2, py = chosen.y + chosen.h / 2;

    const size_t from = app_->trace_size();
    x_->click_with("Control_L", canvas, px, py, 4);
    ASSERT_NE(app_->wait_trace_prefix("footer-right: ", from, 10), "") << "no zoom";
    // The zoomed view is drawn after the footer changes, and scroll bars come with it: look
    // until a label that is on lies under the pointer, or 10 s have passed (before, one step
    // moved it 95 pixels). tests/windows checks the positions themselves.
    bool kept = false;
    for (int tries = 0; tries < 100 && !kept; ++tries) {
        x_->settle(0.1);
        Window zoomed = x_->largest_child(main);
        const Rect now = x_->geometry(zoomed);
        for (const Rect& blob : x_->blobs(zoomed, {0, 0, now.w, now.h}, {255, 0, 0})) {
            if (px >= blob.x && px < blob.x + blob.w && py >= blob.y && py < blob.y + blob.h)
                kept = true;
        }
    }
    keep_screenshot(*x_, "small-02-zoomed-about-a-label.png");
    EXPECT_TRUE(kept) << "no label under the pointer at (" << px << ", " << py << ")";
}

} // namespace
