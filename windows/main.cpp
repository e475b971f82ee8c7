// vorix: the interactive solver. Builds every window and hands control to the event loop,
// which ends when Quit is answered "Yes".
#include "vorix_version.h"
#include "windows/application.h"
#include "toolkit/frame.h"
#include "toolkit/main_loop.h"

#include <FL/Fl_Window.H>

int main(int argc, char** argv) {
    if (version_asked(argc, argv, "vorix")) return 0;
    // The window class by which desktops match the windows to vorix.desktop and its icon.
    Fl_Window::default_xclass("vorix");
    VorixApp app;
    tk::run_main_loop(*app.frame);
    return 0;
}
