#pragma once

namespace tk {
class Frame;
class Panel;
class TextField;
class ScrollList;
}

// The file chooser: open mode (title "VORIX:Open File") reads a CSP file into the network;
// any other title (the program sets "VORIX:Set Report Filename") names the report file.

extern tk::Frame* fileframe;
extern tk::Panel* filepanel;
extern tk::TextField* pitemdir;        // "Directory:"
extern tk::TextField* pitemfile;       // "Filename:"
extern tk::ScrollList* list_panel_item; // "files:"

void createFileWindow();
void clear_file_panel();
int setcwd(const char* path);          // lists the directory; returns the number of entries
void ok_notify_proc();
void cancel_notify_proc();
