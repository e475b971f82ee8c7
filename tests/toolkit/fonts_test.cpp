/*
 * Looks up X core fonts by family, style and point size, and checks that a repeated lookup returns
 * the same pointer. The fallback font is tested apart from the table, since it has to load
 * whatever else is installed.
 */
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"
#include "toolkit/display.h"
#include "toolkit/fonts.h"

namespace {

using tk::FontFamily;
using tk::FontStyle;

struct FontCase {
    FontFamily family;
    FontStyle style;
    int points;
};

class Fonts : public ::testing::TestWithParam<FontCase> {};

// The sizes that the programs ask for; the core X fonts are installed.
TEST_P(Fonts, FindsTheFontAndKeepsIt) {
    TK_SKIP_WITHOUT_DISPLAY();
    const FontCase& c = GetParam();
    XFontStruct* font = tk::find_font(c.family, c.style, c.points);
    // An assert, not an expect, because the next line dereferences the pointer.
    ASSERT_NE(font, nullptr);
    // A loose bound, as pixel height depends on the resolution of the font: 12 points must give
    // more than 6 pixels, 34 more than 17.
    EXPECT_GT(font->ascent + font->descent, c.points / 2);
    EXPECT_EQ(tk::find_font(c.family, c.style, c.points), font); // cached
}

INSTANTIATE_TEST_SUITE_P(Programs, Fonts,
                         ::testing::Values(FontCase{FontFamily::helvetica, FontStyle::bold, 12},
                                           FontCase{FontFamily::helvetica, FontStyle::bold, 14},
                                           FontCase{FontFamily::roman, FontStyle::bold, 12},
                                           FontCase{FontFamily::roman, FontStyle::bold, 14},
                                           FontCase{FontFamily::roman, FontStyle::bold_italic, 12},
                                           FontCase{FontFamily::roman, FontStyle::bold_italic, 34},
                                           FontCase{FontFamily::roman, FontStyle::normal, 14}));

TEST(FontsFallback, FixedAlwaysLoads) {
    TK_SKIP_WITHOUT_DISPLAY();
    ASSERT_NE(tk::fallback_font(), nullptr);
    EXPECT_EQ(tk::fallback_font(), tk::fallback_font());
    // Holds whether or not the requested font is found, so callers can use the result without a
    // null check.
    EXPECT_NE(tk::font_or_fallback(FontFamily::helvetica, FontStyle::bold, 12), nullptr);
}

} // namespace
