// SPDX-License-Identifier: MIT
// The window "VORIX:Help Index" (help_index.cpp): the list of help topics; choosing one shows
// its spot help. It owns its widgets.
#pragma once

namespace tk {
class Frame;
class Panel;
class ScrollList;
} // namespace tk

class HelpIndexWindow {
  public:
    // Builds the window, hidden, owned by `owner`.
    explicit HelpIndexWindow(tk::Frame* owner);
    HelpIndexWindow(const HelpIndexWindow&) = delete;
    HelpIndexWindow& operator=(const HelpIndexWindow&) = delete;

    // Widgets; the application releases them with its other windows.
    tk::Frame* indexframe = nullptr;
    tk::Panel* indexpanel = nullptr;
    tk::ScrollList* index_list = nullptr;

    void load_index_help();
    void exit_index();
};
