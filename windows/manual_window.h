// SPDX-License-Identifier: MIT
// The window "VORIX: User's Manual" (manual_window.cpp): "manual.doc" read-only, paged so that
// every chapter opens at the top of the window. It owns its widgets.
#pragma once

namespace tk {
class Frame;
class Panel;
class TextWindow;
} // namespace tk

class ManualWindow {
  public:
    // Builds the window, hidden, a window of its own (no owner).
    ManualWindow();
    ManualWindow(const ManualWindow&) = delete;
    ManualWindow& operator=(const ManualWindow&) = delete;

    // Widgets; the application releases them with its other windows.
    tk::Frame* manualframe = nullptr;
    tk::TextWindow* helpsw = nullptr;
    tk::Panel* manualpanel = nullptr;

    void set_font();
    void manual_next_page();
    void manual_prev_page();
    void exit_manual();
};
