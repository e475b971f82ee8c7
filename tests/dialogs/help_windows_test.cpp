// The help index, the spot-help texts behind every key, the explanation window, the manual
// and the about window.
#include <gtest/gtest.h>

#include "tests/dialogs/dialogs_fixture.h"
#include "tests/toolkit/support/gui_testing.h"
#include "windows/help_windows.h"
#include "windows/toolkit/toolkit.h"

#include <FL/Fl_Browser_.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Text_Buffer.H>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

class HelpWindows : public ::testing::Test {
  protected:
    void SetUp() override {
        TK_SKIP_WITHOUT_DISPLAY();
        ASSERT_TRUE(build_dialog_windows());
    }
};

// Help index -----------------------------------------------------------------------------

TEST_F(HelpWindows, IndexListsTheTopicsFromAtleastToSideways) {
    ASSERT_EQ(index_list->count(), 27);
    EXPECT_EQ(index_list->text(0), "Atleast Constraint");
    EXPECT_EQ(index_list->text(1), "Atmost Constraint");
    EXPECT_EQ(index_list->text(26), "Sideways Model");
    EXPECT_EQ(topics[27], nullptr);
}

TEST_F(HelpWindows, ChoosingATopicShowsItsHelp) {
    ASSERT_TRUE(tk::testing::show_and_wait(indexframe));
    int row = -1;
    for (int i = 0; i < index_list->count(); ++i)
        if (index_list->text(i) == "Run Button") row = i;
    ASSERT_EQ(row, 23);
    index_list->browser()->topline(row + 1);
    tk::testing::pump(0.05);
    tk::testing::click_list_row(*index_list, row);
    EXPECT_EQ(index_list->selected(), row);
    const std::string expected = tk::help_lookup("vorix:Run Button");
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(tk::help_shown_text(), expected);
    exit_index();
    EXPECT_FALSE(indexframe->shown());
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
    ASSERT_EQ(keys.size(), 18u + 27u);
    for (const std::string& key : keys)
        EXPECT_FALSE(tk::help_lookup(key).empty()) << key;
}

// Explanation window ---------------------------------------------------------------------

std::string repeat_words(const std::string& word, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += (i ? " " : "") + word;
    return text;
}

void explain(std::string text) {
    show_expl_message(text.data());
    tk::testing::pump(0.05);
}

TEST_F(HelpWindows, SecondExplanationReplacesTheFirstAndRefitsTheWindow) {
    explain(repeat_words("Constraint node 12 forbids label (3, 4) with label (5, 1).", 6));
    ASSERT_TRUE(explframe->shown());
    const int long_width = explframe->w();
    const int long_height = explframe->h();

    explain("Short.");
    EXPECT_EQ(expl_message->text(), "Short.");
    EXPECT_LT(explframe->w(), long_width);
    EXPECT_LT(explframe->h(), long_height);
    EXPECT_EQ(explpanel->w(), explframe->w());
    EXPECT_EQ(ok_button->panel_x(), explpanel->w() / 2);
    EXPECT_EQ(ok_button->panel_y(), 25);
    EXPECT_LE(ok_button->panel_x() + ok_button->w(), explpanel->w());

    explain(repeat_words("word", 40));
    EXPECT_EQ(ok_button->panel_x(), explpanel->w() / 2);
    EXPECT_EQ(expl_message->text(), repeat_words("word", 16) + "\n" + repeat_words("word", 16) +
                                        "\n" + repeat_words("word", 8));

    okcallback();
    EXPECT_FALSE(explframe->shown());
}

// Any length is shown: broken into lines of at most 80 characters, the OK button below them.
TEST_F(HelpWindows, LongExplanationIsBrokenIntoLines) {
    std::string text = repeat_words("abcdefghi", 400) + " " + std::string(200, 'x') + " 5@6";
    explain(text);
    std::istringstream lines(expl_message->text());
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        EXPECT_LE(line.size(), 80u);
        ++count;
    }
    EXPECT_GT(count, 40);
    EXPECT_NE(expl_message->text().find("5@@6"), std::string::npos); // a literal '@' for FLTK
    EXPECT_GE(ok_button->panel_y(), expl_message->panel_y() + expl_message->h());
    EXPECT_EQ(ok_button->panel_x(), explpanel->w() / 2);
    explain("");
    EXPECT_EQ(expl_message->text(), "");
    EXPECT_EQ(ok_button->panel_y(), 25);
    okcallback();
}

// User's manual --------------------------------------------------------------------------

TEST_F(HelpWindows, ManualShowsManualDoc) {
    std::ifstream file("manual.doc");
    std::string first_line;
    ASSERT_TRUE(std::getline(file, first_line));
    char* text = helpsw->buffer()->text();
    const std::string shown = text;
    std::free(text);
    EXPECT_EQ(shown.substr(0, first_line.size()), first_line);
}

TEST_F(HelpWindows, ManualPagesByTheLinesItShows) {
    ASSERT_TRUE(tk::testing::show_and_wait(manualframe));
    const int lines = helpsw->screen_line_count();
    EXPECT_EQ(lines, 40);
    const int top = helpsw->top_line();
    manual_next_page();
    EXPECT_EQ(helpsw->top_line(), top + lines);
    manual_next_page();
    EXPECT_EQ(helpsw->top_line(), top + 2 * lines);
    manual_prev_page();
    EXPECT_EQ(helpsw->top_line(), top + lines);

    manualframe->set_size(manualframe->w(), manualframe->h() / 2);
    tk::testing::pump(0.1);
    const int fewer = helpsw->screen_line_count();
    EXPECT_LT(fewer, lines);
    EXPECT_GT(fewer, 0);
    manual_next_page();
    EXPECT_EQ(helpsw->top_line(), top + lines + fewer);
    manual_prev_page();
    manual_prev_page();
    EXPECT_EQ(helpsw->top_line(), top + lines - fewer);
    manual_prev_page();
    manual_prev_page();
    EXPECT_EQ(helpsw->top_line(), 1); // never before the first line

    exit_manual();
    EXPECT_FALSE(manualframe->shown());
    manualframe->fit();
}

// About window ---------------------------------------------------------------------------

TEST_F(HelpWindows, AboutShowsThePictureAndHides) {
    ASSERT_TRUE(tk::testing::show_and_wait(aboutframe));
    EXPECT_GE(aboutframe->w(), 320);
    EXPECT_GE(aboutframe->h(), 240);
    EXPECT_EQ(aboutframe->title(), "VORIX:About");
    exit_about();
    EXPECT_FALSE(aboutframe->shown());
}

TEST_F(HelpWindows, WindowsCarryTheirTitles) {
    EXPECT_EQ(indexframe->title(), "VORIX:Help Index");
    EXPECT_EQ(manualframe->title(), "VORIX: User's Manual");
    EXPECT_EQ(explframe->title(), "Explanation of Constraint");
}

} // namespace
