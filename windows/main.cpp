// vorix: the interactive solver. Builds every window and hands control to the event loop,
// which ends when Quit is answered "Yes". A problem file named on the command line is opened
// at once (a MiniZinc model with its data file, if any); with --solution-to-stdout, each
// solution found on a FlatZinc model is printed on standard output as MiniZinc reads it, and
// "=====UNKNOWN=====" when none was found, while a model that cannot be opened is told on
// stderr and ends vorix with status 1 before any window shows (one that presolve settles
// gets its answer printed, and status 0).
#include "vorix_version.h"
#include "windows/application.h"
#include "toolkit/display.h"
#include "toolkit/frame.h"
#include "toolkit/main_loop.h"

#include <FL/Fl_Window.H>

#include <cstdio>
#include <cstring>
#include <iostream>

namespace {

const char* const USAGE =
    "usage: vorix [--solution-to-stdout] [PROBLEM.csp | MODEL.fzn | MODEL.mzn [DATA.dzn]]\n";

bool ends_with(const char* text, const char* end) {
    const std::size_t n = std::strlen(text), k = std::strlen(end);
    return n > k && std::strcmp(text + n - k, end) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (version_asked(argc, argv, "vorix")) return 0;
    const char* file = nullptr;
    const char* data = nullptr; // with a MiniZinc model
    bool solution_to_stdout = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--solution-to-stdout") == 0) {
            solution_to_stdout = true;
        } else if (std::strcmp(argv[i], "-h") == 0 || std::strcmp(argv[i], "--help") == 0) {
            std::fputs(USAGE, stdout);
            return 0;
        } else if (file && !data && ends_with(file, ".mzn") && ends_with(argv[i], ".dzn")) {
            data = argv[i];
        } else if (argv[i][0] == '-' || file) {
            std::fprintf(stderr, "vorix: unexpected argument %s\n%s", argv[i], USAGE);
            return 2;
        } else {
            file = argv[i];
        }
    }
    if (!tk::display_or_explain("vorix", "Without a display, vorix-batch solves CSP files "
                                         "(vorix-batch CSPFiles/queens8.csp) and fzn-vorix "
                                         "FlatZinc models; see man vorix-batch."))
        return 1;
    // The window class by which desktops match the windows to vorix.desktop and its icon.
    Fl_Window::default_xclass("vorix");
    VorixApp app;
    if (solution_to_stdout) {
        app.solution_out = &std::cout;
        app.refusal_out = &std::cerr;
    }
    if (file) app.open_from_command_line(file, data);
    app.refusal_out = nullptr;
    // told on stderr: MiniZinc ends its run with it, no window waits for Quit
    if (app.model_refused) return 1;
    if (app.model_settled) return 0;
    tk::run_main_loop(*app.frame);
    if (solution_to_stdout && app.solutions_printed == 0) std::cout << "=====UNKNOWN=====\n";
    std::cout << std::flush;
    return 0;
}
