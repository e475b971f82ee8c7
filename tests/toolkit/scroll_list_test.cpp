/*
 * Drives a scrolling list by index and by mouse, comparing its rows, selection and notifications,
 * and then reads pixels to see its glyphs drawn. The fixture gives each test an empty list and
 * records each notification as a row's text and whether it became selected. Rows count from 0, and
 * an index past the end is harmless: setting or inserting appends, removing does nothing, and
 * reading gives an empty text.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"
#include "toolkit/display.h"
#include "toolkit/frame.h"
#include "toolkit/panel.h"
#include "toolkit/scroll_list.h"

#include <FL/Fl_Hold_Browser.H>

#include <string>
#include <utility>
#include <vector>

namespace {

using Notified = std::vector<std::pair<std::string, bool>>;

class List : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tk::display_available()) GTEST_SKIP() << "DISPLAY is not set";
        frame = new tk::Frame(nullptr, "list", 400, 300);
        panel = new tk::Panel(*frame);
        list = new tk::ScrollList(*panel, "files:", 10, 250,
                                  [this](const std::string& text, bool selected) {
                                      notified.push_back({text, selected});
                                  });
    }
    void TearDown() override { delete frame; }

    // Copies the rows through the public calls so that a test can compare the whole list at once.
    std::vector<std::string> rows() const {
        std::vector<std::string> texts;
        for (int i = 0; i < list->count(); i++)
            texts.push_back(list->text(i));
        return texts;
    }

    tk::Frame* frame = nullptr;
    tk::Panel* panel = nullptr;
    tk::ScrollList* list = nullptr;
    Notified notified;
};

TEST_F(List, RowsAreSetInsertedAndDeletedByIndex) {
    list->set_row(0, "../");
    list->set_row(1, "b.csp");
    list->set_row(5, "c"); // past the end: added at the end
    EXPECT_EQ(rows(), (std::vector<std::string>{"../", "b.csp", "c"}));
    // Row 1 exists by now, so this replaces "b.csp" and the count stays at 3.
    list->set_row(1, "a.csp");
    list->insert(0, "first");
    // Indexes refer to the list as it is at that moment: after "first" went in at 0, row 2 is
    // "a.csp", and "middle" goes before it.
    list->insert(2, "middle");
    list->insert(99, "last");
    EXPECT_EQ(rows(), (std::vector<std::string>{"first", "../", "middle", "a.csp", "c", "last"}));
    list->remove(0);
    // The removal above moved the rows up by one, so index 4 is now "last" and no longer "c".
    list->remove(4);
    list->remove(42); // past the end: nothing
    EXPECT_EQ(rows(), (std::vector<std::string>{"../", "middle", "a.csp", "c"}));
    EXPECT_EQ(list->count(), 4);
    EXPECT_EQ(list->text(4), "");
    list->clear();
    EXPECT_EQ(list->count(), 0);
    // Changes made by code do not notify; only choices by the user do.
    EXPECT_TRUE(notified.empty());
}

TEST_F(List, ClicksSelectDeselectAndSelectTheSameRowAgain) {
    for (const char* text : {"../", "dir/", "x.csp"})
        list->set_row(list->count(), text);
    ASSERT_TRUE(tk::testing::show_and_wait(frame));
    tk::testing::click_list_row(*list, 1);
    EXPECT_EQ(list->selected(), 1);
    tk::testing::click_list_row(*list, 2);
    tk::testing::click_list_row(*list, 2); // the second choice of a row (a double click)
    // Moving from row 1 to row 2 reports the old row as deselected before the new one as selected.
    // Choosing row 2 again reports it selected once more with no deselection between, which lets a
    // program act on a double click.
    EXPECT_EQ(notified,
              (Notified{{"dir/", true}, {"dir/", false}, {"x.csp", true}, {"x.csp", true}}));
    // An index of -1 clears the selection, and selected() returns the same value when nothing is
    // chosen.
    list->select(-1);
    EXPECT_EQ(list->selected(), -1);
}

TEST_F(List, FirstRowGlyphIsDrawnInTheTextColour) {
    // A solid 16 x 16 glyph on a row without text: only the glyph can make dark pixels.
    static unsigned char solid[16 * 16 / 8];
    for (unsigned char& byte : solid)
        byte = 0xff;
    list->set_row(0, "");
    list->set_glyph(0, solid);
    list->set_row(1, "second");
    list->set_glyph(1, solid);
    ASSERT_TRUE(tk::testing::show_and_wait(frame));
    tk::testing::raise(frame);
    Fl_Hold_Browser* browser = list->browser();
    // The middle of the row is sure to cross the glyph, so scanning a single line of pixels is
    // enough.
    int y = list->row_middle_y(0), dark = 0;
    for (int x = browser->x(); x < browser->x() + 30; x++) {
        unsigned long pixel = tk::testing::read_pixel(frame, x, y);
        // The mask drops bits above the 24 colour bits, which some visuals fill; what remains is
        // zero only for black.
        if ((pixel & 0xffffff) == 0) dark++;
    }
    // The glyph is 16 pixels wide, so asking for 10 leaves some slack.
    EXPECT_GE(dark, 10);
}

} // namespace
