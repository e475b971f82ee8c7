// The control bar drives the network through the interval timer whose client is its frame.
#include "vorix_app.h"

namespace {

using vorix_app::app;
using vorix_app::fixture;
using vorix_app::open_through_chooser;

// Calls the control bar's run, pause, step, restart and speed methods directly and checks the
// effect on the interval timer, the cycle count, the energy chart and the notices. timer_on and
// period ask the toolkit about the timer registered for the control bar's frame, while
// timer_period_us and PAUSED are the control bar's own record. The two can disagree on purpose, as
// with the slider at zero, so tests check both. The tests load a problem through the chooser
// before running, and those that need ticks pump the event loop.
class RunControl : public vorix_app::VorixTest {
  protected:
    bool timer_on() const { return tk::timer_running(app->control_bar->controlbarframe); }
    long period() const { return tk::timer_period(app->control_bar->controlbarframe); }
    // True only when every button is active, so a false result shows that at least one is
    // inactive, not that all are.
    bool buttons_active() const {
        for (tk::Button* button : app->control_bar->ControlButton)
            if (!button->is_active()) return false;
        return true;
    }
};

struct SpeedCase {
    int value;
    long period_us;
};

class SpeedWhileRunning : public RunControl, public ::testing::WithParamInterface<SpeedCase> {};

TEST_P(SpeedWhileRunning, SetsThePeriodAndRestartsTheTimer) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    app->control_bar->run_network();
    // The speed changes after run_network, so the timer already runs with the old period and has
    // to take the new one without a pause in between.
    app->control_bar->adjust_speed(GetParam().value);
    EXPECT_TRUE(timer_on());
    EXPECT_EQ(period(), GetParam().period_us);
    EXPECT_EQ(app->control_bar->timer_period_us, GetParam().period_us);
    EXPECT_EQ(app->control_bar->PAUSED, 0);
}

// Values 1 to 99 here follow (100 - value) * 5000 microseconds: 80 gives 20 * 5000 = 100000. At
// 100 that product would be 0, and the expected period is 1000 instead.
INSTANTIATE_TEST_SUITE_P(Slider, SpeedWhileRunning,
                         ::testing::Values(SpeedCase{1, 495000}, SpeedCase{80, 100000},
                                           SpeedCase{50, 250000}, SpeedCase{99, 5000},
                                           SpeedCase{100, 1000}));

TEST_F(RunControl, ButtonsInactiveUntilALoadThenPausedAtPeriod100000) {
    EXPECT_FALSE(buttons_active());
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    EXPECT_TRUE(buttons_active());
    EXPECT_FALSE(timer_on());
    EXPECT_EQ(app->control_bar->PAUSED, 1);
    app->control_bar->run_network();
    EXPECT_TRUE(timer_on());
    // No slider call came before, so this is the starting period, the same one that slider value
    // 80 gives.
    EXPECT_EQ(period(), 100000);
    app->control_bar->pause_network();
    EXPECT_FALSE(timer_on());
    EXPECT_EQ(app->control_bar->PAUSED, 1);
}

TEST_F(RunControl, SliderAtZeroHaltsAndKeepsPeriodAndPausedThenResumes) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    app->control_bar->run_network();
    app->control_bar->adjust_speed(0);
    EXPECT_FALSE(timer_on());
    EXPECT_EQ(app->control_bar->timer_period_us, 100000);
    // PAUSED stays 0 although the timer is off. That is how the next nonzero speed can start the
    // timer again without run_network.
    EXPECT_EQ(app->control_bar->PAUSED, 0);
    app->control_bar->adjust_speed(50);
    EXPECT_TRUE(timer_on());
    EXPECT_EQ(period(), 250000);
}

TEST_F(RunControl, SliderWhilePausedChangesThePeriodOnly) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    // Here PAUSED is 1, so the same call that resumes a halted run only stores the period, and
    // run_network picks it up later.
    app->control_bar->adjust_speed(99);
    EXPECT_FALSE(timer_on());
    EXPECT_EQ(app->control_bar->timer_period_us, 5000);
    app->control_bar->run_network();
    EXPECT_EQ(period(), 5000);
}

TEST_F(RunControl, TicksRunCyclesAndPauseThenRunResumesTheSameRun) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    app->control_bar->adjust_speed(100);
    app->control_bar->run_network();
    ASSERT_TRUE(tk::testing::pump_until([] { return app->network->cycles >= 5; }));
    app->control_bar->pause_network();
    const unsigned cycles = app->network->cycles;
    // 0.05 s is 50 periods of 1000 microseconds, so a timer left running would show up as extra
    // cycles.
    tk::testing::pump(0.05);
    EXPECT_EQ(app->network->cycles, cycles);
    app->control_bar->run_network();
    ASSERT_TRUE(tk::testing::pump_until([&] { return app->network->cycles > cycles; }));
    EXPECT_GT(app->network->cycles, cycles); // resumed, not restarted
}

TEST_F(RunControl, StepOnASolvedNetworkRestartsFirst) {
    ASSERT_TRUE(open_through_chooser(fixture("no_constraints_solved_at_once.csp")));
    app->control_bar->step_network();
    ASSERT_EQ(app->control_bar->SolFound, 1);
    EXPECT_EQ(app->network->cycles, 1u);
    EXPECT_TRUE(vorix_app::notice_given({"VORIX", "Problem Solved"}));
    EXPECT_EQ(app->control_bar->PAUSED, 1);

    // Drops the first solution's notice so that the count below covers the second step alone.
    vorix_app::notices.clear();
    app->control_bar->step_network();
    EXPECT_EQ(app->network->cycles, 1u); // restarted (0), then one cycle of the new run
    // One sample comes from the restart and one from the cycle that follows.
    EXPECT_EQ(app->progress_window->chart->energy.count, 2u);
    EXPECT_EQ(vorix_app::notices.size(), 1u);
}

TEST_F(RunControl, RunOnASolvedNetworkRestartsThenStopsAtTheSolution) {
    ASSERT_TRUE(open_through_chooser(fixture("no_constraints_solved_at_once.csp")));
    app->control_bar->step_network();
    ASSERT_EQ(app->control_bar->SolFound, 1);
    vorix_app::notices.clear();
    app->control_bar->run_network();
    // Checked before the event loop is pumped: the restart happens inside run_network itself, not
    // on the first tick.
    EXPECT_EQ(app->network->cycles, 0u);
    EXPECT_EQ(app->control_bar->SolFound, 0);
    EXPECT_TRUE(timer_on());
    ASSERT_TRUE(tk::testing::pump_until([] { return !vorix_app::notices.empty(); }));
    EXPECT_EQ(vorix_app::notices[0], (std::vector<std::string>{"VORIX", "Problem Solved"}));
    EXPECT_FALSE(timer_on()); // stopped before the notice
    EXPECT_EQ(app->control_bar->PAUSED, 1);
    EXPECT_EQ(app->network->cycles, 1u);
}

TEST_F(RunControl, RestartStartsANewRunWithOneSample) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    // Gives the run cycles and chart samples, so that the zero count and single sample below prove
    // a reset.
    for (int i = 0; i < 3; ++i)
        app->control_bar->step_network();
    app->control_bar->run_network();
    app->control_bar->restart_network();
    EXPECT_FALSE(timer_on());
    EXPECT_EQ(app->control_bar->PAUSED, 1);
    EXPECT_EQ(app->network->cycles, 0u);
    EXPECT_EQ(app->progress_window->chart->energy.count, 1u);
    EXPECT_EQ(app->progress_window->chart->energy.values[0], app->network->network_energy());
}

TEST_F(RunControl, LoadingWhileRunningPausesWithTheButtonsActive) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    app->control_bar->run_network();
    ASSERT_TRUE(open_through_chooser(fixture("ring4_neighbours_differ.csp")));
    EXPECT_FALSE(timer_on());
    EXPECT_EQ(app->control_bar->PAUSED, 1);
    EXPECT_TRUE(buttons_active());
}

TEST_F(RunControl, CloseWhileRunningLeavesTheTimerWhoseTicksDoNothing) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    app->control_bar->adjust_speed(100);
    app->control_bar->run_network();
    app->menu_notify_proc("Close");
    EXPECT_TRUE(timer_on());
    EXPECT_FALSE(buttons_active());
    EXPECT_EQ(app->frame->title(), "VORIX V1.0");
    // About 100 periods of 1000 microseconds pass with no network loaded; the ticks must add no
    // chart sample and give no notice.
    tk::testing::pump(0.1);
    EXPECT_EQ(app->network->loaded, 0);
    EXPECT_EQ(app->progress_window->chart->energy.count, 0u);
    EXPECT_TRUE(vorix_app::notices.empty());
}

TEST_F(RunControl, EvolvedNodeLimitPausesTheRunWithANoticeOnce) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    app->pitemmodel->set_value(2);
    app->model_selected(2);
    app->control_bar->adjust_speed(100);
    app->control_bar->run_network();
    // Waits up to 60 s, since many cycles may pass before the limit is reached.
    ASSERT_TRUE(tk::testing::pump_until([] { return !vorix_app::notices.empty(); }, 60));
    EXPECT_EQ(app->network->memory_exceeded, 1);
    EXPECT_EQ(vorix_app::notices[0][0], "Allocated memory exceeded");
    EXPECT_FALSE(timer_on());
    EXPECT_EQ(app->control_bar->PAUSED, 1);
    app->control_bar->step_network(); // goes on without learning; the notice is not repeated
    EXPECT_EQ(vorix_app::notices.size(), 1u);
    // A restart also clears the flag that the limit set.
    app->control_bar->restart_network();
    EXPECT_EQ(app->network->memory_exceeded, 0);
}

} // namespace
