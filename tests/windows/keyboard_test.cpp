// The keys of vorix, pressed through XTest with the pointer over the window that takes them:
// Space, S, Right and Home over the main window and over the control bar; Ctrl+Q asks first.
#include "vorix_app.h"

#include <X11/keysym.h>

#include <FL/Fl_Button.H>
#include <FL/Fl_Menu_Button.H>

#include <string>
#include <utility>

namespace {

using vorix_app::app;

class Keyboard : public vorix_app::VorixTest {
  protected:
    void SetUp() override {
        VorixTest::SetUp();
        if (IsSkipped()) return;
        ASSERT_TRUE(vorix_app::open_through_chooser(vorix_app::fixture("stuck_energy_grows.csp")));
    }
    void TearDown() override {
        if (app) app->control_bar->pause_network();
        VorixTest::TearDown();
    }
};

struct Place {
    const char* name;
    tk::Frame* (*window)();
    int x, y; // where the pointer is, in the window
};

const Place places[] = {
    {"main window", [] { return app->frame; }, 400, 400},
    {"control bar", [] { return app->control_bar->controlbarframe; }, 5, 5},
};

TEST_F(Keyboard, RunPauseStepAndRestartKeysOverBothWindows) {
    for (const Place& place : places) {
        tk::Frame* window = place.window();
        ASSERT_TRUE(window->visible()) << place.name;
        tk::testing::raise(window);
        auto key = [&](unsigned long keysym) {
            tk::testing::xtest_key(window, place.x, place.y, keysym);
        };
        app->control_bar->restart_network();
        const unsigned start = app->network->cycles;
        key(XK_s);
        EXPECT_EQ(app->network->cycles, start + 1) << place.name;
        key(XK_Right);
        EXPECT_EQ(app->network->cycles, start + 2) << place.name;
        key(XK_space);
        EXPECT_EQ(app->control_bar->PAUSED, 0) << place.name;
        key(XK_space);
        EXPECT_EQ(app->control_bar->PAUSED, 1) << place.name;
        key(XK_Home);
        EXPECT_EQ(app->network->cycles, 0u) << place.name;
        EXPECT_EQ(app->control_bar->PAUSED, 1) << place.name;
    }
}

// A button pressed with the mouse keeps no keyboard focus: Space after a click on Step runs.
TEST_F(Keyboard, SpaceAfterAClickOnAButtonRunsInsteadOfPressingItAgain) {
    tk::testing::raise(app->control_bar->controlbarframe);
    Fl_Button* step = app->control_bar->ControlButton[1]->widget();
    tk::testing::xtest_click(app->control_bar->controlbarframe, 1, step->x() + step->w() / 2,
                             step->y() + step->h() / 2);
    const unsigned after_click = app->network->cycles;
    EXPECT_EQ(after_click, 1u);
    tk::testing::xtest_key(app->control_bar->controlbarframe, step->x() + step->w() / 2,
                           step->y() + step->h() / 2, XK_space);
    EXPECT_EQ(app->control_bar->PAUSED, 0);
}

TEST_F(Keyboard, ControlQAsksAndNoKeepsEverything) {
    vorix_app::notice_answer = 2;
    for (const Place& place : places) {
        vorix_app::notices.clear();
        tk::testing::raise(place.window());
        tk::testing::xtest_chord(place.window(), place.x, place.y, XK_Control_L, XK_q);
        EXPECT_TRUE(vorix_app::notice_given({"Do you really want to quit?"})) << place.name;
        ASSERT_NE(app->network, nullptr);
        EXPECT_TRUE(app->frame->visible());
    }
}

// The keys are told where a person looks: beside the menu entries and on the buttons.
TEST_F(Keyboard, MenuEntriesAndControlButtonsShowTheirKeys) {
    Fl_Menu_Button* menu = app->file->widget();
    for (const auto& [label, key] : {std::pair<std::string, int>{"Open...", FL_CTRL + 'o'},
                                     std::pair<std::string, int>{"Quit", FL_CTRL + 'q'}}) {
        const Fl_Menu_Item* entry = menu->find_item(label.c_str());
        ASSERT_NE(entry, nullptr) << label;
        EXPECT_EQ(entry->shortcut(), key) << label;
    }
    const char* const tips[4] = {"Run (Space)", "Step (S or Right)", "Pause (Space)",
                                 "Restart (Home)"};
    for (int i = 0; i < 4; ++i) {
        const char* tip = app->control_bar->ControlButton[i]->widget()->tooltip();
        ASSERT_NE(tip, nullptr) << i;
        EXPECT_STREQ(tip, tips[i]);
    }
}

} // namespace
