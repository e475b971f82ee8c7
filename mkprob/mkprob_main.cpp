// mkprob: the random CSP generator's window.
#include <cstdlib>

#include "mkprob/generator.h"
#include "toolkit/display.h"
#include "toolkit/toolkit.h"
#include "vorix_version.h"

#include <FL/Fl_Window.H>

int main(int argc, char** argv) {
    if (version_asked(argc, argv, "mkprob")) return 0;
    if (!tk::display_or_explain("mkprob", "Without a display, mkprob-batch writes the same "
                                          "random CSP files (mkprob-batch --vars 30 --values 5 "
                                          "--binary 30 28 -o hard.csp); see man mkprob-batch."))
        return 1;
    // The window class by which desktops match the windows to mkprob.desktop and its icon.
    Fl_Window::default_xclass("mkprob");
    // Spot help finds mkprob.info in the working directory.
    setenv("HELPPATH", ".", 1);
    MkprobApp app;
    tk::run_main_loop(*app.frame);
    return 0;
}
