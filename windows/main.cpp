// vorix: the interactive solver. Builds every window and hands control to the event loop,
// which ends when Quit is answered "Yes".
#include "windows/mainwin.h"
#include "windows/startup.h"
#include "windows/toolkit/frame.h"
#include "windows/toolkit/main_loop.h"
#include "vorix_version.h"

int main(int argc, char** argv) {
    if (version_asked(argc, argv, "vorix")) return 0;
    start_vorix();
    tk::run_main_loop(*frame);
    return 0;
}
