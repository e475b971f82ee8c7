// Start-up of vorix: everything before the event loop, in the order the program relies on.
#include "windows/startup.h"

#include <FL/x.H>

#include <cstdlib>

#include "display/canvas_hooks.h"
#include "display/graph_window.h"
#include "engine/controlbar.h"
#include "engine/globals.h"
#include "engine/vorix.h"
#include "windows/file.h"
#include "windows/help_windows.h"
#include "windows/mainwin.h"
#include "windows/toolkit/frame.h"
#include "windows/xychart.h"

namespace {

const unsigned energy_ring_size = 100;

// The display asks for the size of a paint window by its X id; FLTK knows every one of ours.
void paint_window_size(unsigned long window, int* width, int* height) {
    if (Fl_Window* found = fl_find(window)) {
        *width = found->w();
        *height = found->h();
        return;
    }
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    if (!XGetGeometry(fl_display, window, &root, &x, &y, &w, &h, &border, &depth)) w = h = 0;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
}

void show_left_footer(const char* text) {
    if (frame) frame->set_footer_left(text);
}

void show_right_footer(const char* text) {
    if (frame) frame->set_footer_right(text);
}

} // namespace

void start_vorix() {
    setenv("HELPPATH", ".", 1);
    Network = new VORIX;
    EnergyValues = new EnergyRing{new int[energy_ring_size](), 0, energy_ring_size};

    createMainWindow();
    createFileWindow();
    createXYChartWindow();
    createGraphWindow();
    createIndexWindow();
    createControlBarWindow();
    createManualWindow();
    createAboutWindow();
    createExplWindow();

    canvas_size_hook = paint_window_size;
    left_footer_hook = show_left_footer;
    show_expl_message_hook = show_expl_message;
    Network->report_footer_hook = show_right_footer;

    Network->random.seed(1);
    // Beside the main window, so that none covers another where no window manager places them.
    controlbarframe->position(frame->w() + 10, 0);
    xychartframe->position(frame->w() + 10, controlbarframe->h() + 40);
    controlbarframe->show();
    xychartframe->show();
}
