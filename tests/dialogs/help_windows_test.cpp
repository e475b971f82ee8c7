// The help index, the spot-help texts behind every key, the explanation window, the manual
// and the about window.
#include <gtest/gtest.h>

#include "tests/dialogs/dialogs_fixture.h"
#include "tests/toolkit/support/gui_testing.h"
#include "windows/application.h"
#include "windows/help_windows.h"
#include "toolkit/toolkit.h"

#include <FL/Fl_Browser_.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/Fl.H>

#include <X11/keysym.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Exercises the help index, the help texts, the explanation window, the manual and the about
// window of one running application. The tests call the windows' own methods, send clicks and keys
// through the X server, and pump the event loop until the effect can be read back. The application
// object outlives each test and there is no TearDown, so a window's size, scroll position and text
// carry over to later tests unless a test resets them.
VorixApp* app = nullptr; // the application of these tests

class HelpWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        TK_SKIP_WITHOUT_DISPLAY();
        // Besides making the application, this call changes the working directory to the data
        // directory, on which the relative path "manual.doc" below depends.
        app = dialog_app();
        ASSERT_NE(app, nullptr);
    }
};

// Help index -----------------------------------------------------------------------------

TEST_F(HelpWindows, IndexListsTheTopicsFromAtleastToSideways) {
    ASSERT_EQ(app->help_index->index_list->count(), 27);
    EXPECT_EQ(app->help_index->index_list->text(0), "Atleast Constraint");
    EXPECT_EQ(app->help_index->index_list->text(1), "Atmost Constraint");
    EXPECT_EQ(app->help_index->index_list->text(26), "Sideways Model");
    // The null after the 27th topic is the end mark that the loop in EveryHelpKeyHasAText stops
    // at.
    EXPECT_EQ(topics[27], nullptr);
}

TEST_F(HelpWindows, ChoosingATopicShowsItsHelp) {
    ASSERT_TRUE(tk::testing::show_and_wait(app->help_index->indexframe));
    // Stays -1 when the topic is missing, and the ASSERT then stops the test before a click on a
    // row that does not exist.
    int row = -1;
    for (int i = 0; i < app->help_index->index_list->count(); ++i)
        if (app->help_index->index_list->text(i) == "Run Button") row = i;
    ASSERT_EQ(row, 23);
    app->help_index->index_list->browser()->topline(row + 1);
    tk::testing::pump(0.05);
    tk::testing::click_list_row(*app->help_index->index_list, row);
    EXPECT_EQ(app->help_index->index_list->selected(), row);
    const std::string expected = tk::help_lookup("vorix:Run Button");
    // An empty lookup result would match an empty help window and hide a missing text.
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(tk::help_shown_text(), expected);
    app->help_index->exit_index();
    EXPECT_FALSE(app->help_index->indexframe->shown());
}

// Every key that an item or a topic of vorix carries finds its text in data/vorix.info.
TEST_F(HelpWindows, EveryHelpKeyHasAText) {
    std::vector<std::string> keys = {
        "vorix:Run Button",
        "vorix:Step Button",
        "vorix:Pause Button",
        "vorix:Restart Button",
        "vorix:Speed Slider",
        "vorix:File Menu",
        "vorix:Help Menu",
        "vorix:Models",
        "vorix:Show Options",
        "vorix:Record",
        "vorix:Cycle",
        "vorix:Energy",
        "vorix:Weight Changes",
        "vorix:Constraints Violated",
        "vorix:Directory",
        "vorix:Filename",
        "vorix:OK",
        "vorix:Cancel",
    };
    for (int i = 0; topics[i] != nullptr; ++i)
        keys.push_back(std::string("vorix:") + topics[i]);
    // The 18 fixed keys plus the topics make 45 entries. A vector keeps repeats, so a topic that
    // equals a fixed key does not disturb the count.
    ASSERT_EQ(keys.size(), 18u + 27u);
    for (const std::string& key : keys)
        EXPECT_FALSE(tk::help_lookup(key).empty()) << key;
}

// Explanation window ---------------------------------------------------------------------

std::string repeat_words(const std::string& word, int times) {
    std::string text;
    // The space goes before each word but the first, so three times "word" gives "word word word"
    // with no blank at the end; 0 times gives an empty text.
    for (int i = 0; i < times; ++i)
        text += (i ? " " : "") + word;
    return text;
}

// Takes the text by value because show_expl_message is handed a writable pointer; the caller's
// string stays out of reach. The short pump lets pending window events run before the sizes are
// read.
void explain(std::string text) {
    app->explanation_window->show_expl_message(text.data());
    tk::testing::pump(0.05);
}

TEST_F(HelpWindows, SecondExplanationReplacesTheFirstAndRefitsTheWindow) {
    explain(repeat_words("Constraint node 12 forbids label (3, 4) with label (5, 1).", 6));
    ASSERT_TRUE(app->explanation_window->explframe->shown());
    // The sizes are saved as numbers because the second explanation refits this same frame.
    const int long_width = app->explanation_window->explframe->w();
    const int long_height = app->explanation_window->explframe->h();

    explain("Short.");
    EXPECT_EQ(app->explanation_window->expl_message->text(), "Short.");
    EXPECT_LT(app->explanation_window->explframe->w(), long_width);
    EXPECT_LT(app->explanation_window->explframe->h(), long_height);
    EXPECT_EQ(app->explanation_window->explpanel->w(), app->explanation_window->explframe->w());
    // The button's left edge, not its middle, lies at half the panel width, hence the separate
    // check that its right edge stays inside the panel.
    EXPECT_EQ(app->explanation_window->ok_button->panel_x(),
              app->explanation_window->explpanel->w() / 2);
    EXPECT_EQ(app->explanation_window->ok_button->panel_y(), 25);
    EXPECT_LE(app->explanation_window->ok_button->panel_x() +
                  app->explanation_window->ok_button->w(),
              app->explanation_window->explpanel->w());

    explain(repeat_words("word", 40));
    EXPECT_EQ(app->explanation_window->ok_button->panel_x(),
              app->explanation_window->explpanel->w() / 2);
    // Sixteen words take 16 * 4 + 15 = 79 characters; a 17th would need 84 and pass the limit of
    // 80. Forty words therefore break into 16, 16 and 8.
    EXPECT_EQ(app->explanation_window->expl_message->text(), repeat_words("word", 16) + "\n" +
                                                                 repeat_words("word", 16) + "\n" +
                                                                 repeat_words("word", 8));

    app->explanation_window->okcallback();
    EXPECT_FALSE(app->explanation_window->explframe->shown());
}

// Any length is shown: broken into lines of at most 80 characters, the OK button below them.
TEST_F(HelpWindows, LongExplanationIsBrokenIntoLines) {
    // Three cases in one text: ordinary words to wrap, a run of 200 letters with no blank to break
    // at, and an '@', which FLTK labels treat as the start of a symbol.
    std::string text = repeat_words("abcdefghi", 400) + " " + std::string(200, 'x') + " 5@6";
    explain(text);
    std::istringstream lines(app->explanation_window->expl_message->text());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 80u);
        ++count;
    }
    // Eight words of nine letters fill 79 characters, so the 400 words alone need 50 lines.
    EXPECT_GT(count, 40);
    EXPECT_NE(app->explanation_window->expl_message->text().find("5@@6"),
              std::string::npos); // a literal '@' for FLTK
    EXPECT_GE(app->explanation_window->ok_button->panel_y(),
              app->explanation_window->expl_message->panel_y() +
                  app->explanation_window->expl_message->h());
    EXPECT_EQ(app->explanation_window->ok_button->panel_x(),
              app->explanation_window->explpanel->w() / 2);
    // An empty text after the long one must bring the button back to its height for a single line.
    explain("");
    EXPECT_EQ(app->explanation_window->expl_message->text(), "");
    EXPECT_EQ(app->explanation_window->ok_button->panel_y(), 25);
    app->explanation_window->okcallback();
}

// User's manual --------------------------------------------------------------------------

TEST_F(HelpWindows, ManualShowsManualDoc) {
    std::ifstream file("manual.doc");
    std::string first_line;
    ASSERT_TRUE(std::getline(file, first_line));
    // Fl_Text_Buffer::text() returns a copy made with malloc that the caller must free, so it is
    // moved into a string first.
    char* text = app->manual_window->helpsw->buffer()->text();
    const std::string shown = text;
    std::free(text);
    EXPECT_EQ(shown.substr(0, first_line.size()), first_line);
}

// The manual is laid out in pages of 40 lines, the contents counting them: paging stops at
// every page start, up to the last chapter, and back again, also in a window too short for a
// page (which shows each page in parts).
TEST_F(HelpWindows, ManualPagesStopAtEveryPageStart) {
    ASSERT_TRUE(tk::testing::show_and_wait(app->manual_window->manualframe));
    const int lines = app->manual_window->helpsw->whole_line_count();
    // The expected tops below rest on this: with 40 whole lines visible, one step of paging is
    // exactly one page.
    ASSERT_EQ(lines, 40);
    auto top_text = [] {
        const int top = app->manual_window->helpsw->top_line();
        Fl_Text_Buffer* text = app->manual_window->helpsw->buffer();
        // top_line() counts from 1, so a top of 1201 means skipping 1200 lines from position 0 to
        // reach the start of that line. line_text() also returns memory to be freed.
        char* line = text->line_text(text->skip_lines(0, top - 1));
        const std::string shown = line;
        std::free(line);
        return shown;
    };
    // An earlier test may have left the manual scrolled, so paging starts from a known line.
    app->manual_window->helpsw->scroll_to_line(1);
    app->manual_window->manual_next_page();
    EXPECT_EQ(app->manual_window->helpsw->top_line(), 41);
    // Page 31 (line 1201) holds the last chapter, "14. MiniZinc models", shorter than a page.
    for (int page = 2; page < 31; ++page)
        app->manual_window->manual_next_page();
    EXPECT_EQ(app->manual_window->helpsw->top_line(), 1201);
    EXPECT_EQ(top_text(), "14. MiniZinc models");
    app->manual_window->manual_next_page(); // nothing after the last page
    EXPECT_EQ(app->manual_window->helpsw->top_line(), 1201);
    app->manual_window->manual_prev_page();
    EXPECT_EQ(app->manual_window->helpsw->top_line(), 1161);
    EXPECT_EQ(top_text(), "13. Keys");

    app->manual_window->manualframe->set_size(app->manual_window->manualframe->w(),
                                              app->manual_window->manualframe->h() / 2);
    tk::testing::pump(0.1);
    const int fewer = app->manual_window->helpsw->whole_line_count();
    ASSERT_LT(fewer, 40);
    // The number of visible lines is a divisor further down, so zero must stop the test here.
    ASSERT_GT(fewer, 0);
    app->manual_window->helpsw->scroll_to_line(41);
    app->manual_window->manual_next_page();
    EXPECT_EQ(app->manual_window->helpsw->top_line(), 41 + fewer);
    app->manual_window->manual_prev_page();
    EXPECT_EQ(app->manual_window->helpsw->top_line(), 41);
    app->manual_window->manual_prev_page(); // the last part of page 1
    EXPECT_EQ(app->manual_window->helpsw->top_line(), 1 + 39 / fewer * fewer);
    // A page has at most 40 parts, so 40 steps reach the first line whatever height the window
    // got.
    for (int part = 0; part < 40; ++part)
        app->manual_window->manual_prev_page();
    EXPECT_EQ(app->manual_window->helpsw->top_line(), 1); // never before the first line

    app->manual_window->exit_manual();
    EXPECT_FALSE(app->manual_window->manualframe->shown());
    // Undoes the halved height and the scrolling, since later tests use the same window.
    app->manual_window->manualframe->fit();
    app->manual_window->helpsw->scroll_to_line(1);
}

// Return closes the help and the explanation, Escape those and the manual, index and chooser;
// each window takes the keyboard when it opens.
TEST_F(HelpWindows, ReturnAndEscapeCloseTheDialogs) {
    tk::help_show("vorix:Run Button");
    Fl_Window* help = tk::help_window_frame();
    ASSERT_TRUE(tk::testing::wait_for_expose(help));
    // The frame must be exposed and on top before the key is sent, because the event travels
    // through the X server as a real key press does.
    tk::testing::raise(help);
    tk::testing::xtest_key(help, 20, 20, XK_Return);
    // The key arrives asynchronously, so the test pumps events until the window is hidden, or
    // gives up when the time limit passes.
    EXPECT_TRUE(tk::testing::pump_until([help] { return !help->shown(); }, 5))
        << "Return did not close the help";

    explain("The compound label (<0,2><3,1>) is illegal.");
    ASSERT_TRUE(tk::testing::wait_for_expose(app->explanation_window->explframe));
    tk::testing::raise(app->explanation_window->explframe);
    tk::testing::xtest_key(app->explanation_window->explframe, 10, 10, XK_Return);
    EXPECT_TRUE(
        tk::testing::pump_until([] { return !app->explanation_window->explframe->shown(); }, 5))
        << "Return did not close the explanation";

    // These three are tested with Escape only; app->chooser belongs to the application and is
    // opened here without any file task.
    for (tk::Frame* dialog :
         {app->manual_window->manualframe, app->help_index->indexframe, app->chooser->fileframe}) {
        ASSERT_TRUE(tk::testing::show_and_wait(dialog));
        tk::testing::raise(dialog);
        tk::testing::xtest_key(dialog, dialog->w() - 4, 4, XK_Escape);
        EXPECT_TRUE(tk::testing::pump_until([dialog] { return !dialog->shown(); }, 5))
            << "Escape did not close " << dialog->title();
    }
}

// Help texts are reflowed to the window's width: the lines of a paragraph are joined, and
// blank lines, indented lines and list items keep their breaks.
TEST_F(HelpWindows, HelpTextIsReflowedToTheWindow) {
    // A single line break inside a paragraph becomes a space, while the blank line, the "- " items
    // and the indented "  1 2" keep theirs.
    EXPECT_EQ(tk::reflow_text("Run: the button\nthat runs.\n\nKeys:\n- Space\n- S\n  1 2"),
              "Run: the button that runs.\n\nKeys:\n- Space\n- S\n  1 2");
    // A plain line after a list item is joined to that item, so "more" follows "2. two".
    EXPECT_EQ(tk::reflow_text("1. one\n2. two\nmore"), "1. one\n2. two more");
    // An example line stays whole: the sentence after it starts a line of its own.
    EXPECT_EQ(tk::reflow_text("Start it so:\n  vorix queens8.csp\nwhich opens the file\nat once."),
              "Start it so:\n  vorix queens8.csp\nwhich opens the file at once.");
    tk::help_show("vorix:Run Button");
    Fl_Window* help = tk::help_window_frame();
    ASSERT_TRUE(tk::testing::wait_for_expose(help));
    int sx, sy, sw, sh;
    // The limit is the screen's work area, so a long help text must not make the window larger
    // than the user can see.
    Fl::screen_work_area(sx, sy, sw, sh);
    EXPECT_LE(help->w(), sw);
    EXPECT_LE(help->h(), sh);
    // A narrow help window keeps its Done button whole and in the middle.
    help->resize(help->x(), help->y(), 200, help->h());
    // The button is looked up by its label among the window's children; a child's label may be
    // null, so that is tested before the string is built.
    Fl_Widget* done = nullptr;
    for (int i = 0; i < help->children(); ++i)
        if (help->child(i)->label() && std::string(help->child(i)->label()) == "Done")
            done = help->child(i);
    ASSERT_NE(done, nullptr);
    EXPECT_EQ(done->w(), 80);
    // With a window 200 wide and a button 80 wide, 120 pixels remain and 60 go to each side.
    EXPECT_EQ(done->x(), (200 - 80) / 2);
    help->hide();
}

// About window ---------------------------------------------------------------------------

TEST_F(HelpWindows, AboutShowsThePictureAndHides) {
    ASSERT_TRUE(tk::testing::show_and_wait(app->about_window->aboutframe));
    EXPECT_GE(app->about_window->aboutframe->w(), 320);
    EXPECT_GE(app->about_window->aboutframe->h(), 240);
    EXPECT_EQ(app->about_window->aboutframe->title(), "VORIX:About");
    app->about_window->exit_about();
    EXPECT_FALSE(app->about_window->aboutframe->shown());
}

TEST_F(HelpWindows, WindowsCarryTheirTitles) {
    EXPECT_EQ(app->help_index->indexframe->title(), "VORIX:Help Index");
    EXPECT_EQ(app->manual_window->manualframe->title(), "VORIX: User's Manual");
    EXPECT_EQ(app->explanation_window->explframe->title(), "Explanation of Constraint");
}

} // namespace
