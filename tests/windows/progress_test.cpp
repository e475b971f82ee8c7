// The progress window: read-outs, segments at their coordinates, the rescale and the wrap.
#include "vorix_app.h"

namespace {

using vorix_app::app;
using vorix_app::count_pixels;
using vorix_app::fixture;
using vorix_app::open_through_chooser;

class ProgressChart : public vorix_app::VorixTest {
  protected:
    void SetUp() override {
        VorixTest::SetUp();
        if (IsSkipped()) return;
        tk::testing::raise(app->progress_window->xychartframe);
        tk::testing::pump(0.05);
    }
    int baseline() const { return app->progress_window->chart->xychartcanvas->paint_height() - 40; }
    int y(int value) const {
        return int(baseline() -
                   value *
                       (double(app->progress_window->chart->xychartcanvas->paint_height() - 80) /
                        app->progress_window->chart->MaxValue));
    }
    unsigned long pixel(int x, int y) const {
        return tk::testing::read_pixel(app->progress_window->chart->xychartcanvas, x, y);
    }
    // The segment from (x0, y0) to (x1, y1): red down to the baseline, clear above the curve.
    void expect_segment(int x0, int y0, int x1, int y1) const {
        const int middle = (x0 + x1) / 2;
        EXPECT_EQ(pixel(middle, baseline() - 1), app->progress_window->chart->xycolors[Colour::red])
            << "x " << middle;
        EXPECT_EQ(pixel(middle, std::max(y0, y1) + 2),
                  app->progress_window->chart->xycolors[Colour::red])
            << "x " << middle;
        EXPECT_EQ(pixel(middle, std::min(y0, y1) - 2),
                  app->progress_window->chart->xycolors[Colour::white])
            << "x " << middle;
    }
};

TEST_F(ProgressChart, WholeChartDrawsEverySampleAtItsPlace) {
    app->progress_window->chart->reset_chart_scale();
    app->progress_window->chart->energy.reset();
    app->progress_window->chart->repaint_xycanvas();
    // Bare axes.
    EXPECT_EQ(pixel(40, 100), app->progress_window->chart->xycolors[Colour::black]);
    EXPECT_EQ(pixel(200, baseline()), app->progress_window->chart->xycolors[Colour::black]);
    EXPECT_EQ(pixel(41, 100), app->progress_window->chart->xycolors[Colour::white]);

    const int samples[] = {45, 30, 30, 10};
    for (int e : samples)
        app->progress_window->chart->append_energy(e);
    app->progress_window->chart->repaint_xycanvas();
    EXPECT_EQ(y(45), 40);
    // Segment k spans x 40 + 4(k-1) to 40 + 4k; the flat one at energy 30 is red below y(30).
    expect_segment(40, y(45), 44, y(30));
    expect_segment(48, y(30), 52, y(10));
    EXPECT_EQ(pixel(46, y(30) - 1), app->progress_window->chart->xycolors[Colour::white]);
    EXPECT_EQ(pixel(46, y(30) + 1), app->progress_window->chart->xycolors[Colour::red]);
    // Past the last sample nothing is drawn.
    EXPECT_EQ(pixel(60, baseline() - 1), app->progress_window->chart->xycolors[Colour::white]);
}

TEST_F(ProgressChart, UpdateAddsTheNewestSegmentAndTheReadOuts) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    EXPECT_EQ(app->progress_window->pitemcycle->value(), "0");
    app->control_bar->step_network();
    app->control_bar->step_network();
    const unsigned n = app->progress_window->chart->energy.count;
    ASSERT_EQ(n, 3u);
    EXPECT_EQ(app->progress_window->pitemcycle->value(), "2");
    EXPECT_EQ(app->progress_window->pitemenergy->value(),
              std::to_string(app->network->network_energy()));
    EXPECT_EQ(app->progress_window->pitemweights->value(),
              std::to_string(app->network->weights_changed));
    EXPECT_EQ(app->progress_window->pitemconstraints->value(), "1");
    const int x0 = 4 * n + 32, x1 = 4 * n + 36;
    expect_segment(x0, y(app->progress_window->chart->energy.values[n - 2]), x1,
                   y(app->progress_window->chart->energy.values[n - 1]));
    EXPECT_EQ(
        pixel(x1 + 2, baseline() - 1),
        app->progress_window->chart->xycolors[Colour::white]); // nothing past the newest sample
}

TEST_F(ProgressChart, EnergyAboveTheScaleWidensItAndRedrawsEverything) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    while (app->network->network_energy() <= 50)
        app->control_bar->step_network();
    EXPECT_EQ(app->progress_window->chart->MaxValue, app->network->network_energy());
    const unsigned n = app->progress_window->chart->energy.count;
    // The newest sample touches the top of the vertical axis.
    EXPECT_EQ(y(app->progress_window->chart->energy.values[n - 1]), 40);
    EXPECT_EQ(pixel(40 + 4 * (n - 1) - 1, 42), app->progress_window->chart->xycolors[Colour::red]);
    // The first sample (energy 1) is redrawn at the new scale, near the baseline.
    EXPECT_EQ(pixel(42, y(3)), app->progress_window->chart->xycolors[Colour::white]);
}

// The scale follows the samples, not the drawing: a hidden chart widens too, and shows the
// wider scale when it comes back.
TEST_F(ProgressChart, HiddenChartWidensWithTheSamplesAndShowsTheNewScale) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    app->progress_window->xychartframe->hide();
    while (app->network->network_energy() <= 50)
        app->control_bar->step_network();
    EXPECT_EQ(app->progress_window->chart->MaxValue, app->network->network_energy());
    app->progress_window->xychartframe->show();
    ASSERT_TRUE(tk::testing::show_and_wait(app->progress_window->xychartframe));
    tk::testing::raise(app->progress_window->xychartframe);
    tk::testing::pump(0.1);
    const unsigned n = app->progress_window->chart->energy.count;
    EXPECT_EQ(app->progress_window->chart->MaxValue,
              app->network->network_energy()); // drawing left it alone
    EXPECT_EQ(pixel(40 + 4 * (n - 1) - 1, 42), app->progress_window->chart->xycolors[Colour::red]);
    EXPECT_EQ(pixel(42, y(3)), app->progress_window->chart->xycolors[Colour::white]);
}

TEST_F(ProgressChart, TheHundredthSampleClearsTheChartAndTheReadOutsWait) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    for (int i = 0; i < 98; ++i)
        app->control_bar->step_network();
    ASSERT_EQ(app->progress_window->chart->energy.count, 99u);
    EXPECT_GT(count_pixels(app->progress_window->chart->xychartcanvas, 41, 41, 396, baseline() - 41,
                           app->progress_window->chart->xycolors[Colour::red]),
              1000);
    app->control_bar->step_network(); // the 100th sample: the ring wraps
    ASSERT_EQ(app->progress_window->chart->energy.count, 0u);
    EXPECT_EQ(count_pixels(app->progress_window->chart->xychartcanvas, 41, 41, 396, baseline() - 41,
                           app->progress_window->chart->xycolors[Colour::red]),
              0);
    EXPECT_EQ(app->progress_window->pitemcycle->value(), "98");
    app->control_bar->step_network(); // n = 1: nothing drawn, read-outs still wait
    EXPECT_EQ(app->progress_window->pitemcycle->value(), "98");
    app->control_bar->step_network(); // n = 2: the first segment again at the left
    EXPECT_EQ(app->progress_window->pitemcycle->value(), "101");
    EXPECT_EQ(pixel(42, baseline() - 1), app->progress_window->chart->xycolors[Colour::red]);
}

TEST_F(ProgressChart, CloseLeavesBareAxesAndTheLastNumbers) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    app->control_bar->step_network();
    app->control_bar->step_network();
    app->menu_notify_proc("Close");
    EXPECT_EQ(count_pixels(app->progress_window->chart->xychartcanvas, 41, 41, 396, baseline() - 41,
                           app->progress_window->chart->xycolors[Colour::red]),
              0);
    EXPECT_EQ(app->progress_window->pitemcycle->value(), "2");
}

} // namespace
