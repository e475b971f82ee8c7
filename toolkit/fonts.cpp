#include "toolkit/fonts.h"

#include "toolkit/display.h"

#include <cstdio>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace tk {

namespace {

using FontKey = std::tuple<FontFamily, FontStyle, int>;

// Never destroyed: the fonts it holds stay loaded until the program ends.
std::map<FontKey, XFontStruct*>& font_cache() {
    static auto* cache = new std::map<FontKey, XFontStruct*>;
    return *cache;
}

// XLFD patterns, most specific first: at 75 dpi, at any resolution, then by pixel size.
// Italic is "i" in Times and "o" (oblique) in Helvetica: both are tried.
std::vector<std::string> font_patterns(FontFamily family, FontStyle style, int points) {
    const char* name = family == FontFamily::helvetica ? "helvetica" : "times";
    const char* weight = style == FontStyle::normal ? "medium" : "bold";
    std::vector<const char*> slants{"r"};
    if (style == FontStyle::bold_italic) slants = {"i", "o"};
    std::vector<std::string> patterns;
    char pattern[200];
    const char* forms[] = {"-*-%s-%s-%s-normal--*-%d-75-75-*-*-iso8859-1",
                           "-*-%s-%s-%s-normal--*-%d-*-*-*-*-*-*",
                           "-*-%s-%s-%s-normal--%d-*-*-*-*-*-*-*"};
    for (int form = 0; form < 3; form++)
        for (const char* slant : slants) {
            int size = form < 2 ? points * 10 : points;
            std::snprintf(pattern, sizeof pattern, forms[form], name, weight, slant, size);
            patterns.push_back(pattern);
        }
    return patterns;
}

} // namespace

XFontStruct* find_font(FontFamily family, FontStyle style, int points) {
    FontKey key{family, style, points};
    auto found = font_cache().find(key);
    if (found != font_cache().end()) return found->second;
    Display* display = open_display();
    XFontStruct* font = nullptr;
    for (const std::string& pattern : font_patterns(family, style, points)) {
        font = XLoadQueryFont(display, pattern.c_str());
        if (font) break;
    }
    font_cache()[key] = font;
    return font;
}

XFontStruct* fallback_font() {
    static XFontStruct* fixed = XLoadQueryFont(open_display(), "fixed");
    return fixed;
}

XFontStruct* font_or_fallback(FontFamily family, FontStyle style, int points) {
    XFontStruct* font = find_font(family, style, points);
    return font ? font : fallback_font();
}

} // namespace tk
