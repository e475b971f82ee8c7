// SPDX-License-Identifier: MIT
// The window "VORIX: User's Manual" (manual_window.cpp): "manual.doc" read-only, paged so that
// every chapter opens at the top of the window. It owns its widgets.
#pragma once

#include <string>

namespace tk {
class Frame;
class Message;
class Panel;
class TextField;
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
    tk::Message* page_indicator = nullptr; // "Page 3 of 32"
    tk::TextField* find_field = nullptr;   // "Find:", Return finds the next place

    void set_font();
    void manual_next_page();
    void manual_prev_page();
    void exit_manual();
    // The page that a contents line names (its number at the end), or the page of the
    // chapter; false for any other line.
    bool open_contents_line(const std::string& line);
    void show_page(int page); // from 1: its first line at the top
    int page_shown() const;   // the page of the top line, from 1
    int page_count() const;
    void find_next(); // the text of "Find:" searched from the selection on

  private:
    void show_page_indicator(const std::string& note = "");
};
