// A whole session of the real vorix program, as a person has it: File > Open..., a double
// click on a sample, Speed 100, Run to "Problem Solved", the Evolutionary model, Restart and
// three Steps, Record into a named report file, two runs to a solution, Record off, the
// constraint graph, ADJUST over a label and a constraint node, Close, and Quit > Yes.
#include <gtest/gtest.h>

#include "tests/e2e/support/app_process.h"
#include "tests/e2e/support/steps.h"
#include "tests/e2e/support/x_driver.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace e2e;

namespace {

// Places inside the windows (window coordinates), as the panels lay their items out.
namespace main_window {
const int file_menu_x = 38, menu_y = 20; // the "File" menu button
const int evolutionary_x = 440;          // the "Evolutionary" choice, on the menu row
const int show_row_y = 50;               // the Show/Hide row
const int constraint_graph_x = 365;      // its "Constraint Graph" box
// On the test screen (1280 wide) the main window makes room for the control bar and the
// progress window beside it: "Record" goes on a row of its own under the Show/Hide row.
const int record_x = 78, record_y = 81;   // the "Record" box
const int control_bar_x = 95;             // the Show/Hide row's "Control Bar" box
const int canvas_x = 400, canvas_y = 400; // a point over the canvas, for keys
const int open_entry = 0, close_entry = 5, quit_entry = 6, file_entries = 7;
const int label_area_top = 175, constraint_area = 45, constraint_area_bottom = 165; // canvas
} // namespace main_window

namespace control_bar {
const int buttons_y = 36, run_x = 36, step_x = 101, restart_x = 231;
const int slider_y = 81, slider_x = 200; // a point on the Speed slider's bar
} // namespace control_bar

namespace chooser {
const int filename_x = 230, filename_y = 50; // the Filename field
// The "Show:" row of file types lies between the Filename field and the list.
const int ok_x = 30, ok_y = 314;
const int list_x = 120, first_row_y = 111, row_pitch = 18, rows_shown = 10;
const Rect list{60, 101, 200, 180}; // inside the list's white box
} // namespace chooser

// The sample: solved within a second at Speed 100, its constraint grid shown, and not solved
// by the three Steps after the Restart (the random choices of a session repeat exactly).
const std::string sample = "colouring40x4.csp";

const Rgb red{255, 0, 0};
const Rgb white{255, 255, 255};
const Rgb black{0, 0, 0};

// The row of `name` in the chooser's list of `directory`: "../" first, then directories,
// then files in byte order.
int list_row(const fs::path& directory, const std::string& name) {
    std::vector<std::string> entries;
    for (const auto& entry : fs::directory_iterator(directory))
        entries.push_back(entry.path().filename().string() + (entry.is_directory() ? "/" : ""));
    std::sort(entries.begin(), entries.end(), [](const std::string& a, const std::string& b) {
        bool a_dir = a.back() == '/', b_dir = b.back() == '/';
        return a_dir != b_dir ? a_dir : a < b;
    });
    auto at = std::find(entries.begin(), entries.end(), name);
    return at == entries.end() ? -1 : 1 + static_cast<int>(at - entries.begin());
}

std::vector<std::string> read_lines(const std::string& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The text after "<title> | " of a footer trace line.
std::string footer_text(const std::string& line) {
    size_t bar = line.find(" | ");
    return bar == std::string::npos ? "" : line.substr(bar + 3);
}

class VorixSession : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!x_.ok()) GTEST_SKIP() << "no X display with XTEST";
    }

    void TearDown() override {
        if (HasFailure()) report_failure(app_, x_);
    }

    // Waits for "Problem Solved" after trace line `from`, keeps a picture and answers OK.
    void expect_solved(size_t from, const std::string& picture) {
        ASSERT_TRUE(app_.wait_trace("notice: VORIX | Problem Solved", from, 30))
            << "no \"Problem Solved\" notice";
        ASSERT_NE(x_.wait_for_notice(), 0u);
        keep_screenshot(x_, picture);
        ASSERT_TRUE(answer_notice(x_, 1, 1));
        EXPECT_TRUE(app_.wait_trace("answer: OK", from));
    }

    // Presses ADJUST at a canvas point, returns the footer text it shows, then releases and
    // checks that the footer gives the inspection line up (to the status line: empty, or
    // "Solved in N cycles" after a solution).
    std::string inspect(Window canvas, int x, int y) {
        size_t from = app_.trace_size();
        x_.press(canvas, x, y, 2);
        std::string shown = app_.wait_trace_prefix("footer-left: ", from, 10);
        from = app_.trace_size();
        x_.release(2);
        std::string emptied = app_.wait_trace_prefix("footer-left: ", from, 10);
        EXPECT_NE(emptied, "") << "the footer was not emptied on release";
        const std::string back = footer_text(emptied);
        EXPECT_TRUE(back.empty() || back.rfind("Solved in ", 0) == 0) << back;
        return footer_text(shown);
    }

    WorkDir work_;
    XDriver x_;
    AppProcess app_{VORIX_PROGRAM, work_.path()};
};

TEST_F(VorixSession, OpenRunRecordInspectCloseAndQuit) {
    const std::string csp_dir = work_.file("CSPFiles");
    const std::string csp = csp_dir + "/" + sample;
    const std::string report = csp_dir + "/session.rep";

    // Start-up: the main window, the control bar and the progress window.
    Window main = x_.wait_for("VORIX V1.0");
    ASSERT_NE(main, 0u) << "no main window";
    Window bar = x_.wait_for("VORIX:Control Bar");
    ASSERT_NE(bar, 0u);
    ASSERT_NE(x_.wait_for("VORIX:Progress Window"), 0u);
    // Drawn (the control bar and the progress window are shown first): the panel's white
    // check boxes.
    ASSERT_TRUE(x_.wait_for_pixels(main, {0, 0, 700, 70}, white, 50));
    keep_screenshot(x_, "vorix-01-start.png");

    // File > Open..., then a double click on the sample in the list (it starts in CSPFiles).
    ASSERT_TRUE(choose_menu_entry(x_, main, main_window::file_menu_x, main_window::menu_y,
                                  main_window::open_entry, main_window::file_entries));
    Window open = x_.wait_for("VORIX:Open File");
    ASSERT_NE(open, 0u) << "no file chooser";
    // A person clicks on the list once it shows: a click before the first drawing, while the
    // window is still being mapped, may be lost.
    ASSERT_TRUE(x_.wait_for_pixels(open, chooser::list, white, 1000));
    int row = list_row(csp_dir, sample);
    ASSERT_GT(row, 0);
    ASSERT_LT(row, chooser::rows_shown);
    x_.raise(open);
    int row_y = chooser::first_row_y + chooser::row_pitch * row;
    x_.click(open, chooser::list_x, row_y);
    x_.click(open, chooser::list_x, row_y);
    const std::string loaded_title = "VORIX V1.0 - " + sample + ", dir: " + csp_dir;
    ASSERT_TRUE(app_.wait_trace("title: " + loaded_title)) << sample << " was not opened";
    EXPECT_TRUE(x_.wait_until_gone(open));
    EXPECT_EQ(x_.wait_for(loaded_title), main);
    Window canvas = x_.largest_child(main);
    ASSERT_NE(canvas, 0u);
    Rect canvas_box = x_.geometry(canvas);
    const Rect label_area{0, main_window::label_area_top, canvas_box.w,
                          canvas_box.h - main_window::label_area_top};
    // The chooser's place on the canvas is exposed as it goes: wait for the repaint.
    EXPECT_TRUE(wait_until([&] { return x_.count_pixels(canvas, label_area, red) > 0; }, 10))
        << "no label node is on (red)";

    // Speed 100: the slider's bar pressed and dragged past its right end.
    x_.raise(bar);
    x_.press(bar, control_bar::slider_x, control_bar::slider_y, 1);
    x_.point(bar, x_.geometry(bar).w + 200, control_bar::slider_y);
    x_.release(1);

    // Run until the problem is solved.
    size_t from = app_.trace_size();
    x_.click(bar, control_bar::run_x, control_bar::buttons_y);
    expect_solved(from, "vorix-02-solved.png");

    // The Evolutionary model, Restart and three Steps.
    x_.raise(main);
    x_.click(main, main_window::evolutionary_x, main_window::menu_y);
    x_.raise(bar);
    x_.click(bar, control_bar::restart_x, control_bar::buttons_y);
    from = app_.trace_size();
    for (int step = 0; step < 3; ++step)
        x_.click(bar, control_bar::step_x, control_bar::buttons_y);
    x_.settle(0.2);
    ASSERT_EQ(app_.wait_trace_prefix("notice: ", from, 0), "")
        << "a Step solved the problem: choose a sample that needs more cycles";

    // Record on, and the report file named in the chooser.
    x_.raise(main);
    x_.click(main, main_window::record_x, main_window::record_y);
    Window name_it = x_.wait_for("VORIX:Set Report Filename");
    ASSERT_NE(name_it, 0u) << "Record did not ask for a file name";
    ASSERT_TRUE(x_.wait_for_pixels(name_it, chooser::list, white, 1000));
    x_.raise(name_it);
    x_.click(name_it, chooser::filename_x, chooser::filename_y);
    x_.type("session.rep");
    from = app_.trace_size();
    x_.click(name_it, chooser::ok_x, chooser::ok_y);
    ASSERT_TRUE(
        app_.wait_trace("footer-right: " + loaded_title + " | Report File: " + report, from));
    EXPECT_TRUE(x_.wait_until_gone(name_it));

    // Run on to a solution; Run again restarts the network and solves it once more.
    x_.raise(bar);
    from = app_.trace_size();
    x_.click(bar, control_bar::run_x, control_bar::buttons_y);
    expect_solved(from, "vorix-03-recorded-run.png");
    from = app_.trace_size();
    x_.raise(bar);
    x_.click(bar, control_bar::run_x, control_bar::buttons_y);
    expect_solved(from, "vorix-04-second-run.png");

    // Record off closes the report.
    x_.raise(main);
    from = app_.trace_size();
    x_.click(main, main_window::record_x, main_window::record_y);
    ASSERT_TRUE(app_.wait_trace("footer-right: " + loaded_title + " | ", from));

    std::vector<std::string> lines = read_lines(report);
    ASSERT_FALSE(lines.empty()) << "no report file " << report;
    EXPECT_EQ(lines[0], "VORIX v1.0 Report File: " + report);
    // The recording began after three Steps, inside a run: no header before the first record.
    ASSERT_GE(lines.size(), 8u);
    EXPECT_EQ(lines[1], "------------------------");
    EXPECT_EQ(lines[5], "Number of Convergence Cycles: 4");
    auto header = std::find(lines.begin(), lines.end(), "VORIX convergence procedure on " + csp);
    ASSERT_NE(header, lines.end()) << "no run header for the restarted run";
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "VORIX convergence procedure on " + csp), 1);
    EXPECT_EQ(*(header - 1), "-----");
    EXPECT_EQ(*(header + 1), "-----");
    // Each run ends with its solution, and only the ends are solutions.
    std::vector<size_t> solutions, records;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("Solution: ", 0) == 0) solutions.push_back(i);
        if (lines[i].rfind("Solution: ", 0) == 0 || lines[i].rfind("Partial Solution: ", 0) == 0)
            records.push_back(i);
    }
    ASSERT_EQ(solutions.size(), 2u);
    size_t header_line = static_cast<size_t>(header - lines.begin());
    EXPECT_LT(solutions[0], header_line);
    EXPECT_EQ(solutions[1], records.back());
    EXPECT_TRUE(std::regex_match(lines[solutions[1]], std::regex("Solution: ([0-9]+ )+")))
        << lines[solutions[1]];
    EXPECT_EQ(lines[solutions[1] + 12], "Constraint Violations: 0");

    // The constraint graph, moved beside the main window: red relation lines.
    x_.raise(main);
    x_.click(main, main_window::constraint_graph_x, main_window::show_row_y);
    Window graph = x_.wait_for("VORIX:Constraint Graph");
    ASSERT_NE(graph, 0u) << "no constraint graph window";
    x_.move(graph, 770, 470);
    x_.raise(graph);
    Rect graph_box = x_.geometry(graph);
    EXPECT_TRUE(wait_until(
        [&] {
            return x_.count_pixels(graph, {0, 0, graph_box.w, graph_box.h}, red) > 100;
        },
        10))
        << "no red relation lines in the constraint graph";
    keep_screenshot(x_, "vorix-05-graph.png");

    // ADJUST held over a label that is on (a red node), and over the first constraint node.
    // Raising the main window exposes its canvas; the pixels are there once it has repainted.
    x_.raise(main);
    std::vector<Rect> on;
    wait_until([&] { return !(on = x_.blobs(canvas, label_area, red)).empty(); }, 10);
    ASSERT_FALSE(on.empty()) << "no red label node to point at";
    std::string label_line = inspect(canvas, on[0].x + 3, on[0].y + 3);
    EXPECT_TRUE(std::regex_match(label_line,
                                 std::regex("Total Input:-?[0-9]+   State:ON   Firings:[0-9]+ ")))
        << "footer: \"" << label_line << "\"";
    const Rect constraint_area{0, main_window::constraint_area, canvas_box.w,
                               main_window::constraint_area_bottom - main_window::constraint_area};
    std::vector<Rect> nodes;
    wait_until([&] { return !(nodes = x_.blobs(canvas, constraint_area, black)).empty(); }, 10);
    ASSERT_FALSE(nodes.empty()) << "no constraint node to point at";
    std::string node_line = inspect(canvas, nodes[0].x + 2, nodes[0].y + 2);
    EXPECT_TRUE(std::regex_match(
        node_line,
        std::regex("Constraint Type:Binary   Weight:-[0-9]+   State:(ON|OFF)   Firings:[0-9]+ ")))
        << "footer: \"" << node_line << "\"";

    // File > Close: the plain title again.
    from = app_.trace_size();
    ASSERT_TRUE(choose_menu_entry(x_, main, main_window::file_menu_x, main_window::menu_y,
                                  main_window::close_entry, main_window::file_entries));
    EXPECT_TRUE(app_.wait_trace("title: VORIX V1.0", from));
    EXPECT_EQ(x_.wait_for("VORIX V1.0"), main);
    keep_screenshot(x_, "vorix-06-closed.png");

    // File > Quit, "Yes": the program ends with status 0.
    from = app_.trace_size();
    ASSERT_TRUE(choose_menu_entry(x_, main, main_window::file_menu_x, main_window::menu_y,
                                  main_window::quit_entry, main_window::file_entries));
    ASSERT_TRUE(app_.wait_trace("notice: Do you really want to quit?", from));
    ASSERT_TRUE(answer_notice(x_, 1, 2));
    EXPECT_TRUE(app_.wait_trace("answer: Yes", from));
    ASSERT_TRUE(app_.wait_exit(20)) << "vorix did not end";
    EXPECT_EQ(app_.exit_status(), 0);
}

// A session by keys and the window manager's close button: Ctrl+O and a name typed with
// Return, Ctrl+R to a file that is there already, answered Cancel (Escape) and then Replace,
// the run keys, choosers and the control bar closed through the window manager, Ctrl+Q.
TEST_F(VorixSession, KeysAnExistingReportFileAndWindowManagerCloses) {
    const std::string csp_dir = work_.file("CSPFiles");
    const std::string report = csp_dir + "/existing.rep";
    const std::string foreign = "notes of mine, not a report\n";
    std::ofstream(report) << foreign;

    Window main = x_.wait_for("VORIX V1.0");
    ASSERT_NE(main, 0u) << "no main window";
    ASSERT_TRUE(x_.wait_for_pixels(main, {0, 0, 700, 70}, white, 50));
    auto over_canvas = [&] {
        x_.raise(main);
        x_.point(main, main_window::canvas_x, main_window::canvas_y);
    };
    // Types a name into a chooser's Filename field and presses Return there.
    auto enter_name = [&](Window chooser_window, const std::string& name) {
        ASSERT_TRUE(x_.wait_for_pixels(chooser_window, chooser::list, white, 1000));
        x_.raise(chooser_window);
        x_.click(chooser_window, chooser::filename_x, chooser::filename_y);
        x_.type(name);
        x_.key("Return");
    };

    // Ctrl+O, the sample's name, Return.
    over_canvas();
    x_.chord("Control_L", "o");
    Window open = x_.wait_for("VORIX:Open File");
    ASSERT_NE(open, 0u) << "Ctrl+O showed no chooser";
    enter_name(open, sample);
    const std::string loaded_title = "VORIX V1.0 - " + sample + ", dir: " + csp_dir;
    ASSERT_TRUE(app_.wait_trace("title: " + loaded_title)) << "Return did not open " << sample;
    EXPECT_TRUE(x_.wait_until_gone(open));

    // Ctrl+R to the existing file: the question, answered with Escape (Cancel).
    over_canvas();
    x_.chord("Control_L", "r");
    Window name_it = x_.wait_for("VORIX:Set Report Filename");
    ASSERT_NE(name_it, 0u) << "Ctrl+R showed no chooser";
    size_t from = app_.trace_size();
    enter_name(name_it, "existing.rep");
    const std::string question = "notice: File " + report + " exists. Replace it?";
    ASSERT_TRUE(app_.wait_trace(question, from)) << "no question before replacing";
    Window notice = x_.wait_for_notice();
    ASSERT_NE(notice, 0u);
    keep_screenshot(x_, "vorix-10-replace-question.png");
    x_.raise(notice);
    x_.point(notice, 10, 10);
    x_.key("Escape");
    EXPECT_TRUE(app_.wait_trace("answer: Cancel", from));
    EXPECT_TRUE(x_.wait_until_gone(name_it));
    EXPECT_EQ(read_lines(report), std::vector<std::string>{"notes of mine, not a report"});

    // Record is off again: Ctrl+R asks for a name once more; this time Replace.
    over_canvas();
    x_.chord("Control_L", "r");
    name_it = x_.wait_for("VORIX:Set Report Filename");
    ASSERT_NE(name_it, 0u) << "Record stayed on after Cancel";
    from = app_.trace_size();
    enter_name(name_it, "existing.rep");
    ASSERT_TRUE(app_.wait_trace(question, from));
    ASSERT_TRUE(answer_notice(x_, 1, 2));
    EXPECT_TRUE(app_.wait_trace("answer: Replace", from));
    ASSERT_TRUE(
        app_.wait_trace("footer-right: " + loaded_title + " | Report File: " + report, from));

    // S, Right and Home over the canvas: two cycles, then a new run; Ctrl+R closes the report.
    over_canvas();
    x_.key("s");
    x_.key("Right");
    x_.key("Home");
    x_.settle(0.2);
    from = app_.trace_size();
    x_.chord("Control_L", "r");
    ASSERT_TRUE(app_.wait_trace("footer-right: " + loaded_title + " | ", from));
    std::vector<std::string> lines = read_lines(report);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "VORIX v1.0 Report File: " + report);
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Number of Convergence Cycles: 2"), 1);
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         "VORIX convergence procedure on " + csp_dir + "/" + sample),
              1);

    // The report chooser closed through the window manager: Record off, so Ctrl+R asks again.
    over_canvas();
    x_.chord("Control_L", "r");
    name_it = x_.wait_for("VORIX:Set Report Filename");
    ASSERT_NE(name_it, 0u);
    x_.close(name_it);
    EXPECT_TRUE(x_.wait_until_gone(name_it));
    over_canvas();
    x_.chord("Control_L", "r");
    name_it = x_.wait_for("VORIX:Set Report Filename");
    ASSERT_NE(name_it, 0u) << "closing the chooser left Record on";
    x_.close(name_it);
    EXPECT_TRUE(x_.wait_until_gone(name_it));

    // The control bar closed through the window manager; its box ticked again brings it back.
    Window bar = x_.wait_for("VORIX:Control Bar");
    ASSERT_NE(bar, 0u);
    x_.close(bar);
    EXPECT_TRUE(x_.wait_until_gone(bar));
    x_.raise(main);
    x_.click(main, main_window::control_bar_x, main_window::show_row_y);
    EXPECT_NE(x_.wait_for("VORIX:Control Bar", 5), 0u) << "the box stayed ticked";
    keep_screenshot(x_, "vorix-11-bar-back.png");

    // Ctrl+Q, "Yes".
    over_canvas();
    from = app_.trace_size();
    x_.chord("Control_L", "q");
    ASSERT_TRUE(app_.wait_trace("notice: Do you really want to quit?", from));
    ASSERT_TRUE(answer_notice(x_, 1, 2));
    ASSERT_TRUE(app_.wait_exit(20)) << "vorix did not end";
    EXPECT_EQ(app_.exit_status(), 0);
}

} // namespace
