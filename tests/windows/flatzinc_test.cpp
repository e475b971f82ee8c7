// SPDX-License-Identifier: MIT
// A FlatZinc model in the window: opened through the chooser and from the command line,
// solved by the network, its solution printed as MiniZinc reads it and saved under the
// model's own names; a model the compiler refuses told in the usual notice.
#include "vorix_app.h"

#include "display/layout.h"
#include "engine/variable.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace {

using vorix_app::app;
using vorix_app::fixture;
using vorix_app::notices;

class FlatZincWindow : public vorix_app::VorixTest {
  protected:
    std::ostringstream printed;
    void SetUp() override {
        VorixTest::SetUp();
        if (IsSkipped()) return;
        printed.str("");
        app->solution_out = &printed;
        app->solutions_printed = 0;
    }
    void TearDown() override {
        if (app) app->solution_out = nullptr;
        VorixTest::TearDown();
    }

    // Steps until the network is solved; false after a bound of cycles without a solution.
    static bool step_until_solved() {
        for (int i = 0; i < 20000 && app->control_bar->SolFound != 1; ++i)
            app->control_bar->step_network();
        return app->control_bar->SolFound == 1;
    }
};

// "x = 1;" lines of one solution block, by name; the block must end with "----------".
std::map<std::string, int> solution_values(const std::string& block) {
    std::map<std::string, int> values;
    const std::regex line(R"(^([a-z]+) = (-?[0-9]+);$)");
    std::istringstream in(block);
    std::string text;
    bool ended = false;
    while (std::getline(in, text)) {
        std::smatch m;
        if (std::regex_match(text, m, line)) values[m[1]] = std::stoi(m[2]);
        if (text == "----------") ended = true;
    }
    if (!ended) values.clear();
    return values;
}

void expect_three_differ(const std::string& block) {
    const auto v = solution_values(block);
    ASSERT_EQ(v.size(), 3u) << block;
    const int x = v.at("x"), y = v.at("y"), z = v.at("z");
    EXPECT_TRUE(x != y && y != z && x != z) << block;
    EXPECT_LT(x, y) << block;
    for (int value : {x, y, z}) {
        EXPECT_GE(value, 1);
        EXPECT_LE(value, 3);
    }
    EXPECT_NE(block.find("a = array1d(1..3, [" + std::to_string(x) + ", " + std::to_string(y) +
                         ", " + std::to_string(z) + "]);"),
              std::string::npos)
        << block;
}

TEST_F(FlatZincWindow, OpenedThroughTheChooserSolvedAndPrinted) {
    ASSERT_TRUE(vorix_app::open_through_chooser(fixture("three_differ.fzn")));
    ASSERT_NE(app->flatzinc, nullptr);
    ASSERT_TRUE(step_until_solved()) << "no solution within 20000 cycles";
    EXPECT_EQ(app->solutions_printed, 1u);
    expect_three_differ(printed.str());
}

TEST_F(FlatZincWindow, CommandLineFileRunsToASolution) {
    app->open_from_command_line(fixture("three_differ.fzn").c_str());
    ASSERT_TRUE(app->network->loaded);
    app->control_bar->run_network();
    ASSERT_TRUE(tk::testing::pump_until([] { return !notices.empty(); }))
        << "waited for the Problem Solved notice";
    EXPECT_TRUE(vorix_app::notice_given({"VORIX", "Problem Solved"}));
    expect_three_differ(printed.str());
}

TEST_F(FlatZincWindow, SaveSolutionUsesTheModelsNames) {
    ASSERT_TRUE(vorix_app::open_through_chooser(fixture("three_differ.fzn")));
    ASSERT_TRUE(step_until_solved()) << "no solution within 20000 cycles";
    char pattern[] = "/tmp/vorix_fzn_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/solution.sol";
    ASSERT_TRUE(app->write_solution(path.c_str()));
    std::ifstream in(path);
    std::stringstream saved;
    saved << in.rdbuf();
    [[maybe_unused]] const int rc = std::system((std::string("rm -rf ") + pattern).c_str());
    const auto v = solution_values(printed.str());
    ASSERT_EQ(v.size(), 3u);
    for (const auto& [name, value] : v)
        EXPECT_NE(saved.str().find("\n" + name + " " + std::to_string(value) + "\n"),
                  std::string::npos)
            << saved.str();
}

TEST_F(FlatZincWindow, TheInspectionLineNamesTheLabelAsTheModelDoes) {
    ASSERT_TRUE(vorix_app::open_through_chooser(fixture("three_differ.fzn")));
    const VariableMap* names = app->flatzinc_names();
    ASSERT_NE(names, nullptr);
    ASSERT_EQ(names->size(), app->network->num_variables);
    const CanvasView view = app->main_canvas_view();
    const LabelArea area = layout_label_area(view.width, view.height, app->network->num_variables,
                                             app->network->variables[0]->domain_size);
    const Box box = label_box(area, 1, 1);
    const int x = box.left + box.side / 2 - view.left, y = box.top + box.side / 2 - view.top;
    tk::testing::press(app->canvas, 2, x, y);
    const std::string footer = app->frame->footer_left();
    tk::testing::release(app->canvas, 2, x, y);
    const std::string name = (*names)[1].name + " = " + (*names)[1].values[1];
    EXPECT_NE(std::string("xyz").find((*names)[1].name), std::string::npos) << name;
    ASSERT_GE(footer.size(), name.size());
    EXPECT_EQ(footer.substr(0, 12), "Total Input:");
    EXPECT_EQ(footer.substr(footer.size() - name.size() - 2), "  " + name) << footer;
}

TEST_F(FlatZincWindow, ARefusedModelIsToldAndNothingLoads) {
    EXPECT_FALSE(vorix_app::open_through_chooser(fixture("float_refused.fzn")));
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_GE(notices[0].size(), 2u);
    EXPECT_EQ(notices[0][0], "could not open " + fixture("float_refused.fzn"));
    EXPECT_NE(notices[0][1].find("float"), std::string::npos) << notices[0][1];
    EXPECT_EQ(app->flatzinc, nullptr);
    EXPECT_TRUE(printed.str().empty());
}

} // namespace
