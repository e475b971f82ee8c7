// The whole vorix program inside a test process: start-up runs once, in the source tree (so
// the chooser starts in CSPFiles and spot help finds data/vorix.info); every test starts with
// nothing loaded, the run paused, Speed 80 and Record off. Notices are answered by a
// responder that records their lines.
#pragma once
#include <gtest/gtest.h>

#include "tests/toolkit/support/gui_testing.h"

#include "display/display_globals.h"
#include "engine/controlbar.h"
#include "engine/globals.h"
#include "engine/vorix.h"
#include "windows/file.h"
#include "windows/file_paths.h"
#include "windows/mainwin.h"
#include "windows/startup.h"
#include "windows/toolkit/toolkit.h"
#include "windows/xychart.h"

#include <FL/x.H>

#include <string>
#include <vector>

namespace vorix_app {

// Lines of every notice since the test began; the responder answers with `notice_answer`.
inline std::vector<std::vector<std::string>> notices;
inline int notice_answer = 1;

inline void start_once() {
    static bool started = false;
    if (started) return;
    started = true;
    ASSERT_EQ(chdir(VORIX_SOURCE_DIR), 0);
    start_vorix();
    setenv("HELPPATH", VORIX_SOURCE_DIR "/data", 1);
    tk::testing::show_and_wait(frame);
    tk::testing::pump(0.2);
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
    menu_notify_proc("Open...");
    pitemfile->set_value(path);
    ok_notify_proc();
    return Network->loaded != 0;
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
    void SetUp() override {
        TK_SKIP_WITHOUT_DISPLAY();
        start_once();
        answer_notices();
        pause_network();
        if (Network->loaded) menu_notify_proc("Close");
        speed_slider->set_value(80);
        adjust_speed(80);
        if (RECORD_SESSION) {
            pitemrecord->set_value(0, false);
            record_selected();
        }
        fileframe->hide();
        pitemmodel->set_value(0);
        model_selected(0);
        frame->set_footer_left("");
        tk::testing::raise(frame);
        tk::testing::pump(0.05);
    }
    void TearDown() override { tk::set_notice_responder({}); }
};

} // namespace vorix_app
