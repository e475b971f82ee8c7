// SPDX-License-Identifier: MIT
// The real vorix on a laptop's screen of 1366 x 768 under a window manager (openbox, as on a
// desktop): the windows open beside one another, none covering another; every window takes
// the sizes the window manager gives it; a relative path on the command line means the
// working directory, and the title reads the same as when the file is chosen.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "tests/e2e/support/app_process.h"
#include "tests/e2e/support/steps.h"
#include "tests/e2e/support/x_driver.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

using namespace e2e;

namespace {

const int screen_w = 1366, screen_h = 768;
const int help_menu_x = 121, menu_y = 20; // the "Help" menu button of the main window
const int help_entries = 3;               // Help Index..., User's Manual..., About...

bool overlap(const Rect& a, const Rect& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

std::string text(const Rect& r) {
    return std::to_string(r.w) + "x" + std::to_string(r.h) + "+" + std::to_string(r.x) + "+" +
           std::to_string(r.y);
}

// Whether a window manager has said so on the root window (_NET_SUPPORTING_WM_CHECK).
bool wm_running() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    Atom type;
    int format;
    unsigned long count = 0, after;
    unsigned char* data = nullptr;
    const bool found =
        XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType,
                           &type, &format, &count, &after, &data) == Success &&
        count > 0;
    if (data) XFree(data);
    XCloseDisplay(display);
    return found;
}

// An Xvfb of the laptop's size with openbox on it, for this suite.
class WindowManager : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (std::system("command -v openbox >/dev/null 2>&1") != 0) return;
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
        manager = fork();
        if (manager == 0) {
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // openbox is ready once it has put its check window on the root.
        wait_until(wm_running, 20);
    }
    static void TearDownTestSuite() {
        for (pid_t* child : {&manager, &server})
            if (*child > 0) {
                kill(*child, SIGTERM);
                waitpid(*child, nullptr, 0);
                *child = 0;
            }
        if (!saved_display.empty()) setenv("DISPLAY", saved_display.c_str(), 1);
    }

    void SetUp() override {
        if (server <= 0 || manager <= 0) GTEST_SKIP() << "no Xvfb of 1366 x 768 with openbox";
        x_ = std::make_unique<XDriver>();
        if (!x_->ok()) GTEST_SKIP() << "no X display with XTEST";
    }
    void TearDown() override {
        if (HasFailure() && app_ && x_) report_failure(*app_, *x_);
        app_.reset();
        x_.reset();
    }

    void start(const std::vector<std::string>& arguments = {}) {
        app_ = std::make_unique<AppProcess>(VORIX_PROGRAM, work_.path(), arguments);
    }

    // Asks the window manager for a larger size and checks the window took it.
    void expect_resizes(Window window, const std::string& title, int dw, int dh) {
        ASSERT_NE(window, 0u) << title << " not shown";
        EXPECT_FALSE(x_->size_fixed(window)) << title << " tells the window manager min = max";
        const Rect before = x_->geometry(window);
        x_->resize(window, before.w + dw, before.h + dh);
        const Rect after = x_->geometry(window);
        EXPECT_EQ(after.w, before.w + dw) << title << " " << text(before) << " -> " << text(after);
        EXPECT_EQ(after.h, before.h + dh) << title << " " << text(before) << " -> " << text(after);
    }

    static inline pid_t server = 0, manager = 0;
    static inline std::string saved_display;
    WorkDir work_;
    std::unique_ptr<XDriver> x_;
    std::unique_ptr<AppProcess> app_;
};

TEST_F(WindowManager, WindowsOpenBesideOneAnotherNoneCovered) {
    start();
    // The suite's first program: the server's and openbox's first clients take longest.
    Window main = x_->wait_for("VORIX V1.0", 60);
    Window bar = x_->wait_for("VORIX:Control Bar");
    Window progress = x_->wait_for("VORIX:Progress Window");
    ASSERT_NE(main, 0u);
    ASSERT_NE(bar, 0u);
    ASSERT_NE(progress, 0u);
    ASSERT_TRUE(x_->wait_for_pixels(progress, {0, 0, 200, 40}, {0, 0, 0}, 20));
    x_->settle(0.5);
    keep_screenshot(*x_, "wm-01-start-1366x768.png");
    const Rect boxes[3] = {x_->geometry(main), x_->geometry(bar), x_->geometry(progress)};
    const char* names[3] = {"main window", "control bar", "progress window"};
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(boxes[i].x, 0) << names[i] << " " << text(boxes[i]);
        EXPECT_LE(boxes[i].x + boxes[i].w, screen_w) << names[i] << " " << text(boxes[i]);
        EXPECT_LE(boxes[i].y + boxes[i].h, screen_h) << names[i] << " " << text(boxes[i]);
        for (int j = i + 1; j < 3; ++j)
            EXPECT_FALSE(overlap(boxes[i], boxes[j]))
                << names[i] << " " << text(boxes[i]) << " covers " << names[j] << " "
                << text(boxes[j]);
    }
}

TEST_F(WindowManager, EveryWindowTakesTheSizeTheWindowManagerGives) {
    start();
    Window main = x_->wait_for("VORIX V1.0");
    ASSERT_NE(main, 0u);
    ASSERT_TRUE(x_->wait_for_pixels(main, {0, 0, 400, 60}, {255, 255, 255}, 20));
    // The main window at 1366 x 768 too: smaller, as a user makes room beside it.
    expect_resizes(main, "VORIX V1.0", -100, -100);
    expect_resizes(x_->wait_for("VORIX:Control Bar"), "VORIX:Control Bar", 120, 60);
    expect_resizes(x_->wait_for("VORIX:Progress Window"), "VORIX:Progress Window", 200, 100);

    x_->raise(main);
    x_->point(main, 300, 300);
    x_->chord("Control_L", "o");
    Window chooser = x_->wait_for("VORIX:Open File");
    expect_resizes(chooser, "VORIX:Open File", 150, 150);
    keep_screenshot(*x_, "wm-02-chooser-resized.png");
    x_->key("Escape");
    x_->wait_until_gone(chooser, 10);

    const char* titles[help_entries] = {"VORIX:Help Index", "VORIX: User's Manual", "VORIX:About"};
    for (int entry = 0; entry < help_entries; ++entry) {
        x_->raise(main);
        ASSERT_TRUE(choose_menu_entry(*x_, main, help_menu_x, menu_y, entry, help_entries));
        Window window = x_->wait_for(titles[entry]);
        // The manual is as high as the screen allows: it is made narrower and lower.
        const int dw = entry == 1 ? -300 : 120, dh = entry == 1 ? -200 : 100;
        expect_resizes(window, titles[entry], dw, dh);
        keep_screenshot(*x_, std::string("wm-0") + std::to_string(3 + entry) + "-resized.png");
        x_->close(window);
        x_->wait_until_gone(window, 10);
    }
}

TEST_F(WindowManager, RelativeCommandLinePathMeansTheWorkingDirectory) {
    start({"CSPFiles/queens8.csp"});
    const std::string expected =
        "title: VORIX V1.0 - queens8.csp, dir: " + work_.path() + "/CSPFiles";
    EXPECT_TRUE(app_->wait_trace(expected, 0, 20)) << "expected \"" << expected << "\"";
    for (const std::string& line : app_->trace())
        EXPECT_EQ(line.find("notice:"), std::string::npos) << line;
}

} // namespace
