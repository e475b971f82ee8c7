// The progress window: read-outs, segments at their coordinates, the rescale and the wrap.
#include "vorix_app.h"

#include <sstream>

#include "display/chart_axes.h"
#include "display/png_file.h"
#include "toolkit/menu_button.h"
#include "windows/save_picture.h"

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
        if (app->progress_window->chart->chart_numbers)
            app->view->choose("Chart Numbers"); // the plain chart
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

// Pausing after 100 cycles used to show an empty chart (it paged every 100 samples). Now the
// whole run stays on the chart: past its width every second sample is drawn, then every
// fourth, and the read-outs follow every cycle.
TEST_F(ProgressChart, TheWholeRunStaysOnTheChart) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    EnergyChart& chart = *app->progress_window->chart;
    const auto red = [&] {
        return count_pixels(chart.xychartcanvas, 41, 41, 396, baseline() - 41,
                            chart.xycolors[Colour::red]);
    };
    for (int i = 0; i < 98; ++i)
        app->control_bar->step_network();
    ASSERT_EQ(chart.energy.count, 99u);
    const int full = red();
    EXPECT_GT(full, 1000);
    for (const unsigned cycles : {99u, 100u, 101u, 250u, 420u}) {
        while (app->network->cycles < cycles)
            app->control_bar->step_network();
        SCOPED_TRACE(std::to_string(cycles) + " cycles");
        EXPECT_EQ(chart.energy.count, cycles + 1);
        EXPECT_EQ(app->progress_window->pitemcycle->value(), std::to_string(cycles));
        // the first sample at the left, red from the first segment on
        EXPECT_EQ(pixel(42, baseline() - 1), chart.xycolors[Colour::red]);
        EXPECT_GT(red(), full / 3);
        // drawn incrementally, the chart is what a full repaint draws
        const int incremental = red();
        chart.repaint_xycanvas();
        EXPECT_EQ(red(), incremental);
    }
}

// File > Save Energy...: the whole run as CSV, one line per cycle.
TEST_F(ProgressChart, SaveEnergyWritesTheRunAsCsv) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    for (int i = 0; i < 150; ++i)
        app->control_bar->step_network();
    std::ostringstream csv;
    ASSERT_TRUE(app->progress_window->chart->write_csv(csv));
    std::istringstream lines(csv.str());
    std::string line;
    ASSERT_TRUE(std::getline(lines, line));
    EXPECT_EQ(line, "cycle,energy");
    unsigned long cycle = 0;
    std::string last;
    while (std::getline(lines, line)) {
        last = line;
        EXPECT_EQ(line, std::to_string(cycle) + "," +
                            std::to_string(app->progress_window->chart->energy.at(
                                static_cast<unsigned>(cycle))));
        ++cycle;
    }
    EXPECT_EQ(cycle, 151u);
    EXPECT_EQ(last, "150," + std::to_string(app->network->network_energy()));
}

// The points drawn: all samples while they fit, then every second, fourth, ...; the history
// itself thins out only past its bound.
TEST(EnergyHistory, StrideAndThinning) {
    EXPECT_EQ(chart_points(520), 100u);
    EXPECT_EQ(chart_points(300), 100u);
    EXPECT_EQ(chart_points(920), 200u);
    EXPECT_EQ(plot_stride(100, 100, 1), 1u);
    EXPECT_EQ(plot_stride(101, 100, 1), 2u);
    EXPECT_EQ(plot_stride(200, 100, 1), 2u); // points at samples 0, 2, ..., 198
    EXPECT_EQ(plot_stride(201, 100, 1), 4u);
    EXPECT_EQ(plot_stride(150, 100, 4), 4u);
    EnergyHistory history(8);
    for (int e = 0; e < 20; ++e)
        history.append(e);
    EXPECT_EQ(history.count, 20u);
    EXPECT_LE(history.values.size(), 8u);
    EXPECT_EQ(history.per_sample, 4u);
    for (unsigned k = 0; k < 20; k += 4)
        EXPECT_EQ(history.at(k), int(k));
}

// View > Chart Numbers: off, nothing is drawn beside the axes; on, each number's tick stands
// where the chart's scale puts its energy or cycle; off again, the plain chart pixel for pixel.
TEST_F(ProgressChart, ChartNumbersFollowTheScaleAndGoWithoutATrace) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    while (app->network->network_energy() <= 50)
        app->control_bar->step_network(); // a scale that grew
    ASSERT_FALSE(app->progress_window->chart->chart_numbers);
    const int w = app->progress_window->chart->xychartcanvas->paint_width(), b = baseline();
    const unsigned long black = app->progress_window->chart->xycolors[Colour::black];
    auto snapshot = [&] {
        app->progress_window->chart->repaint_xycanvas();
        XSync(fl_display, False);
        RgbImage image;
        std::string error;
        EXPECT_TRUE(read_back_rgb(fl_display, fl_xid(app->progress_window->chart->xychartcanvas), w,
                                  app->progress_window->chart->xychartcanvas->paint_height(), image,
                                  error))
            << error;
        return image.pixels;
    };
    const std::vector<unsigned char> plain = snapshot();
    EXPECT_EQ(count_pixels(app->progress_window->chart->xychartcanvas, 0, 30, 36, b - 24, black),
              0);
    EXPECT_EQ(
        count_pixels(app->progress_window->chart->xychartcanvas, 41, b + 1, w / 2 - 45, 14, black),
        0);

    app->view->choose("Chart Numbers");
    ASSERT_TRUE(app->progress_window->chart->chart_numbers);
    app->progress_window->chart->repaint_xycanvas();
    ChartAxesFrame frame;
    frame.width = w;
    frame.height = app->progress_window->chart->xychartcanvas->paint_height();
    frame.top_energy = app->progress_window->chart->MaxValue;
    frame.first_cycle = 0;
    frame.axis_label = "Cycle";
    XFontStruct* font = app->view_style.fonts[5];
    ASSERT_NE(font, nullptr);
    const TextWidth width = [font](const std::string& text) {
        return XTextWidth(font, text.c_str(), static_cast<int>(text.size()));
    };
    const std::vector<AxisNumber> energies = energy_axis_numbers(frame, width, font->ascent);
    ASSERT_GE(energies.size(), 3u);
    for (const AxisNumber& number : energies) {
        EXPECT_EQ(number.tick_y0, y(std::stoi(number.text))) << number.text;
        EXPECT_EQ(pixel(38, number.tick_y0), black) << "energy tick " << number.text;
    }
    const std::vector<AxisNumber> cycles = cycle_axis_numbers(frame, width, font->ascent);
    ASSERT_GE(cycles.size(), 3u);
    for (const AxisNumber& number : cycles)
        EXPECT_EQ(pixel(40 + 4 * std::stoi(number.text), b + 2), black)
            << "cycle tick " << number.text;
    // Numbers beside the axes, none over the curve's area.
    EXPECT_GT(count_pixels(app->progress_window->chart->xychartcanvas, 0, 30, 36, b - 24, black),
              20);
    EXPECT_GT(
        count_pixels(app->progress_window->chart->xychartcanvas, 41, b + 1, w / 2 - 45, 14, black),
        20);

    app->view->choose("Chart Numbers");
    EXPECT_FALSE(app->progress_window->chart->chart_numbers);
    EXPECT_TRUE(snapshot() == plain) << "the plain chart differs after the numbers went";
}

// Nothing of a closed problem stays: the read-outs are emptied too.
TEST_F(ProgressChart, CloseLeavesBareAxesAndEmptyReadOuts) {
    ASSERT_TRUE(open_through_chooser(fixture("stuck_energy_grows.csp")));
    app->control_bar->step_network();
    app->control_bar->step_network();
    app->menu_notify_proc("Close");
    EXPECT_EQ(count_pixels(app->progress_window->chart->xychartcanvas, 41, 41, 396, baseline() - 41,
                           app->progress_window->chart->xycolors[Colour::red]),
              0);
    EXPECT_EQ(app->progress_window->pitemcycle->value(), "");
}

} // namespace
