/*
 * Checks how text and number fields filter input, hand the caret on and show long values. The key
 * filter is called as a plain function and needs no display. The other tests use a fixture with
 * three fields on one panel and send keys or pasted text straight to the input widget inside a
 * field, then read the field's value or ask which field has the caret. Only the last test shows
 * the frame, because scrolling depends on real drawing.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"
#include "toolkit/display.h"
#include "toolkit/frame.h"
#include "toolkit/panel.h"
#include "toolkit/text_field.h"

#include <FL/Fl.H>
#include <FL/Fl_Input.H>

#include <string>

namespace {

struct KeyCase {
    unsigned char key;
    bool accepted;
};

class NumericKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(NumericKey, DigitsAndControlCharactersOnly) {
    EXPECT_EQ(tk::numeric_field_accepts(GetParam().key), GetParam().accepted);
}

// The codes 0x7f and 0x15 are control characters and pass like the backspace. The byte 0xe9 would
// be -23 as a signed char and slip through a plain test for codes below the space; it must be
// refused.
INSTANTIATE_TEST_SUITE_P(Keys, NumericKey,
                         ::testing::Values(KeyCase{'0', true}, KeyCase{'9', true},
                                           KeyCase{'\b', true}, KeyCase{0x7f, true},
                                           KeyCase{0x15, true}, KeyCase{'a', false},
                                           KeyCase{'-', false}, KeyCase{'+', false},
                                           KeyCase{' ', false}, KeyCase{'x', false},
                                           KeyCase{0xe9, false}));

// The order in which SetUp creates the fields is the order the caret tests expect: variables,
// name, values, then variables again. The counter notified belongs to the callback of name alone.
class Fields : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!tk::display_available()) GTEST_SKIP() << "DISPLAY is not set";
        frame = new tk::Frame(nullptr, "fields", 600, 200);
        panel = new tk::Panel(*frame);
        variables = new tk::NumericField(*panel, "Number of Variables:", 2);
        name = new tk::TextField(*panel, "Filename:", 20, [this] { notified++; });
        values = new tk::NumericField(*panel, "Number of Values:", 2);
    }
    // This also runs after SetUp has skipped; frame is then still null and the delete does
    // nothing.
    void TearDown() override { delete frame; }

    tk::Frame* frame = nullptr;
    tk::Panel* panel = nullptr;
    tk::NumericField* variables = nullptr;
    tk::TextField* name = nullptr;
    tk::NumericField* values = nullptr;
    int notified = 0;
};

TEST_F(Fields, NumericFieldDropsTypedLettersAndSigns) {
    Fl_Input* input = variables->input();
    Fl::focus(input);
    tk::testing::type_text(input, "1a-2+x3");
    EXPECT_EQ(variables->value(), "123");
    EXPECT_EQ(variables->int_value(), 123);
    // Backspace turns 123 into 12, Left puts the caret between the two digits, and 7 typed there
    // gives 172.
    tk::testing::type_key(input, FL_BackSpace, "\b");
    EXPECT_EQ(variables->value(), "12");
    tk::testing::type_key(input, FL_Left, ""); // an editing key without text passes
    tk::testing::type_text(input, "7");
    EXPECT_EQ(variables->value(), "172");
}

TEST_F(Fields, NumericFieldFiltersPastedText) {
    variables->set_value("");
    Fl_Input* input = variables->input();
    input->position(0);
    // The letter, the sign and the trailing space all go, and the digits close up to 456.
    tk::testing::paste(input, "4x5-6 ");
    EXPECT_EQ(variables->value(), "456");
}

TEST_F(Fields, TextFieldTakesAnyText) {
    tk::testing::type_text(name->input(), "CSPFiles/a-b.csp");
    EXPECT_EQ(name->value(), "CSPFiles/a-b.csp");
    name->set_value("temp.csp");
    EXPECT_EQ(name->value(), "temp.csp");
    // The value is emptied after the limit is set, so the eight typed letters start from nothing
    // and the first four stay.
    name->set_max_length(4);
    name->set_value("");
    tk::testing::type_text(name->input(), "abcdefgh");
    EXPECT_EQ(name->value(), "abcd");
}

TEST_F(Fields, ReturnAndTabMoveTheCaretToTheNextFieldAndWrap) {
    variables->set_int_value(10);
    EXPECT_EQ(variables->value(), "10");
    variables->take_caret();
    EXPECT_TRUE(variables->has_caret());
    tk::testing::type_key(variables->input(), FL_Enter, "\r");
    EXPECT_TRUE(name->has_caret());
    EXPECT_EQ(variables->value(), "10"); // Return is not inserted
    tk::testing::type_key(name->input(), FL_Tab, "\t");
    EXPECT_TRUE(values->has_caret());
    // The caret has left variables and name by now, and only leaving name counts.
    EXPECT_EQ(notified, 1);
    tk::testing::type_key(values->input(), FL_Enter, "\r");
    EXPECT_TRUE(variables->has_caret());
}

TEST_F(Fields, CaretSkipsInactiveFields) {
    name->set_active(false);
    variables->take_caret();
    tk::testing::type_key(variables->input(), FL_Tab, "\t");
    EXPECT_TRUE(values->has_caret());
}

// With an action set, Return neither moves the caret nor runs the field's callback; Tab does both
// and leaves the action alone.
TEST_F(Fields, AReturnActionRunsOnReturnAndTabStillMovesOn) {
    int returned = 0;
    name->set_return_action([&] { returned++; });
    name->take_caret();
    tk::testing::type_key(name->input(), FL_Enter, "\r");
    EXPECT_EQ(returned, 1);
    EXPECT_TRUE(name->has_caret()); // Return acted instead of moving on
    EXPECT_EQ(notified, 0);
    tk::testing::type_key(name->input(), FL_Tab, "\t");
    EXPECT_EQ(returned, 1);
    EXPECT_TRUE(values->has_caret());
    EXPECT_EQ(notified, 1);
}

// The caret passes over the field in both senses: typing leaves its value as it was, and Tab from
// variables lands on values.
TEST_F(Fields, AReadOnlyFieldTakesNoTypingAndTheCaretPassesIt) {
    name->set_value("fixed");
    name->set_read_only(true);
    EXPECT_TRUE(name->read_only());
    tk::testing::type_text(name->input(), "xyz");
    EXPECT_EQ(name->value(), "fixed");
    variables->take_caret();
    tk::testing::type_key(variables->input(), FL_Tab, "\t");
    EXPECT_TRUE(values->has_caret());
}

// A value longer than the field is shown from its end: a number's last digit is in view.
TEST_F(Fields, AValueLongerThanTheFieldShowsItsEnd) {
    ASSERT_TRUE(tk::testing::show_and_wait(frame));
    const struct {
        std::string text;
        bool scrolled;
    } cases[] = {{"7", false}, {"12", false}, {"1234567890", true}};
    for (const auto& c : cases) {
        variables->set_value(c.text);
        // The offset is read only after the field has had time to draw the new value. The caret
        // must stand at the end, at 10 for the ten digits, while one or two digits fit and need no
        // scrolling.
        variables->input()->redraw();
        tk::testing::pump(0.05);
        EXPECT_EQ(variables->input()->position(), static_cast<int>(c.text.size())) << c.text;
        EXPECT_EQ(variables->view_offset() > 0, c.scrolled) << c.text;
    }
}

} // namespace
