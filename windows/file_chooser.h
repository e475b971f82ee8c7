// SPDX-License-Identifier: MIT
// The file chooser (file_chooser.cpp). Its title is its mode: "VORIX:Open File" opens a problem,
// the two save titles name a picture or a solution file, any other title names the report file.
// It owns its widgets, the directory it lists and the folder each purpose last listed; what
// the chosen file is then used for it asks of its host, the application.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "support/file_paths.h"

namespace tk {
class Button;
class DropDown;
class Frame;
class Panel;
class ScrollList;
class TextField;
} // namespace tk

class FileChooser {
  public:
    // What the chooser's OK and Cancel lead to in the application around it.
    class Host {
      public:
        virtual void open_csp_file(const char* path, const char* name) = 0; // open mode
        virtual void save_chosen_file(const char* path) = 0;                // the save modes
        virtual void open_report(const char* path) = 0;                     // report mode
        virtual void switch_record_off() = 0; // the report mode left without a file
        // The notice "could not open <path>" with an optional line that says why.
        virtual void could_not_open(const char* path, const char* reason = nullptr) = 0;

      protected:
        ~Host() = default;
    };

    // Builds the window, hidden, owned by `owner`, listing CSPFiles/ when the working
    // directory has one and the working directory otherwise.
    FileChooser(tk::Frame* owner, Host& app);
    FileChooser(const FileChooser&) = delete;
    FileChooser& operator=(const FileChooser&) = delete;

    // Widgets; the application releases them with its other windows.
    tk::Frame* fileframe = nullptr;
    tk::Panel* filepanel = nullptr;
    tk::TextField* pitemdir = nullptr;         // "Directory:"
    tk::TextField* pitemfile = nullptr;        // "Filename:"
    tk::ScrollList* list_panel_item = nullptr; // "files:"
    tk::DropDown* pitemfilter = nullptr;       // "Show:" the kinds of problem file listed
    tk::Button* chooser_ok = nullptr;          // "Open" or "Set Report File"
    ChooserPaths chooser_paths;                // the directory listed, names typed against it
    // The folder each purpose of the chooser (problems, reports, pictures and solutions) last
    // listed; a purpose not used yet starts where the chooser is.
    std::map<std::string, std::string> chooser_folders;

    void show_file_chooser(const char* title); // in the mode that `title` names, emptied
    void clear_file_panel();
    int setcwd(const char* path); // lists the directory; returns the number of entries
    void ok_notify_proc();
    void cancel_notify_proc();
    void set_chooser_mode(const char* title); // the title and the OK button's label
    bool chooser_saves() const;               // the chooser is naming a picture or a solution file

    // The file types "Show:" offers while a problem is opened ("All Files" first); folders
    // are always listed, and the other purposes of the chooser list every file.
    static const std::vector<std::string>& filter_names();
    static bool passes_filter(const std::string& entry, int filter);

  private:
    void list_notify_proc(const char* text, bool selected);
    int active_filter() const; // the filter of the open mode, 0 (all) in the others

    Host& host;
};
