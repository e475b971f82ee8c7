// SPDX-License-Identifier: MIT
// A MiniZinc model on the desktop keeps its own names: the inspection line ("q[3] = 2",
// "grid[2,3] = 1"), the explanation, the assignment window and the saved solution, which is
// what minizinc prints for the model; a model that needs data asks for its .dzn. The cell
// view of a large network: a colour scale, inspection on middle-hold, a word on Connections.
#include "vorix_app.h"

#include "support/minizinc_flattening.h"

#include "display/block_layout.h"
#include "display/layout.h"
#include "display/network_view.h"
#include "display/view_layout.h"
#include "engine/variable.h"
#include "toolkit/message.h"
#include "toolkit/scroll_list.h"

#include <sys/stat.h>
#include <unistd.h>

#include <FL/Fl_Hold_Browser.H>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

using vorix_app::app;
using vorix_app::notices;

// A model with a one- and a two-dimensional array, its data beside it, and a copy of it in a
// folder of its own without data.
class ModelFiles {
  public:
    ModelFiles() {
        char pattern[] = "/tmp/vorix_names_XXXXXX";
        if (!mkdtemp(pattern)) return;
        dir_ = pattern;
        const char* model =
            "include \"alldifferent.mzn\";\nint: n;\narray[1..n] of var 1..n: q;\n"
            "array[1..2, 1..3] of var 1..3: grid;\nconstraint alldifferent(q);\n"
            "constraint forall(i in 1..2)(alldifferent([grid[i, j] | j in 1..3]));\n"
            "solve satisfy;\noutput [\"queens \\(q)\\n\", \"rows \\(grid)\\n\"];\n";
        std::ofstream(file("named.mzn")) << model;
        std::ofstream(file("named.dzn")) << "n = 4;\n";
        mkdir(file("needy").c_str(), 0700);
        std::ofstream(file("needy/needy.mzn")) << model;
    }
    ~ModelFiles() {
        if (!dir_.empty()) [[maybe_unused]]
            const int rc = std::system(("rm -rf " + dir_).c_str());
    }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    bool ok() const { return !dir_.empty(); }

  private:
    std::string dir_;
};

class ModelNamesWindow : public vorix_app::VorixTest {
  protected:
    void SetUp() override {
        VorixTest::SetUp();
        if (IsSkipped()) return;
        if (MiniZincFlattening::find_minizinc().empty()) GTEST_SKIP() << "no minizinc on the PATH";
        setenv("MZN_SOLVER_PATH", MZN_SOLVERS, 1);
        ASSERT_TRUE(files.ok());
    }
    void TearDown() override {
        if (app) app->ask_data_file = nullptr;
        VorixTest::TearDown();
    }
    // The problem variable the model calls `name`, or -1.
    static int variable_named(const std::string& name) {
        const VariableMap* names = app->flatzinc_names();
        for (std::size_t v = 0; names && v < names->size(); ++v)
            if ((*names)[v].name == name) return static_cast<int>(v);
        return -1;
    }
    // The footer while the middle button is held over label (v, a).
    static std::string inspect_label(unsigned v, unsigned a) {
        const CanvasView view = app->main_canvas_view();
        const Box box = label_box(network_label_area(*app->network, virtual_size(view)), v, a);
        const int x = box.left + box.side / 2 - view.left, y = box.top + box.side / 2 - view.top;
        tk::testing::press(app->canvas, 2, x, y);
        const std::string footer = app->frame->footer_left();
        tk::testing::release(app->canvas, 2, x, y);
        return footer;
    }
    ModelFiles files;
};

TEST_F(ModelNamesWindow, TheModelsNamesOnTheInspectionLineAndInTheExplanation) {
    ASSERT_TRUE(vorix_app::open_through_chooser(files.file("named.mzn")))
        << (notices.empty() ? "" : notices[0].back());
    // Every variable of the problem is an element of q or grid, by its index.
    const VariableMap* names = app->flatzinc_names();
    ASSERT_NE(names, nullptr);
    std::set<std::string> seen;
    for (const MappedVariable& v : *names) {
        EXPECT_TRUE(std::regex_match(v.name, std::regex(R"(q\[[1-4]\]|grid\[[12],[1-3]\])")))
            << v.name;
        seen.insert(v.name);
    }
    EXPECT_EQ(seen.size(), names->size());
    EXPECT_EQ(seen.count("q[3]"), 1u);
    EXPECT_EQ(seen.count("grid[2,3]"), 1u);

    for (const std::string name : {"q[3]", "grid[2,3]"}) {
        const int v = variable_named(name);
        ASSERT_GE(v, 0) << name;
        const std::string footer = inspect_label(static_cast<unsigned>(v), 1);
        EXPECT_EQ(footer.substr(0, 12), "Total Input:") << footer;
        const std::string tail = "  " + name + " = " + (*names)[std::size_t(v)].values[1];
        ASSERT_GE(footer.size(), tail.size());
        EXPECT_EQ(footer.substr(footer.size() - tail.size()), tail) << footer;
    }

    // MENU over the first constraint node: its explanation in the model's names.
    const CanvasView view = app->main_canvas_view();
    const Box node = constraint_box(network_grid(*app->network, virtual_size(view)), 0);
    tk::testing::press(app->canvas, 3, node.left - view.left + 1, node.top - view.top + 1);
    tk::testing::release(app->canvas, 3, node.left - view.left + 1, node.top - view.top + 1);
    const std::string text = app->explanation_window->expl_message->text();
    EXPECT_NE(text, "");
    EXPECT_TRUE(text.find("q[") != std::string::npos || text.find("grid[") != std::string::npos)
        << text;
    EXPECT_EQ(text.find('<'), std::string::npos) << text;
    EXPECT_EQ(text.find(", }"), std::string::npos) << text;
    EXPECT_EQ(text.find(",,"), std::string::npos) << text;
    app->explanation_window->okcallback();
}

TEST_F(ModelNamesWindow, SaveSolutionWritesWhatMinizincPrints) {
    ASSERT_TRUE(vorix_app::open_through_chooser(files.file("named.mzn")));
    for (int i = 0; i < 20000 && app->control_bar->SolFound != 1; ++i)
        app->control_bar->step_network();
    ASSERT_EQ(app->control_bar->SolFound, 1);
    const std::string path = files.file("named.sol");
    ASSERT_TRUE(app->write_solution(path.c_str())) << (notices.empty() ? "" : notices[0].back());
    std::ifstream in(path);
    std::stringstream saved;
    saved << in.rdbuf();
    const std::string text = saved.str();
    EXPECT_EQ(text.rfind("% solved=1 cycles=", 0), 0u) << text;
    // The model's output item: "queens [a, b, c, d]" and the rows of grid, then minizinc's
    // end of a solution.
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        text, m, std::regex(R"(\nqueens \[([1-4]), ([1-4]), ([1-4]), ([1-4])\]\nrows \[)")))
        << text;
    EXPECT_EQ(std::set<std::string>({m[1], m[2], m[3], m[4]}).size(), 4u) << text;
    EXPECT_NE(text.find("----------"), std::string::npos) << text;
    EXPECT_EQ(text.find("X_INTRODUCED"), std::string::npos) << text;
    EXPECT_EQ(text.find("aux_"), std::string::npos) << text;
}

TEST_F(ModelNamesWindow, AModelThatNeedsDataAsksForIt) {
    std::vector<std::string> asked;
    app->ask_data_file = [&](const std::string& model) {
        asked.push_back(model);
        return files.file("named.dzn");
    };
    ASSERT_TRUE(vorix_app::open_through_chooser(files.file("needy/needy.mzn")))
        << (notices.empty() ? "" : notices[0].back());
    EXPECT_EQ(asked, std::vector<std::string>{files.file("needy/needy.mzn")});
    EXPECT_GE(variable_named("q[4]"), 0);
    app->menu_notify_proc("Close");

    // No data chosen: the notice says what the model needs, not minizinc's message.
    notices.clear();
    app->ask_data_file = [](const std::string&) { return std::string(); };
    EXPECT_FALSE(vorix_app::open_through_chooser(files.file("needy/needy.mzn")));
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_EQ(notices[0].size(), 2u);
    EXPECT_EQ(notices[0][1], "the model needs a data file (.dzn), and none was chosen");
}

TEST_F(ModelNamesWindow, TheAssignmentWindowListsTheModelsNamesAndFindsAViolatedNode) {
    ASSERT_TRUE(vorix_app::open_through_chooser(files.file("named.mzn")));
    // a start with some node violated
    for (int start = 0; start < 50 && app->network->network_violated() == 0; ++start)
        app->control_bar->restart_network();
    ASSERT_GT(app->network->network_violated(), 0);
    app->view_selected("Assignment...");
    ASSERT_NE(app->assignment_window, nullptr);
    AssignmentWindow& window = *app->assignment_window;
    ASSERT_TRUE(tk::testing::show_and_wait(window.frame));
    ASSERT_EQ(window.assignment->count(), static_cast<int>(app->network->num_variables));
    const int q3 = variable_named("q[3]");
    ASSERT_GE(q3, 0);
    EXPECT_EQ(window.assignment->text(q3).rfind("q[3] = ", 0), 0u) << window.assignment->text(q3);
    ASSERT_EQ(window.violated->count(), app->network->network_violated());
    EXPECT_NE(window.summary->text().find("constraint node"), std::string::npos);

    // Choosing a violated node finds it in the view: its lines shown, the footer says which.
    const unsigned position = window.violated_positions.at(0);
    window.violated->browser()->value(1);
    window.violated->browser()->do_callback();
    Islist_iter<Constraint> next(app->network->constraints);
    Constraint* node = next();
    for (unsigned k = 0; k < position; ++k)
        node = next();
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->show_connections, 1);
    EXPECT_EQ(
        app->frame->footer_left().rfind("Constraint node " + std::to_string(position) + ": ", 0),
        0u)
        << app->frame->footer_left();
    window.hide();
}

// The cell view of queens20 (8,740 constraint nodes): cells coloured on the share scale, a
// middle-hold over a cell says what it holds, and Connections says why it draws nothing.
class CellView : public vorix_app::VorixTest {};

TEST_F(CellView, ColourScaleInspectionAndConnectionsHint) {
    ASSERT_TRUE(
        vorix_app::open_through_chooser(std::string(VORIX_SOURCE_DIR) + "/CSPFiles/queens20.csp"));
    const CanvasView view = app->main_canvas_view();
    ASSERT_TRUE(shows_constraint_cells(*app->network, view));
    tk::testing::raise(app->frame);
    app->repaint_canvas();
    XSync(fl_display, False);
    // Each cell of a violated node is filled with the scale's colour for its share.
    const CanvasSize size = virtual_size(view);
    const ConstraintBlocks blocks = layout_constraint_blocks(
        network_grid(*app->network, size), size.width, app->network->num_constraints);
    Islist_iter<Constraint> next(app->network->constraints);
    std::vector<unsigned> violated(blocks.blocks, 0);
    unsigned k = 0;
    for (Constraint* node = next(); node; node = next(), ++k)
        violated[k / blocks.per_block] += node->state() >= 2;
    unsigned checked = 0;
    for (unsigned block = 0; block < blocks.blocks && checked < 20; ++block) {
        const CellBox box = constraint_block_box(blocks, block);
        if (box.left + box.width >= view.visible_width) break;
        const unsigned long inside = tk::testing::read_pixel(app->canvas, box.left + box.width / 2,
                                                             box.top + box.height / 2);
        const unsigned long expected =
            violated[block] == 0
                ? app->view_style.colors[Colour::white]
                : app->view_style
                      .share_pixels[share_level(violated[block], block_size(blocks, block))];
        EXPECT_EQ(inside, expected) << "cell " << block << ", " << violated[block] << " violated";
        checked += violated[block] > 0;
    }
    EXPECT_GT(checked, 0u);

    const int x = 40 + 2, y = 50 + 2; // inside the first cell
    tk::testing::press(app->canvas, 2, x, y);
    EXPECT_EQ(app->frame->footer_left().rfind("Cell of ", 0), 0u) << app->frame->footer_left();
    tk::testing::release(app->canvas, 2, x, y);
    EXPECT_EQ(app->frame->footer_left(), "");

    app->pitemshow->set_value(3, true);
    app->option_selected();
    EXPECT_EQ(app->frame->footer_left(), connections_in_cells_hint);
    app->pitemshow->set_value(3, false);
    app->option_selected();
}

} // namespace
