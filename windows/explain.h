// SPDX-License-Identifier: MIT
// The window "Explanation of Constraint" (explain.cpp): the sentence in which a constraint
// node explains itself, with an OK button that hides it. It owns its widgets; the application
// hands it each text to show.
#pragma once

namespace tk {
class Button;
class Frame;
class Message;
class Panel;
} // namespace tk

class ExplanationWindow {
  public:
    // Builds the window, hidden, a window of its own (no owner).
    ExplanationWindow();
    ExplanationWindow(const ExplanationWindow&) = delete;
    ExplanationWindow& operator=(const ExplanationWindow&) = delete;

    // Widgets; the application releases them with its other windows.
    tk::Frame* explframe = nullptr;
    tk::Panel* explpanel = nullptr;
    tk::Message* expl_message = nullptr;
    tk::Button* ok_button = nullptr;

    void show_expl_message(const char* text);
    void okcallback();
};
