/*
 * Exercises a top-level frame: its title, footers, closing, busy mark, icon, fitting to its
 * contents and spot help. Tests of text and layout work on a frame that is never shown, while
 * those that send keys or read window manager hints show it first. Close requests are handed to
 * FLTK directly, and help keys are sent with the pointer over an item.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"
#include "toolkit/button.h"
#include "toolkit/canvas.h"
#include "toolkit/display.h"
#include "toolkit/frame.h"
#include "toolkit/help.h"
#include "toolkit/message.h"
#include "toolkit/panel.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

TEST(Frame, TitleIsCopied) {
    TK_SKIP_WITHOUT_DISPLAY();
    std::string title = "VORIX V1.0";
    tk::Frame frame(nullptr, title);
    // Changes the caller's string to "XORIX V1.0" after construction; a frame that kept a pointer
    // into it would now show the X.
    title[0] = 'X';
    EXPECT_EQ(frame.title(), "VORIX V1.0");
    frame.set_title("VORIX V1.0 - x.csp, dir: /tmp");
    EXPECT_EQ(frame.title(), "VORIX V1.0 - x.csp, dir: /tmp");
}

TEST(Frame, FootersAreSetAndReadBack) {
    TK_SKIP_WITHOUT_DISPLAY();
    tk::Frame frame(nullptr, "footer", 300, 200);
    frame.show_footer(true);
    EXPECT_EQ(frame.footer_left(), "");
    frame.set_footer_left("Constraint 3: weight -2");
    frame.set_footer_right("right text");
    EXPECT_EQ(frame.footer_left(), "Constraint 3: weight -2");
    EXPECT_EQ(frame.footer_right(), "right text");
    frame.set_footer_left("");
    EXPECT_EQ(frame.footer_left(), "");
}

TEST(Frame, EscapeDoesNotCloseAFrameButTheCloseButtonRunsItsAction) {
    TK_SKIP_WITHOUT_DISPLAY();
    tk::Frame frame(nullptr, "escape", 200, 100);
    int close_requests = 0;
    frame.on_close([&] { close_requests++; });
    ASSERT_TRUE(tk::testing::show_and_wait(&frame));
    // FLTK by default answers an unused Escape by running the window's callback, as if it had been
    // closed. The frame has to stop that, so neither the action runs nor the window hides.
    tk::testing::dispatch_key(&frame, FL_Escape, "\033");
    tk::testing::pump(0.05);
    EXPECT_TRUE(frame.shown());
    EXPECT_EQ(close_requests, 0);
    // FL_CLOSE is what FLTK delivers for the window manager's close button. A registered action
    // replaces the hiding, so the frame stays up unless the action hides it.
    Fl::handle(FL_CLOSE, &frame);
    EXPECT_EQ(close_requests, 1);
    EXPECT_TRUE(frame.shown());
}

TEST(Frame, CloseButtonHidesAFrameWithoutAnAction) {
    TK_SKIP_WITHOUT_DISPLAY();
    tk::Frame frame(nullptr, "close", 200, 100);
    ASSERT_TRUE(tk::testing::show_and_wait(&frame));
    Fl::handle(FL_CLOSE, &frame);
    EXPECT_FALSE(frame.shown());
}

TEST(Frame, BusyMarkIsSetAndCleared) {
    TK_SKIP_WITHOUT_DISPLAY();
    tk::Frame frame(nullptr, "busy", 200, 100);
    ASSERT_TRUE(tk::testing::show_and_wait(&frame));
    frame.set_busy(true);
    EXPECT_TRUE(frame.busy());
    frame.set_busy(false);
    EXPECT_FALSE(frame.busy());
}

TEST(Frame, IconReachesTheWindowManagerHints) {
    TK_SKIP_WITHOUT_DISPLAY();
    // One bit per pixel: 64 * 64 / 8 = 512 bytes, with those not listed set to zero.
    static const unsigned char icon_bits[64 * 64 / 8] = {0xff, 0x81, 0x81, 0xff};
    tk::Frame frame(nullptr, "icon", 200, 100);
    frame.set_icon(icon_bits);
    ASSERT_TRUE(tk::testing::show_and_wait(&frame));
    XWMHints* hints = XGetWMHints(fl_display, fl_xid(&frame));
    ASSERT_NE(hints, nullptr);
    // The flag tells whether icon_pixmap is valid, so it belongs before any use of that field.
    EXPECT_TRUE(hints->flags & IconPixmapHint);
    Window root;
    int x, y;
    // Width, height and depth start at zero so that a failed geometry call cannot pass the checks.
    // The other variables exist only because XGetGeometry requires somewhere to write.
    unsigned int w = 0, h = 0, border, depth = 0;
    XGetGeometry(fl_display, hints->icon_pixmap, &root, &x, &y, &w, &h, &border, &depth);
    EXPECT_EQ(w, 64u);
    EXPECT_EQ(h, 64u);
    EXPECT_EQ(depth, 1u);
    // XGetWMHints allocates the structure and leaves the caller to free it.
    XFree(hints);
}

TEST(Frame, FitsToThePanelAndPlacesItemsInRows) {
    TK_SKIP_WITHOUT_DISPLAY();
    tk::Frame frame(nullptr, "fit", 600, 400);
    tk::Panel* panel = new tk::Panel(frame);
    tk::Button* first = new tk::Button(*panel, "First");
    tk::Button* second = new tk::Button(*panel, "Second");
    panel->new_row();
    tk::Message* third = new tk::Message(*panel, "Third row");
    EXPECT_EQ(first->panel_y(), second->panel_y());
    // The -1 allows items to touch but not overlap: with a first item at 10 and 50 wide, the last
    // pixel is 59 and the second may start at 60.
    EXPECT_GT(second->panel_x(), first->panel_x() + first->w() - 1);
    EXPECT_GT(third->panel_y(), first->panel_y() + first->h() - 1);
    EXPECT_EQ(third->panel_x(), first->panel_x());

    // The panel is fitted before the frame, whose size is then compared with the panel's content.
    panel->fit();
    frame.fit();
    EXPECT_EQ(frame.w(), panel->content_width());
    EXPECT_EQ(frame.h(), panel->content_height());
    EXPECT_EQ(panel->h(), third->panel_y() + third->h() + tk::panel_margin);

    second->move_to(frame.w() / 2, first->panel_y());
    EXPECT_EQ(second->panel_x(), frame.w() / 2);
    // panel_x() counts from the panel and x() from the window; they agree only because this panel
    // starts at the window's left edge.
    EXPECT_EQ(second->x(), frame.w() / 2); // the panel is the frame's first part
}

TEST(Frame, FitsToACanvasBelowAPanelWithTheFooter) {
    TK_SKIP_WITHOUT_DISPLAY();
    tk::Frame frame(nullptr, "fit canvas", 500, 500);
    tk::Panel* panel = new tk::Panel(frame);
    new tk::Button(*panel, "OK");
    panel->fit_height();
    new tk::Canvas(frame);
    frame.show_footer(true);
    EXPECT_EQ(panel->w(), 500); // a panel spans its frame
    // With a canvas in it, the frame keeps its 500 by 500 instead of taking the panel's content
    // size, and the footer does not change that.
    frame.fit();
    EXPECT_EQ(frame.w(), 500);
    EXPECT_EQ(frame.h(), 500);
}

TEST(Frame, HelpKeyOverAnItemShowsItsSpotHelp) {
    TK_SKIP_WITHOUT_DISPLAY();
    std::string path = std::string(TEST_FIXTURES) + "/help";
    setenv("HELPPATH", path.c_str(), 1);
    tk::Frame frame(nullptr, "help", 300, 100);
    tk::Panel* panel = new tk::Panel(frame);
    tk::Button* run = new tk::Button(*panel, "Run");
    run->set_help("vorix:Run Button");
    tk::Button* quit = new tk::Button(*panel, "Quit");
    quit->set_help("vorix:Quit");
    ASSERT_TRUE(tk::testing::show_and_wait(&frame));

    tk::testing::raise(&frame);
    // Three pixels inside the item puts the pointer over it, which is how the help key finds the
    // item.
    tk::testing::xtest_key(&frame, run->x() + 3, run->y() + 3, XK_F1);
    EXPECT_EQ(tk::help_shown_text(), tk::help_lookup("vorix:Run Button"));
    // Lookup returns an empty string for an unknown key, so the comparison above could otherwise
    // pass with two empty texts.
    EXPECT_NE(tk::help_shown_text(), "");

    tk::testing::xtest_key(&frame, quit->x() + 3, quit->y() + 3, XK_F1);
    // This key has no entry in the fixtures, so the message naming the key is shown instead of
    // nothing.
    EXPECT_EQ(tk::help_shown_text(), tk::help_missing_text("vorix:Quit"));
}

} // namespace
