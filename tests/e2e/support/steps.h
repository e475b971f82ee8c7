// Steps a person takes in any of the programs, built on the driver: choosing a menu entry,
// answering a notice, keeping a screenshot. Places inside the windows are given by the caller.
#pragma once

#include "tests/e2e/support/app_process.h"
#include "tests/e2e/support/x_driver.h"

#include <string>

namespace e2e {

// Clicks a menu button at (x, y) of `window`, waits for its pop-up and clicks entry `entry`
// of `entries` (the pop-up's rows are equally high, inside a 3-pixel border). False when no
// pop-up came.
bool choose_menu_entry(XDriver& x, Window window, int button_x, int button_y, int entry,
                       int entries);

// Raises the shown notice and clicks its button number `button` (1 the first, from the left)
// of `buttons`, each `width` pixels wide (80 for the short labels OK, Yes and No). Returns
// false when no notice was shown or it did not go away.
bool answer_notice(XDriver& x, int button, int buttons, int width = 80);

// A PNG of the whole screen into the artefact folder (failures only cost the picture).
void keep_screenshot(const XDriver& x, const std::string& name);

// After a failed test: what the program showed (its trace) as one more failure, and a
// screenshot named after the test, so that it tells where the session went astray.
void report_failure(const AppProcess& app, const XDriver& x);

} // namespace e2e
