// The control bar: Run, Step, Pause and Restart drive the network in time through the
// interval timer, whose client is the control bar's frame; the Speed slider sets its period.
#include "windows/control_bar.h"

#include "engine/vorix.h"
#include "windows/energy_chart.h"
#include "windows/bitmaps/iconconbar.h"
#include "windows/bitmaps/pause.h"
#include "windows/bitmaps/restart.h"
#include "windows/bitmaps/run.h"
#include "windows/bitmaps/step.h"
#include "toolkit/toolkit.h"

#include <FL/Fl_Value_Slider.H>

namespace {

// The panel's colours: the toolkit's four control colours, then white, red, black, blue
// and orange at indices 4 to 8.
const std::vector<tk::Rgb> control_palette = {
    {192, 192, 192}, {255, 255, 255}, {128, 128, 128}, {0, 0, 0},      {255, 255, 255},
    {255, 0, 0},     {0, 0, 0},       {0, 0, 255},     {250, 130, 80},
};

// The slowest and fastest timer periods, microseconds.
const long period_per_step_us = 5000; // value v from 1 to 99: (100 - v) steps
const long fastest_period_us = 1000;  // value 100

} // namespace

// The period is handed over here, so a changed timer_period_us needs another start to act;
// adjust_speed() does this while the network runs.
void ControlBar::start_timer() {
    tk::timer_start(controlbarframe, timer_period_us, [this] { iteration(); });
}

void ControlBar::stop_timer() {
    tk::timer_stop(controlbarframe);
}

bool ControlBar::loaded() const {
    return network && network->loaded;
}

void ControlBar::show_solved_notice() {
    tk::Notice notice;
    notice.lines = {"VORIX", "Problem Solved"};
    notice.x_font = view_style.fonts[4];
    notice.owner = host.notice_owner();
    tk::notice_prompt(notice);
}

// The Evolutionary model stops learning when its evolved nodes fill their tables; the run is
// paused once and the user told in plain words.
void ControlBar::pause_if_memory_exceeded() {
    // While the network does not report the overflow, the notice is rearmed for the next one.
    if (!network->memory_exceeded) {
        memory_notice_given = false;
        return;
    }
    // Further steps on a network that is still full neither pause nor tell the user again.
    if (memory_notice_given) return;
    memory_notice_given = true;
    // The timer is stopped before the notice, so no tick runs a cycle while it is up.
    stop_timer();
    PAUSED = 1;
    tk::Notice notice;
    notice.lines = {"Allocated memory exceeded",
                    "The Evolutionary model has made as many evolved nodes as it can hold "
                    "(10000 on one variable or 50000 in all).",
                    "The run is paused; press Restart to start again."};
    notice.owner = host.notice_owner();
    tk::notice_prompt(notice);
}

// One cycle and what follows it: the energy sample, the redraws, a found solution.
void ControlBar::run_one_cycle() {
    SolFound = network->iteration();
    // The sample goes in before update_xycanvas(), which draws the segment ending at the newest
    // sample.
    chart.append_energy(network->network_energy());
    host.update_canvas();
    chart.update_xycanvas();
    // A solution ends the run and returns before the memory check, so one cycle gives at most one
    // of the two notices.
    if (SolFound == 1) {
        host.update_canvas();
        stop_timer();
        host.show_solved(network->cycles);
        host.print_found_solution();
        show_solved_notice();
        PAUSED = 1;
        return;
    }
    pause_if_memory_exceeded();
}

ControlBar::ControlBar(tk::Frame* owner, VORIX* const& app_network, EnergyChart& progress_chart,
                       const ViewStyle& style, Host& app)
    : network(app_network), chart(progress_chart), view_style(style), host(app) {
    control_cms = new tk::ColorMap(control_palette);
    controlbarframe = new tk::Frame(owner, "VORIX:Control Bar");
    controlbarpanel = new tk::Panel(*controlbarframe);

    struct ButtonSpec {
        const unsigned char* bits;
        int color;
        void (ControlBar::*notify)();
        const char* help_key;
    };
    const ButtonSpec buttons[4] = {
        {run_bits, 7, &ControlBar::run_network, "vorix:Run Button"},
        {step_bits, 7, &ControlBar::step_network, "vorix:Step Button"},
        {pause_bits, 7, &ControlBar::pause_network, "vorix:Pause Button"},
        {restart_bits, 5, &ControlBar::restart_network, "vorix:Restart Button"},
    };
    for (int i = 0; i < 4; ++i) {
        // The lambda copies the method pointer, because the `buttons` table is gone once the
        // constructor returns.
        const auto notify = buttons[i].notify;
        ControlButton[i] =
            new tk::Button(*controlbarpanel, buttons[i].bits, control_cms->color(buttons[i].color),
                           [this, notify] { (this->*notify)(); });
        ControlButton[i]->set_help(buttons[i].help_key);
        ControlButton[i]->set_active(false);
    }
    controlbarpanel->new_row();
    speed_slider = new tk::Slider(*controlbarpanel, "Speed", 0, 100, 80, 200, 11,
                                  [this](int value) { adjust_speed(value); });
    speed_slider->widget()->labelcolor(control_cms->color(6));
    speed_slider->widget()->textcolor(control_cms->color(6));
    speed_slider->set_help("vorix:Speed Slider");

    controlbarframe->set_icon(iconconbar_bits);
    controlbarpanel->fit();
    controlbarframe->fit();
    // This matches the slider's starting value 80: (100 - 80) * 5000 = 100000 microseconds, or ten
    // ticks a second.
    timer_period_us = 100000;
}

// The returned 0 is no result: a solution is reported through SolFound. A tick without a loaded
// problem does nothing.
int ControlBar::iteration() {
    if (!loaded()) return 0;
    run_one_cycle();
    return 0;
}

void ControlBar::run_network() {
    // Restarting comes first because restart_network() stops the timer and sets PAUSED to 1; both
    // are undone by the lines that follow.
    if (SolFound == 1) restart_network();
    start_timer();
    PAUSED = 0;
}

void ControlBar::step_network() {
    if (!loaded()) return;
    stop_timer();
    // After a solution the step is the first cycle of a new run, since restart_network() clears
    // SolFound and has the host start afresh.
    if (SolFound == 1) restart_network();
    run_one_cycle();
}

void ControlBar::pause_network() {
    stop_timer();
    PAUSED = 1;
}

void ControlBar::restart_network() {
    if (!loaded()) return;
    stop_timer();
    host.start_new_run();
    PAUSED = 1;
    SolFound = 0;
    memory_notice_given = false;
}

// From 1 to 99 the period falls by 5000 microseconds per unit: 1 gives 495000, 99 gives 5000. At
// 100 the formula would give 0, so that value has its own period.
void ControlBar::adjust_speed(int value) {
    if (value >= 1 && value <= 99) {
        timer_period_us = (100 - value) * period_per_step_us;
    } else if (value == 100) {
        timer_period_us = fastest_period_us;
    } else {
        // At 0 the timer stops but PAUSED and the period stay as they are, so a running network
        // goes on when the slider leaves 0.
        stop_timer();
        return;
    }
    if (PAUSED == 0) start_timer();
}

// The run state ends as after restart_network(), but the host is not asked for a new run.
void ControlBar::activate_buttons() {
    for (tk::Button* button : ControlButton)
        button->set_active(true);
    stop_timer();
    PAUSED = 1;
    SolFound = 0;
    memory_notice_given = false;
}

void ControlBar::inactivate_buttons() {
    for (tk::Button* button : ControlButton)
        button->set_active(false);
}
