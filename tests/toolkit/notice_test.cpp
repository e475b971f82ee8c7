/*
 * Runs notices in two ways: through a responder function that answers in place of a window, and
 * through real modal windows answered by timers or keys. A prompt does not return until it has an
 * answer, so whatever will answer it must be armed before the call. The responder is global state,
 * and each test that installs one removes it at the end so that later tests get real windows.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"
#include "toolkit/display.h"
#include "toolkit/fonts.h"
#include "toolkit/notice.h"

#include <FL/Fl.H>

#include <X11/keysym.h>

#include <string>
#include <vector>

namespace {

using Lines = std::vector<std::string>;

TEST(Notice, ResponderAnswersWithoutAWindowAndTheLinesAreRecorded) {
    std::vector<Lines> seen;
    tk::set_notice_responder([&](const tk::Notice& notice) {
        seen.push_back(notice.lines);
        // The first notice leaves second_button unset and gets 1; the second has "No" and gets 2.
        return notice.second_button == "No" ? 2 : 1;
    });
    tk::Notice solved;
    solved.lines = {"VORIX", "Problem Solved"};
    EXPECT_EQ(tk::notice_prompt(solved), 1);
    EXPECT_EQ(tk::last_notice_lines(), (Lines{"VORIX", "Problem Solved"}));

    tk::Notice quit;
    quit.lines = {"Do you really want to quit?"};
    quit.first_button = "Yes";
    quit.second_button = "No";
    EXPECT_EQ(tk::notice_prompt(quit), 2);
    EXPECT_EQ(tk::last_notice_lines(), (Lines{"Do you really want to quit?"}));
    EXPECT_EQ(seen.size(), 2u);
    // The lambda holds a reference to the local vector, so it must not stay installed after this
    // test.
    tk::set_notice_responder({});
}

TEST(Notice, AnAnswerForAMissingSecondButtonCountsAsTheFirst) {
    // Answers 2 although the notice has one button; the prompt has to bring that down to 1, so
    // callers never see an answer for a button that was not there.
    tk::set_notice_responder([](const tk::Notice&) { return 2; });
    tk::Notice one;
    one.lines = {"could not open x"};
    EXPECT_EQ(tk::notice_prompt(one), 1);
    tk::set_notice_responder({});
}

// Presses a button of the notice on top once the loop runs.
struct Press {
    std::string label;
    bool done = false;
};

void press_on_modal(void* data) {
    Press* press = static_cast<Press*>(data);
    Fl_Window* top = Fl::modal();
    // FLTK timeouts fire once, so this rearms itself every 0.02 seconds until a modal window is
    // up. After that it presses once and does not try again.
    if (!top) return Fl::repeat_timeout(0.02, press_on_modal, data);
    press->done = tk::testing::press_button(top, press->label);
}

TEST(Notice, WindowReturnsOneForTheFirstButtonAndTwoForTheSecond) {
    TK_SKIP_WITHOUT_DISPLAY();
    tk::Notice notice;
    notice.lines = {"Do you really want to quit?"};
    notice.first_button = "Yes";
    notice.second_button = "No";
    notice.x_font = tk::font_or_fallback(tk::FontFamily::helvetica, tk::FontStyle::bold, 14);
    Press no{"No"};
    // The timer runs inside the prompt's event loop and writes to the Press, which must therefore
    // live until the prompt returns.
    Fl::add_timeout(0.05, press_on_modal, &no);
    EXPECT_EQ(tk::notice_prompt(notice), 2);
    Press yes{"Yes"};
    Fl::add_timeout(0.05, press_on_modal, &yes);
    EXPECT_EQ(tk::notice_prompt(notice), 1);
    EXPECT_TRUE(no.done && yes.done);
    EXPECT_EQ(Fl::modal(), nullptr);
}

// A timer tick raises a second notice while the first is up: both are answered, inner first.
struct Nested {
    std::vector<std::string> order;
    Press inner_ok{"OK"};
    Press outer_yes{"Yes"};
};

// Runs from a timer while the outer prompt is waiting, so the inner prompt runs its own loop
// inside the outer one and must finish first.
void raise_inner_notice(void* data) {
    Nested* nested = static_cast<Nested*>(data);
    tk::Notice inner;
    inner.lines = {"VORIX", "Problem Solved"};
    Fl::add_timeout(0.05, press_on_modal, &nested->inner_ok);
    int answer = tk::notice_prompt(inner);
    nested->order.push_back("inner " + std::to_string(answer));
    // Armed only once the inner notice has been answered. Any earlier, the press would find the
    // inner window on top, look for "Yes" there and not try again for the outer one.
    Fl::add_timeout(0.05, press_on_modal, &nested->outer_yes);
}

TEST(Notice, ANoticeRaisedWhileAnotherIsUpIsNotLost) {
    TK_SKIP_WITHOUT_DISPLAY();
    Nested nested;
    tk::Notice outer;
    outer.lines = {"Do you really want to quit?"};
    outer.first_button = "Yes";
    outer.second_button = "No";
    Fl::add_timeout(0.05, raise_inner_notice, &nested);
    int answer = tk::notice_prompt(outer);
    nested.order.push_back("outer " + std::to_string(answer));
    EXPECT_EQ(nested.order, (std::vector<std::string>{"inner 1", "outer 1"}));
    // The lines are recorded when a notice is raised, not when it is answered, so the inner notice
    // is the last although the outer one returned later.
    EXPECT_EQ(tk::last_notice_lines(), (Lines{"VORIX", "Problem Solved"}));
}

// Keys typed into the notice window: Return presses the default button, and so does Space (the
// keyboard starts there); Escape gives the last answer (the only button, or the one that
// cancels), whichever button is the default.
struct KeyAnswer {
    // Buttons are counted from 1, as answers are: {2, 1, XK_Escape, 2} means that Escape picks the
    // second button though the first is the default.
    int buttons, default_button;
    unsigned long keysym;
    int answer;
};

TEST(Notice, ReturnPressesTheDefaultAndEscapeCancels) {
    TK_SKIP_WITHOUT_DISPLAY();
    KeyAnswer cases[] = {
        {1, 1, XK_Return, 1}, {1, 1, XK_Escape, 1}, {2, 1, XK_Return, 1}, {2, 1, XK_Escape, 2},
        {2, 2, XK_Return, 2}, {2, 2, XK_Escape, 2}, {2, 1, XK_space, 1},  {2, 2, XK_space, 2},
    };
    for (KeyAnswer& c : cases) {
        tk::Notice notice;
        notice.lines = {"File x exists. Replace it?"};
        notice.first_button = c.buttons == 2 ? "Replace" : "OK";
        // An unset second_button is what makes a notice with one button.
        if (c.buttons == 2) notice.second_button = "Cancel";
        notice.default_button = c.default_button;
        // Must exist before the prompt, which blocks until the key has been handled.
        tk::testing::KeyForModal key(c.keysym, c.buttons == 2 ? "Cancel" : "OK");
        EXPECT_EQ(tk::notice_prompt(notice), c.answer)
            << c.buttons << " buttons, default " << c.default_button << ", key " << c.keysym;
        EXPECT_EQ(Fl::modal(), nullptr);
    }
}

} // namespace
