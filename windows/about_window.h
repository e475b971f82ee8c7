// SPDX-License-Identifier: MIT
// The window "VORIX:About" (about_window.cpp): a picture of the program and a button that
// hides it. It owns its widgets.
#pragma once

namespace tk {
class Frame;
class Panel;
} // namespace tk

class AboutWindow {
  public:
    // Builds the window, hidden, a window of its own (no owner).
    AboutWindow();
    AboutWindow(const AboutWindow&) = delete;
    AboutWindow& operator=(const AboutWindow&) = delete;

    // Widgets; the application releases them with its other windows.
    tk::Frame* aboutframe = nullptr;
    tk::Panel* aboutpanel = nullptr;

    void exit_about();
};
