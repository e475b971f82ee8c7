// Record as a person meets it: Ctrl+R over the main window, the chooser in its report mode, a
// name typed and Return; a file that is there already is replaced only after "Replace", and
// every way out of the chooser without a file leaves Record off.
#include "vorix_app.h"

#include <X11/keysym.h>

#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>

#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {

using vorix_app::app;
using vorix_app::notices;

std::string contents(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class ReportQuestion : public vorix_app::VorixTest {
  protected:
    std::string report = "/tmp/vorix_question_" + std::to_string(getpid()) + ".txt";

    void TearDown() override {
        std::remove(report.c_str());
        VorixTest::TearDown();
    }
    // Ctrl+R with the pointer over the main window's canvas.
    void control_r() {
        tk::testing::raise(app->frame);
        tk::testing::xtest_chord(app->frame, 400, 400, XK_Control_L, XK_r);
        tk::testing::pump_until([] { return app->chooser->fileframe->visible() != 0; }, 2);
    }
    // The name typed into the chooser's Filename field and Return pressed there.
    void enter_name(const std::string& path) {
        tk::testing::raise(app->chooser->fileframe);
        app->chooser->pitemfile->set_value(path);
        app->chooser->pitemfile->take_caret();
        Fl_Input* input = app->chooser->pitemfile->input();
        tk::testing::xtest_key(app->chooser->fileframe, input->x() + 5, input->y() + 5, XK_Return);
    }
    std::string ok_label() const { return app->chooser->chooser_ok->widget()->label(); }
};

TEST_F(ReportQuestion, AnExistingFileIsReplacedOnlyAfterReplace) {
    const struct {
        int answer;
        bool replaced;
    } cases[] = {{2, false}, {1, true}};
    for (const auto& c : cases) {
        const std::string foreign = "my thesis, chapter 1\nnot a report\n";
        std::ofstream(report) << foreign;
        notices.clear();
        vorix_app::notice_answer = c.answer;
        control_r();
        ASSERT_TRUE(app->chooser->fileframe->visible());
        ASSERT_TRUE(app->recording());
        EXPECT_EQ(app->chooser->fileframe->title(), "VORIX:Set Report Filename");
        EXPECT_EQ(ok_label(), "Set Report File");
        enter_name(report);
        ASSERT_EQ(notices.size(), 1u) << "answer " << c.answer;
        EXPECT_EQ(notices[0], std::vector<std::string>{"File " + report + " exists. Replace it?"});
        EXPECT_FALSE(app->chooser->fileframe->visible());
        EXPECT_EQ(app->recording(), c.replaced);
        EXPECT_EQ(app->pitemrecord->value(0), c.replaced);
        if (app->recording()) control_r(); // Record off again, the report closed
        EXPECT_FALSE(app->recording());
        if (c.replaced)
            EXPECT_EQ(contents(report), "VORIX v1.0 Report File: " + report + "\n");
        else
            EXPECT_EQ(contents(report), foreign);
    }
}

TEST_F(ReportQuestion, ANewFileIsMadeWithoutAQuestion) {
    control_r();
    enter_name(report);
    EXPECT_TRUE(notices.empty());
    EXPECT_TRUE(app->recording());
    control_r();
    EXPECT_EQ(contents(report), "VORIX v1.0 Report File: " + report + "\n");
}

TEST_F(ReportQuestion, TheReplaceQuestionDefaultsToCancel) {
    std::ofstream(report) << "x\n";
    tk::Notice asked;
    tk::set_notice_responder([&](const tk::Notice& notice) {
        asked = notice;
        return 2;
    });
    control_r();
    enter_name(report);
    EXPECT_EQ(asked.first_button, "Replace");
    EXPECT_EQ(asked.second_button, "Cancel");
    EXPECT_EQ(asked.default_button, 2);
    EXPECT_FALSE(app->recording());
}

// The close message of a window manager is Cancel, in both modes.
TEST_F(ReportQuestion, ClosingTheChooserThroughTheWindowManagerCancels) {
    control_r();
    ASSERT_TRUE(app->chooser->fileframe->visible());
    tk::testing::close_through_window_manager(app->chooser->fileframe);
    EXPECT_FALSE(app->chooser->fileframe->visible());
    EXPECT_FALSE(app->recording());
    EXPECT_FALSE(app->pitemrecord->value(0));

    tk::testing::xtest_chord(app->frame, 400, 400, XK_Control_L, XK_o);
    ASSERT_TRUE(tk::testing::pump_until([] { return app->chooser->fileframe->visible() != 0; }, 2));
    EXPECT_EQ(app->chooser->fileframe->title(), "VORIX:Open File");
    EXPECT_EQ(ok_label(), "Open");
    tk::testing::close_through_window_manager(app->chooser->fileframe);
    EXPECT_FALSE(app->chooser->fileframe->visible());
    EXPECT_FALSE(app->network->loaded);
}

// A row chosen and then left is not still chosen when the chooser comes back.
TEST_F(ReportQuestion, TheListForgetsTheRowChosenLastTime) {
    app->menu_notify_proc("Open...");
    ASSERT_TRUE(tk::testing::show_and_wait(app->chooser->fileframe));
    tk::testing::raise(app->chooser->fileframe);
    ASSERT_GT(app->chooser->list_panel_item->count(), 1);
    tk::testing::click_list_row(*app->chooser->list_panel_item, 1);
    EXPECT_EQ(app->chooser->list_panel_item->selected(), 1);
    app->chooser->cancel_notify_proc();
    app->menu_notify_proc("Open...");
    EXPECT_EQ(app->chooser->list_panel_item->selected(), -1);
    EXPECT_EQ(app->chooser->pitemfile->value(), "");
}

TEST_F(ReportQuestion, ReturnInTheFilenameFieldOpens) {
    app->menu_notify_proc("Open...");
    ASSERT_TRUE(tk::testing::show_and_wait(app->chooser->fileframe));
    enter_name(vorix_app::fixture("ring4_neighbours_differ.csp"));
    EXPECT_TRUE(app->network->loaded);
    EXPECT_FALSE(app->chooser->fileframe->visible());
}

} // namespace
