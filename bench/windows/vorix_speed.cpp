// vorix at Speed 100 on one problem: the timer asks for 1000 ticks a second; this measures
// the cycles a second reached through the real windows (a solution restarts the run, as Run
// on a solved network does), then where the time of one tick goes, part by part, and the time
// of a full repaint of the network view's window.
//
//   vorix_speed FILE.csp [SECONDS] [ZOOM]   (needs an X server; the windows are shown)
//
// ZOOM: the network view is zoomed in with View > Zoom In until it reaches that factor, or as
// far as it goes with "max"; the window then shows the top of the middle of the virtual canvas.
#include <FL/Fl.H>
#include <FL/x.H>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "display/viewport.h"
#include "engine/vorix.h"
#include "windows/application.h"
#include "toolkit/toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Cycles per second of the event loop at Speed 100, restarting after each solution.
void measure_rate(VorixApp& app, double seconds) {
    unsigned long cycles = 0, solutions = 0;
    app.control_bar->adjust_speed(100);
    app.control_bar->run_network();
    const Clock::time_point start = Clock::now();
    unsigned seen = 0;
    while (seconds_since(start) < seconds) {
        Fl::wait(0.001);
        if (app.network->cycles >= seen) {
            cycles += app.network->cycles - seen;
        } else {
            cycles += app.network->cycles; // restarted: the new run's cycles
        }
        seen = app.network->cycles;
        if (app.control_bar->PAUSED) {
            ++solutions;
            app.control_bar->run_network();
            seen = app.network->cycles;
        }
    }
    app.control_bar->pause_network();
    const double elapsed = seconds_since(start);
    std::printf("rate: %.0f cycles/s over %.1f s (%lu cycles, %lu solutions; asked 1000)\n",
                cycles / elapsed, elapsed, cycles, solutions);
}

// The parts of one tick, each finished at the X server (XSync) before the clock is read.
void measure_parts(VorixApp& app, unsigned ticks) {
    double engine = 0, canvas_redraw = 0, chart = 0;
    app.control_bar->restart_network();
    for (unsigned i = 0; i < ticks; ++i) {
        Clock::time_point t = Clock::now();
        const int solved = app.network->iteration();
        app.progress_window->chart->append_energy(app.network->network_energy());
        engine += seconds_since(t);
        t = Clock::now();
        app.update_canvas();
        XSync(fl_display, False);
        canvas_redraw += seconds_since(t);
        t = Clock::now();
        app.progress_window->chart->update_xycanvas();
        XSync(fl_display, False);
        chart += seconds_since(t);
        if (solved) app.control_bar->restart_network();
    }
    const double us = 1e6 / ticks;
    std::printf("per tick: engine cycle %.0f us, network redraw %.0f us, chart and read-outs "
                "%.0f us, total %.0f us\n",
                engine * us, canvas_redraw * us, chart * us, (engine + canvas_redraw + chart) * us);
}

// Full repaints of the visible part of the network view, each finished at the server.
double repaint_ms(VorixApp& app, unsigned repaints) {
    app.repaint_canvas();
    XSync(fl_display, False);
    const Clock::time_point start = Clock::now();
    for (unsigned i = 0; i < repaints; ++i) {
        app.repaint_canvas();
        XSync(fl_display, False);
    }
    return seconds_since(start) * 1000 / repaints;
}

void measure_repaint(VorixApp& app) {
    const CanvasView view = app.main_canvas_view();
    std::printf("view: zoom %gx, virtual %d x %d, window %d x %d at (%d, %d)\n",
                app.main_view.zoom(), view.width, view.height, view.visible_width,
                view.visible_height, view.left, view.top);
    std::printf("full repaint of the window: %.2f ms", repaint_ms(app, 50));
    app.network->set_show_connections();
    std::printf(", with every node's connections shown %.2f ms\n", repaint_ms(app, 20));
    app.network->unset_show_connections();
    app.repaint_canvas();
}

// View > Zoom In until the factor is reached ("max": as far as it goes).
void zoom_to(VorixApp& app, const std::string& factor) {
    const double wanted = factor == "max" ? 1e9 : std::atof(factor.c_str());
    while (app.main_view.zoom() < wanted && app.main_view.can_zoom_in())
        app.view_selected("Zoom In");
    Fl::wait(0.2);
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: vorix_speed FILE.csp [SECONDS] [ZOOM|max]\n");
        return 2;
    }
    if (!tk::display_available()) {
        std::fprintf(stderr, "vorix_speed: no X display\n");
        return 2;
    }
    const double seconds = argc > 2 ? std::atof(argv[2]) : 5.0;
    const std::string zoom = argc > 3 ? argv[3] : "1";
    VorixApp app;
    tk::set_notice_responder([](const tk::Notice&) { return 1; });
    app.frame->show();
    Fl::wait(0.5);

    app.menu_notify_proc("Open...");
    app.chooser->pitemfile->set_value(argv[1]);
    app.chooser->ok_notify_proc();
    if (!app.network->loaded) {
        std::fprintf(stderr, "vorix_speed: could not load %s\n", argv[1]);
        return 1;
    }
    std::printf("%s: %u variables, %u constraint nodes\n", argv[1], app.network->num_variables,
                app.network->num_constraints);
    zoom_to(app, zoom);
    measure_repaint(app);
    if (app.main_view.zoom() > 1) {
        const CanvasView middle = app.main_canvas_view();
        app.scroll_main_view(0, 0); // the left end of the constraint grid
        measure_repaint(app);
        app.scroll_main_view(middle.left, middle.top);
    }
    measure_rate(app, seconds);
    measure_parts(app, 2000);
    return 0;
}
