// The keys of vorix. Over the main window and the control bar: Ctrl+O opens a file, Ctrl+R
// switches Record, Ctrl+Q quits (with its question), Ctrl+plus, Ctrl+minus and Ctrl+0 zoom in,
// out and back to the window's size; Space runs a paused network and pauses a
// running one, S or Right steps, Home restarts. The menus show their keys beside the entries,
// the control bar's buttons in their tooltips.
#include "windows/application.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Button.H>

#include "engine/vorix.h"
#include "toolkit/toolkit.h"

void VorixApp::install_keys() {
    for (tk::Frame* window : {frame, control_bar->controlbarframe})
        window->on_key([this](int key, int state) { return key_pressed(key, state); });
    const char* const tips[4] = {"Run (Space)", "Step (S or Right)", "Pause (Space)",
                                 "Restart (Home)"};
    for (int i = 0; i < 4; ++i)
        control_bar->ControlButton[i]->widget()->tooltip(tips[i]);
}

bool VorixApp::key_pressed(int key, int state) {
    if (!network) return false;
    const bool control = (state & FL_CTRL) != 0;
    if (control || (state & (FL_ALT | FL_META))) {
        if (!control) return false;
        switch (key) {
        case 'o':
            menu_notify_proc("Open...");
            return true;
        case 'r':
            pitemrecord->set_value(0, !pitemrecord->value(0));
            record_selected();
            return true;
        case 'q':
            menu_notify_proc("Quit");
            return true;
        // Zoom: Ctrl and plus (on '=' with or without Shift, or the keypad), minus, 0 to fit.
        case '=':
        case '+':
        case FL_KP + '+':
            zoom_main_view(1);
            return true;
        case '-':
        case FL_KP + '-':
            zoom_main_view(-1);
            return true;
        case '0':
        case FL_KP + '0':
            view_selected("Fit to Window");
            return true;
        default:
            return false;
        }
    }
    // The run keys act as the control bar's buttons, which are inactive while nothing is
    // loaded.
    if (!network->loaded) return false;
    switch (key) {
    case ' ':
        if (control_bar->PAUSED)
            control_bar->run_network();
        else
            control_bar->pause_network();
        return true;
    case 's':
    case FL_Right:
        control_bar->step_network();
        return true;
    case FL_Home:
        control_bar->restart_network();
        return true;
    default:
        return false;
    }
}
