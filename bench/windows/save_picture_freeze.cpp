// SPDX-License-Identifier: MIT
// How long File > Save Picture... keeps the window from drawing: the network view zoomed in,
// saved through the chooser as the user does, while a 5 ms timeout of the event loop notes
// when it runs. Prints how long the chooser's OK held the loop, the longest gap between two
// runs of the timeout, and the time until the footer said "Saved ...".
//
//   save_picture_freeze FILE.csp OUT.png [ZOOM] [REPEATS]   (needs an X server)
#include <FL/Fl.H>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/vorix.h"
#include "windows/application.h"
#include "toolkit/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

double ms_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// The event loop's pulse: every run of the timeout notes the longest gap since the one before.
struct Pulse {
    Clock::time_point last = Clock::now();
    double longest_gap_ms = 0;

    static void tick(void* self) {
        Pulse& pulse = *static_cast<Pulse*>(self);
        const Clock::time_point now = Clock::now();
        pulse.longest_gap_ms = std::max(pulse.longest_gap_ms, ms_between(pulse.last, now));
        pulse.last = now;
        Fl::repeat_timeout(0.005, tick, self);
    }
};

bool saved(VorixApp& app) {
    return app.frame->footer_left().rfind("Saved ", 0) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: save_picture_freeze FILE.csp OUT.png [ZOOM] [REPEATS]\n");
        return 2;
    }
    if (!tk::display_available()) {
        std::fprintf(stderr, "save_picture_freeze: no X display\n");
        return 2;
    }
    const double zoom = argc > 3 ? std::atof(argv[3]) : 8;
    const int repeats = argc > 4 ? std::atoi(argv[4]) : 3;
    VorixApp app;
    tk::set_notice_responder([](const tk::Notice&) { return 1; }); // Replace
    app.frame->show();
    Fl::wait(0.5);
    app.menu_notify_proc("Open...");
    app.chooser->pitemfile->set_value(argv[1]);
    app.chooser->ok_notify_proc();
    if (!app.network->loaded) {
        std::fprintf(stderr, "save_picture_freeze: could not load %s\n", argv[1]);
        return 1;
    }
    while (app.main_view.zoom() < zoom && app.main_view.can_zoom_in())
        app.view_selected("Zoom In");
    const CanvasView view = app.main_canvas_view();
    std::printf("%s at %gx: picture %d x %d\n", argv[1], app.main_view.zoom(), view.width,
                view.height);

    for (int run = 0; run < repeats; ++run) {
        app.frame->set_footer_left("");
        app.menu_notify_proc("Save Picture...");
        app.save_picture_dialog->pitemview->set_value(0); // Network
        app.save_picture_dialog->choose_picture_file();
        app.chooser->pitemfile->set_value(argv[2]);
        Fl::wait(0.2);

        Pulse pulse;
        Fl::add_timeout(0.005, Pulse::tick, &pulse);
        const Clock::time_point start = Clock::now();
        pulse.last = start;
        app.chooser->ok_notify_proc();
        const double ok_ms = ms_between(start, Clock::now());
        while (!saved(app) && ms_between(start, Clock::now()) < 60000)
            Fl::wait(0.01);
        const double done_ms = ms_between(start, Clock::now());
        Pulse::tick(&pulse); // the gap up to now counts too
        Fl::remove_timeout(Pulse::tick, &pulse);
        std::printf("run %d: OK returned after %.0f ms, longest gap of the event loop %.0f ms, "
                    "\"Saved\" after %.0f ms%s\n",
                    run + 1, ok_ms, pulse.longest_gap_ms, done_ms,
                    saved(app) ? "" : " (not saved)");
    }
    return 0;
}
