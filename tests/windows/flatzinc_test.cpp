// SPDX-License-Identifier: MIT
// A FlatZinc model in the window: opened through the chooser and from the command line,
// solved by the network, its solution printed as MiniZinc reads it and saved under the
// model's own names; a model the compiler refuses told in the usual notice. MiniZinc models
// (.mzn with a .dzn) flattened by minizinc first, and what is said when that cannot be done.
#include "vorix_app.h"

#include "support/minizinc_flattening.h"

#include "display/layout.h"
#include "engine/variable.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <FL/Fl.H>

#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <set>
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
    // The run's line as a MiniZinc comment, then the solution as MiniZinc prints it: the
    // model's variables only, none of the compiler's.
    EXPECT_EQ(saved.str().rfind("% solved=1 cycles=", 0), 0u) << saved.str();
    EXPECT_EQ(saved.str().substr(saved.str().find('\n') + 1), printed.str());
    EXPECT_EQ(saved.str().find("aux_"), std::string::npos) << saved.str();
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

// A model that needs its data, in a folder of its own; the data beside it under the model's
// name, and under another name (which only a .dzn chosen in the chooser or the command line
// pairs with the model).
class MiniZincFiles {
  public:
    MiniZincFiles() {
        char pattern[] = "/tmp/vorix_mzn_XXXXXX";
        if (mkdtemp(pattern)) dir_ = pattern;
        std::ofstream(file("differ.mzn"))
            << "include \"alldifferent.mzn\";\nint: n;\narray[1..n] of var 1..n: q;\n"
               "constraint alldifferent(q);\nconstraint q[1] < q[2];\nsolve satisfy;\n"
               "output [\"q = \\(q);\\n\"];\n";
        std::ofstream(file("differ.dzn")) << "n = 3;\n";
        std::ofstream(file("four.dzn")) << "n = 4;\n";
        // apart, or the data files would have two models to choose from
        mkdir(file("apart").c_str(), 0700);
        std::ofstream(file("apart/broken.mzn"))
            << "var 1..3: x;\nconstraint x < y;\nsolve satisfy;\n";
    }
    ~MiniZincFiles() {
        if (!dir_.empty()) [[maybe_unused]]
            const int rc = std::system(("rm -rf " + dir_).c_str());
    }
    std::string file(const std::string& name) const { return dir_ + "/" + name; }
    bool ok() const { return !dir_.empty(); }

  private:
    std::string dir_;
};

// The values of q in a printed solution, in order.
std::vector<int> q_values(const std::string& printed) {
    std::smatch m;
    std::vector<int> values;
    if (!std::regex_search(printed, m, std::regex(R"(q = array1d\(1\.\.\d+, \[([-0-9, ]*)\]\);)")))
        return values;
    std::istringstream items(m[1].str());
    std::string item;
    while (std::getline(items, item, ','))
        values.push_back(std::stoi(item));
    return values;
}

class MiniZincWindow : public FlatZincWindow {
  protected:
    void SetUp() override {
        FlatZincWindow::SetUp();
        if (IsSkipped()) return;
        if (MiniZincFlattening::find_minizinc().empty()) GTEST_SKIP() << "no minizinc on the PATH";
        // the build's solver configurations, as a user points MiniZinc at them
        setenv("MZN_SOLVER_PATH", MZN_SOLVERS, 1);
    }
};

TEST_F(MiniZincWindow, ModelAndDataAreFlattenedOpenedAndSolved) {
    struct Case {
        const char* what;
        const char* chosen; // in the chooser, or the model on the command line
        const char* data;   // named on the command line with the model; null: the chooser
        std::size_t n;      // the data's size
    };
    const Case cases[] = {
        {"a model with its data of the same name", "differ.mzn", nullptr, 3},
        {"a data file with the only model of its folder", "four.dzn", nullptr, 4},
        {"a model and data named on the command line", "differ.mzn", "four.dzn", 4},
    };
    MiniZincFiles files;
    ASSERT_TRUE(files.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        printed.str("");
        notices.clear();
        if (c.data)
            app->open_from_command_line(files.file(c.chosen).c_str(), files.file(c.data).c_str());
        else
            vorix_app::open_through_chooser(files.file(c.chosen));
        ASSERT_TRUE(app->network->loaded) << (notices.empty() ? "" : notices[0].back());
        ASSERT_NE(app->flatzinc, nullptr);
        EXPECT_EQ(std::string(app->network->csp_name), files.file(c.chosen));
        ASSERT_TRUE(step_until_solved()) << "no solution within 20000 cycles";
        const std::vector<int> q = q_values(printed.str());
        ASSERT_EQ(q.size(), c.n) << printed.str();
        EXPECT_LT(q[0], q[1]) << printed.str();
        EXPECT_EQ(std::set<int>(q.begin(), q.end()).size(), c.n) << printed.str();
        app->menu_notify_proc("Close");
    }
}

TEST_F(MiniZincWindow, MiniZincsMessageIsInTheNotice) {
    MiniZincFiles files;
    ASSERT_TRUE(files.ok());
    EXPECT_FALSE(vorix_app::open_through_chooser(files.file("apart/broken.mzn")));
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_EQ(notices[0].size(), 2u);
    EXPECT_EQ(notices[0][0], "could not open " + files.file("apart/broken.mzn"));
    EXPECT_NE(notices[0][1].find("minizinc: "), std::string::npos) << notices[0][1];
    EXPECT_NE(notices[0][1].find("undefined identifier"), std::string::npos) << notices[0][1];
}

// Without minizinc (a PATH that has none) the notice says what is missing.
TEST_F(FlatZincWindow, AMiniZincModelWithoutMinizincSaysWhatIsMissing) {
    MiniZincFiles files;
    ASSERT_TRUE(files.ok());
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", "/nonexistent", 1);
    const bool opened = vorix_app::open_through_chooser(files.file("differ.mzn"));
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(opened);
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_EQ(notices[0].size(), 2u);
    EXPECT_EQ(notices[0][1],
              "opening a MiniZinc model needs the minizinc program, which is not on the PATH");
}

// Cancel in the window that shows while minizinc works (a stand-in that never ends) stops it,
// and the notice says so.
TEST_F(FlatZincWindow, CancelStopsMinizinc) {
    MiniZincFiles files;
    ASSERT_TRUE(files.ok());
    const std::string bin = files.file("apart");
    std::ofstream(bin + "/minizinc")
        << "#!/bin/sh\necho $$ > " << bin << "/pid\nexec /bin/sleep 600\n";
    chmod((bin + "/minizinc").c_str(), 0755);
    const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (bin + ":" + path).c_str(), 1);
    struct Watch {
        std::string pid_file;
        int ticks = 0;
        bool pressed = false;
    } watch{bin + "/pid"};
    // Presses Cancel once the window is there; should it never be, ends the stand-in after 20 s.
    static void (*tick)(void*) = [](void* data) {
        Watch& w = *static_cast<Watch*>(data);
        for (Fl_Window* shown = Fl::first_window(); shown && !w.pressed;
             shown = Fl::next_window(shown))
            if (shown->label() && std::string(shown->label()) == "VORIX:MiniZinc")
                w.pressed = tk::testing::press_button(shown, "Cancel");
        if (w.pressed) return;
        if (++w.ticks < 200) {
            Fl::repeat_timeout(0.1, tick, data);
            return;
        }
        std::ifstream in(w.pid_file);
        long pid = 0;
        if (in >> pid && pid > 0) kill(static_cast<pid_t>(pid), SIGKILL);
    };
    Fl::add_timeout(0.3, tick, &watch);
    const bool opened = vorix_app::open_through_chooser(files.file("differ.mzn"));
    Fl::remove_timeout(tick, &watch);
    setenv("PATH", path.c_str(), 1);
    EXPECT_FALSE(opened);
    EXPECT_TRUE(watch.pressed) << "waited 20 s for the window VORIX:MiniZinc and its Cancel";
    ASSERT_EQ(notices.size(), 1u);
    ASSERT_EQ(notices[0].size(), 2u);
    EXPECT_EQ(notices[0][1], "cancelled while minizinc was flattening it");
}

// vorix --solution-to-stdout: a model named on the command line that cannot be opened is told
// on the refusal stream, not in a notice; one that presolve settles gets MiniZinc's answer.
TEST_F(FlatZincWindow, OnTheCommandLineForMiniZincARefusalOrAnAnswerEndsTheRun) {
    struct Case {
        const char* what;
        const char* fzn;
        bool refused;
        const char* printed; // the answer on the solution stream
        const char* said;    // part of the refusal
    };
    const Case cases[] = {
        {"a float variable is refused", "var 0.0..1.0: f :: output_var;\nsolve satisfy;\n", true,
         "", "float variable 'f' is not supported"},
        {"no solution, proved by presolve",
         "var 1..2: x :: output_var;\nconstraint int_lt(x, 1);\nsolve satisfy;\n", false,
         "=====UNSATISFIABLE=====\n", ""},
        {"every variable fixed",
         "var 1..2: x :: output_var;\nconstraint int_lt(x, 2);\nsolve satisfy;\n", false,
         "x = 1;\n----------\n==========\n", ""},
    };
    MiniZincFiles files;
    ASSERT_TRUE(files.ok());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(files.file("case.fzn")) << c.fzn;
        std::ostringstream said;
        printed.str("");
        notices.clear();
        app->refusal_out = &said;
        app->model_refused = app->model_settled = false;
        app->open_from_command_line(files.file("case.fzn").c_str());
        app->refusal_out = nullptr;
        EXPECT_TRUE(notices.empty());
        EXPECT_EQ(app->model_refused, c.refused);
        EXPECT_EQ(app->model_settled, !c.refused);
        EXPECT_EQ(printed.str(), c.printed);
        EXPECT_NE(said.str().find(c.said), std::string::npos) << said.str();
        if (c.refused) {
            EXPECT_EQ(said.str().rfind("vorix: could not open " + files.file("case.fzn"), 0), 0u)
                << said.str();
        }
    }
    app->model_refused = app->model_settled = false;
}

} // namespace
