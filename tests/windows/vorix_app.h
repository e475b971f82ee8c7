// The whole vorix program inside a test process. Each test suite makes its own application in
// the source tree (so the chooser starts in CSPFiles and spot help finds data/vorix.info) and
// destroys it at its end; every test starts with nothing loaded, the run paused, Speed 80 and
// Record off. Notices are answered by a responder that records their lines.
#pragma once
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"

#include "engine/vorix.h"
#include "windows/application.h"
#include "support/file_paths.h"
#include "toolkit/toolkit.h"

#include <FL/x.H>

#include <string>
#include <vector>

namespace vorix_app {

// The application of the running suite, null between suites.
inline VorixApp* app = nullptr;

// Lines of every notice since the test began; the responder answers with `notice_answer`.
inline std::vector<std::vector<std::string>> notices;
inline int notice_answer = 1;

// Makes the application as main does and waits until its main window is shown.
inline void start() {
    ASSERT_EQ(chdir(VORIX_SOURCE_DIR), 0);
    app = new VorixApp;
    setenv("HELPPATH", VORIX_SOURCE_DIR "/data", 1);
    tk::testing::show_and_wait(app->frame);
    tk::testing::pump(0.2);
}

inline void stop() {
    delete app;
    app = nullptr;
}

inline void answer_notices() {
    notices.clear();
    notice_answer = 1;
    tk::set_notice_responder([](const tk::Notice& notice) {
        notices.push_back(notice.lines);
        return notice_answer;
    });
}

inline std::string fixture(const std::string& name) {
    return std::string(TEST_FIXTURES) + "/" + name;
}

// Opens a CSP file as the user does: File > Open..., the path typed, OK.
inline bool open_through_chooser(const std::string& path) {
    app->menu_notify_proc("Open...");
    app->chooser->pitemfile->set_value(path);
    app->chooser->ok_notify_proc();
    return app->network->loaded != 0;
}

// Whether the notice lines of some notice so far equal `lines`.
inline bool notice_given(const std::vector<std::string>& lines) {
    for (const auto& seen : notices)
        if (seen == lines) return true;
    return false;
}

// Counts the pixels of a colour in a rectangle of a window (one XGetImage).
inline int count_pixels(Fl_Window* window, int x, int y, int w, int h, unsigned long pixel) {
    XImage* image = XGetImage(fl_display, fl_xid(window), x, y, w, h, AllPlanes, ZPixmap);
    if (!image) return -1;
    int n = 0;
    for (int j = 0; j < h; ++j)
        for (int i = 0; i < w; ++i)
            if (XGetPixel(image, i, j) == pixel) ++n;
    XDestroyImage(image);
    return n;
}

class VorixTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (tk::display_available()) start();
    }
    static void TearDownTestSuite() { stop(); }

    void SetUp() override {
        TK_SKIP_WITHOUT_DISPLAY();
        ASSERT_NE(app, nullptr);
        answer_notices();
        app->control_bar->pause_network();
        if (app->network->loaded) app->menu_notify_proc("Close");
        app->control_bar->speed_slider->set_value(80);
        app->control_bar->adjust_speed(80);
        if (app->recording()) {
            app->pitemrecord->set_value(0, false);
            app->record_selected();
        }
        app->chooser->fileframe->hide();
        app->pitemmodel->set_value(0);
        app->model_selected(0);
        app->frame->set_footer_left("");
        tk::testing::raise(app->frame);
        tk::testing::pump(0.05);
    }
    void TearDown() override { tk::set_notice_responder({}); }
};

} // namespace vorix_app
