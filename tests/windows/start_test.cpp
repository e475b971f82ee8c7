// The Start choice and the Prune box: the greedy start reached on the desktop is the one
// vorix-batch --start greedy reaches for the same seed; pruned labels are drawn greyed, a CSP
// file opens without pruning (its picture as it always was), a compiled model with it, and a
// problem that pruning proves to have no solution says so.
#include "vorix_app.h"

#include "display/view_layout.h"
#include "engine/labels_text.h"
#include "engine/variable.h"
#include "windows/control_bar.h"

#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Round_Button.H>

#include <cstdio>

namespace {

using vorix_app::app;
using vorix_app::notices;

// The labels vorix-batch prints for its start of a file, before any cycle.
std::string batch_start_labels(const std::string& csp, const char* start, long seed) {
    const std::string command = std::string(VORIX_BATCH) + " --start " + start +
                                " --max-cycles 0 --seed " + std::to_string(seed) + " " + csp;
    std::string line;
    if (FILE* out = popen(command.c_str(), "r")) {
        char buffer[4096];
        while (std::fgets(buffer, sizeof buffer, out))
            line += buffer;
        pclose(out);
    }
    const std::size_t at = line.find("labels=");
    if (at == std::string::npos) return "<no labels in: " + line + ">";
    const std::size_t end = line.find('\n', at);
    return line.substr(at + 7, end == std::string::npos ? std::string::npos : end - at - 7);
}

class StartChoice : public vorix_app::VorixTest {
  protected:
    void TearDown() override {
        choose_start(0);
        VorixTest::TearDown();
    }
    // As a click on the choice's entry does.
    static void choose_start(int entry) {
        app->pitemstart->set_value(entry);
        app->pitemstart->button(entry)->do_callback();
    }
    static void tick_prune(bool on) {
        app->pitemprune->set_value(0, on);
        app->pitemprune->box(0)->do_callback();
        tk::testing::pump(0.05);
    }
    // The network started again as vorix-batch starts a run of this seed.
    static void restart_seeded(long seed) {
        app->network->random.seed(seed);
        app->control_bar->restart_network();
    }
    // Pixels of a colour on the ring of label (v, a): its box's edge rows and columns.
    static int ring_pixels(unsigned v, unsigned a, unsigned long pixel) {
        const CanvasView view = app->main_canvas_view();
        const Box box = label_box(network_label_area(*app->network, virtual_size(view)), v, a);
        return vorix_app::count_pixels(app->canvas, box.left - view.left, box.top - view.top,
                                       box.side + 1, box.side + 1, pixel);
    }
};

TEST_F(StartChoice, GreedyReachesTheBatchToolsGreedyStart) {
    const std::string csp = std::string(VORIX_SOURCE_DIR) + "/CSPFiles/queens8.csp";
    EXPECT_EQ(app->pitemstart->value(), 0); // Random at start: the network's own start
    ASSERT_TRUE(vorix_app::open_through_chooser(csp));
    choose_start(1);
    for (long seed : {1L, 7L, 12345L}) {
        SCOPED_TRACE(seed);
        restart_seeded(seed);
        const std::string greedy = labels_text(*app->network);
        EXPECT_EQ(greedy, batch_start_labels(csp, "greedy", seed));
        EXPECT_NE(greedy, batch_start_labels(csp, "random", seed)); // the choice made a difference
    }
    choose_start(0);
    restart_seeded(1);
    EXPECT_EQ(labels_text(*app->network), batch_start_labels(csp, "random", 1));
}

TEST_F(StartChoice, PrunedLabelsAreDrawnGreyed) {
    const unsigned long grey = app->view_style.pruned_pixel;
    const unsigned long black = app->view_style.colors[Colour::black];
    ASSERT_TRUE(app->view_style.has_pruned_pixel);
    ASSERT_TRUE(vorix_app::open_through_chooser(vorix_app::fixture("pruned_labels.csp")));
    // A CSP file opens unpruned: no grey anywhere, every ring black.
    EXPECT_FALSE(app->pitemprune->value(0));
    tk::testing::pump(0.1);
    EXPECT_EQ(vorix_app::count_pixels(app->canvas, 0, 0, app->canvas->w(), app->canvas->h(), grey),
              0);
    EXPECT_GT(ring_pixels(0, 0, black), 0);

    tick_prune(true);
    // <0,0>, <0,2> and <1,1> are gone: greyed rings; the others stay black.
    const struct {
        unsigned v, a;
        bool pruned;
    } labels[] = {{0, 0, true},  {0, 2, true},  {1, 1, true},
                  {0, 1, false}, {1, 0, false}, {2, 1, false}};
    for (const auto& label : labels) {
        SCOPED_TRACE("label <" + std::to_string(label.v) + "," + std::to_string(label.a) + ">");
        EXPECT_EQ(ring_pixels(label.v, label.a, grey) > 0, label.pruned);
        EXPECT_EQ(ring_pixels(label.v, label.a, black) > 0, !label.pruned);
    }
    // No start switches a pruned label on, and the cycle's redraw keeps them grey.
    for (long seed = 1; seed <= 20; ++seed) {
        restart_seeded(seed);
        EXPECT_EQ(app->network->variables[0]->value, 1);
        EXPECT_NE(app->network->variables[1]->value, 1);
    }
    app->control_bar->step_network();
    tk::testing::pump(0.05);
    EXPECT_GT(ring_pixels(0, 0, grey), 0);
    EXPECT_EQ(ring_pixels(0, 0, black), 0);

    tick_prune(false);
    EXPECT_EQ(ring_pixels(0, 0, grey), 0);
    EXPECT_GT(ring_pixels(0, 0, black), 0);
    for (const auto& lines : notices)
        EXPECT_NE(lines.front(), "The problem has no solution:");
}

TEST_F(StartChoice, ProvedWithoutSolutionIsTold) {
    ASSERT_TRUE(vorix_app::open_through_chooser(vorix_app::fixture("pruned_empty.csp")));
    EXPECT_TRUE(notices.empty()); // unpruned, it opens as always
    tick_prune(true);
    EXPECT_TRUE(vorix_app::notice_given(
        {"The problem has no solution:", "pruning left variable 0 without a label"}));
    // The network still runs, unpruned.
    restart_seeded(1);
    EXPECT_TRUE(app->network->pruned_labels.empty());
}

TEST_F(StartChoice, ACompiledModelOpensPrunedACspFileNot) {
    ASSERT_TRUE(vorix_app::open_through_chooser(vorix_app::fixture("three_differ.fzn")));
    EXPECT_TRUE(app->pitemprune->value(0));
    ASSERT_TRUE(vorix_app::open_through_chooser(vorix_app::fixture("pruned_labels.csp")));
    EXPECT_FALSE(app->pitemprune->value(0));
    EXPECT_TRUE(app->network->pruned_labels.empty());
}

} // namespace
