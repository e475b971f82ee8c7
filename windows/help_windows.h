#pragma once

namespace tk {
class Frame;
class Panel;
class Message;
class Button;
class ScrollList;
class TextWindow;
}

// The explanation window, the help index, the user's manual and the about window.

// Explanation window ("Explanation of Constraint")
extern tk::Frame* explframe;
extern tk::Panel* explpanel;
extern tk::Message* expl_message;
extern tk::Button* ok_button;
void createExplWindow();
void show_expl_message(char* text);
void okcallback();

// Help index ("VORIX:Help Index")
extern tk::Frame* indexframe;
extern tk::Panel* indexpanel;
extern tk::ScrollList* index_list;
extern const char* topics[];           // 27 topic names, then null
void createIndexWindow();
void load_index_help();
void exit_index();

// User's manual ("VORIX: User's Manual"), showing "manual.doc"
extern tk::Frame* manualframe;
extern tk::TextWindow* helpsw;
extern tk::Panel* manualpanel;
void createManualWindow();
void set_font();
void manual_next_page();
void manual_prev_page();
void exit_manual();

// About window ("VORIX:About")
extern tk::Frame* aboutframe;
extern tk::Panel* aboutpanel;
void createAboutWindow();
void exit_about();
