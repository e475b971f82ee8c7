/*
 * Turns a person's actions into driver calls: each step raises the window, works out a click point
 * from its live geometry, clicks, and waits until the pop-up or notice has gone. Picture and trace
 * helpers serve as evidence beside the checks.
 */
#include <gtest/gtest.h>

#include "tests/e2e/support/steps.h"

#include <filesystem>

namespace e2e {

bool choose_menu_entry(XDriver& x, Window window, int button_x, int button_y, int entry,
                       int entries) {
    x.raise(window);
    x.click(window, button_x, button_y);
    Window popup = x.wait_for_popup();
    if (!popup) return false;
    const int border = 3;
    Rect menu = x.geometry(popup);
    // With 7 entries in a pop-up 132 high, a row is (132 - 6) / 7 = 18, so entry 5 is clicked at 3
    // + 90 + 9 = 102.
    int row = (menu.h - 2 * border) / entries;
    x.click(popup, menu.w / 2, border + row * entry + row / 2);
    return x.wait_until_gone(popup, 10);
}

bool answer_notice(XDriver& x, int button, int buttons, int width) {
    // The notice's buttons sit centred in a row 20 pixels above its bottom, 20 apart.
    const int margin = 20, button_h = 28;
    Window notice = x.wait_for_notice();
    if (!notice) return false;
    x.raise(notice);
    Rect box = x.geometry(notice);
    // Two 80-pixel buttons make a row of 180; in a box 300 wide, their centres are at 100 and 200.
    int row_w = buttons * width + (buttons - 1) * margin;
    int left = (box.w - row_w) / 2 + (button - 1) * (width + margin);
    x.click(notice, left + width / 2, box.h - margin - button_h / 2);
    return x.wait_until_gone(notice, 10);
}

void keep_screenshot(const XDriver& x, const std::string& name) {
    std::error_code ignored;
    std::filesystem::create_directories(E2E_ARTIFACTS, ignored);
    x.screenshot(x.root(), std::string(E2E_ARTIFACTS) + "/" + name);
}

void report_failure(const AppProcess& app, const XDriver& x) {
    std::string shown;
    for (const std::string& line : app.trace())
        shown += "  " + line + "\n";
    ADD_FAILURE() << "the program's trace:\n" << shown;
    keep_screenshot(
        x, "failure-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
               ".png");
}

} // namespace e2e
