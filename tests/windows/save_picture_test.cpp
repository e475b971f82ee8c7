// File > Save Picture...: the proposed name, the PNG read back against the pixels of the view
// on screen, the size bound, and no file replaced without asking.
#include "save_fixture.h"

#include <FL/Fl.H>

#include "display/png_file.h"
#include "windows/save_picture.h"
#include "toolkit/canvas.h"
#include "toolkit/help.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

namespace {

using vorix_app::app;
using vorix_app::notices;

struct NameCase {
    const char* csp_path;
    PictureView view;
    unsigned cycle;
    const char* expected;
};

const NameCase name_cases[] = {
    {"/data/queens8.csp", PictureView::Network, 0, "queens8-network-cycle0.png"},
    {"queens8.csp", PictureView::Chart, 16, "queens8-chart-cycle16.png"},
    {"/a.b/australia.csp", PictureView::Graph, 4294967295u, "australia-graph-cycle4294967295.png"},
    {"/data/no_extension", PictureView::Network, 3, "no_extension-network-cycle3.png"},
    {"/data/.hidden", PictureView::Chart, 1, ".hidden-chart-cycle1.png"},
    {"/data/two.dots.csp", PictureView::Graph, 2, "two.dots-graph-cycle2.png"},
};

TEST(PictureFileName, ProblemViewAndCycle) {
    for (const NameCase& c : name_cases)
        EXPECT_EQ(picture_file_name(c.csp_path, c.view, c.cycle), c.expected) << c.csp_path;
}

struct SizeCase {
    int width, height, bytes_per_pixel;
    bool fits;
    const char* refusal_part; // a figure the refusal must give
};

const SizeCase size_cases[] = {
    {850, 750, 4, true, ""},
    {10240, 10240, 4, true, ""},         // exactly 400 MB
    {10240, 10241, 4, false, "400 MB"},  // one row more
    {20000, 20000, 4, false, "1525 MB"}, // the figure of what it would need
    {20000, 20000, 1, true, ""},         // a palette display's bytes
    {32768, 10, 4, false, "32768 x 10"}, // wider than a pixmap can be
    {0, 100, 4, false, "0 x 100"},       // nothing to draw
};

TEST(PictureSizeBound, RefusedWithTheFigures) {
    for (const SizeCase& c : size_cases) {
        std::string refusal;
        EXPECT_EQ(picture_fits(c.width, c.height, c.bytes_per_pixel, refusal), c.fits)
            << c.width << " x " << c.height;
        EXPECT_NE(refusal.find(c.refusal_part), std::string::npos) << refusal;
    }
}

// The reader takes files from outside: what is not a PNG, or too large, is refused by name.
TEST(PngFile, WrittenPixelsComeBackAndBadFilesAreRefused) {
    const std::string path = "/tmp/vorix_png_test_" + std::to_string(getpid()) + ".png";
    RgbImage written;
    written.width = 3;
    written.height = 2;
    written.pixels = {255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3, 250, 251, 252, 128, 64, 32};
    std::string error;
    {
        std::ofstream out(path, std::ios::binary);
        ASSERT_TRUE(write_png(out, written, error)) << error;
    }
    RgbImage read;
    ASSERT_TRUE(read_png(path, read, error)) << error;
    EXPECT_EQ(read.width, 3);
    EXPECT_EQ(read.height, 2);
    EXPECT_EQ(read.pixels, written.pixels);

    EXPECT_FALSE(read_png(path, read, error, 17)); // 18 bytes of pixels
    EXPECT_EQ(error, path + ": a picture of 3 x 2 pixels needs 18 bytes, more than the 17 allowed");
    std::ofstream(path) << "not a picture";
    EXPECT_FALSE(read_png(path, read, error));
    EXPECT_EQ(error.rfind(path + ": ", 0), 0u) << error;
    std::remove(path.c_str());

    RgbImage empty;
    std::ostringstream out;
    EXPECT_FALSE(write_png(out, empty, error));
    EXPECT_EQ(error, "the picture has no pixels");
}

class SavePicture : public vorix_app::SaveTest {
  protected:
    // File > Save Picture..., the view chosen, "Save...": the chooser with its proposal.
    std::string propose(PictureView view) {
        app->menu_notify_proc("Save Picture...");
        EXPECT_TRUE(app->save_picture_dialog->pictureframe->visible());
        app->save_picture_dialog->pitemview->set_value(static_cast<int>(view));
        EXPECT_TRUE(tk::testing::press_button(app->save_picture_dialog->pictureframe, "Save..."));
        EXPECT_FALSE(app->save_picture_dialog->pictureframe->visible());
        EXPECT_TRUE(app->chooser->fileframe->visible());
        EXPECT_EQ(app->chooser->fileframe->title(), "VORIX:Save Picture File");
        return app->chooser->pitemfile->value();
    }
    // The chooser's OK on the proposed name; the path it is saved to, once written.
    std::string save(PictureView view) {
        const std::string name = propose(view);
        app->chooser->ok_notify_proc();
        wait_until_written();
        return in_dir(name);
    }
    // The picture's thread is done and the event loop has seen it.
    static void wait_until_written() {
        EXPECT_TRUE(tk::testing::pump_until(
            [] { return !app->save_picture_dialog->picture_writing.busy(); }, 60))
            << "the picture was not written within 60 s";
    }
    void run_cycles(int n) {
        for (int i = 0; i < n && !app->control_bar->SolFound; ++i)
            app->control_bar->step_network();
    }
};

TEST_F(SavePicture, ItsItemsAndTheSolutionEntryHaveHelpTexts) {
    for (const char* key : {"vorix:Save Picture", "vorix:Save Solution"})
        EXPECT_NE(tk::help_lookup(key).find(key + 6), std::string::npos) << key;
}

TEST_F(SavePicture, NothingLoadedIsToldAndNoWindowShows) {
    app->menu_notify_proc("Save Picture...");
    EXPECT_FALSE(app->save_picture_dialog->pictureframe->visible());
    EXPECT_TRUE(vorix_app::notice_given({"Save Picture: no problem is loaded"}));
}

TEST_F(SavePicture, ProposesProblemViewAndCycle) {
    open_sample("queens8.csp");
    run_cycles(3);
    const std::string cycle = std::to_string(app->network->cycles);
    EXPECT_EQ(propose(PictureView::Network), "queens8-network-cycle" + cycle + ".png");
    EXPECT_EQ(propose(PictureView::Chart), "queens8-chart-cycle" + cycle + ".png");
    EXPECT_EQ(propose(PictureView::Graph), "queens8-graph-cycle" + cycle + ".png");
    EXPECT_EQ(app->chooser->pitemdir->value(), dir);
    // Cancel in the save mode leaves Record as it was.
    app->chooser->cancel_notify_proc();
    EXPECT_FALSE(app->chooser->fileframe->visible());
    EXPECT_FALSE(app->recording());
}

struct ViewCase {
    PictureView view;
    tk::Canvas* (*canvas)();
    tk::Frame* (*window)();
};

const ViewCase view_cases[] = {
    {PictureView::Network, [] { return app->canvas; }, [] { return app->frame; }},
    {PictureView::Chart, [] { return app->progress_window->chart->xychartcanvas; },
     [] { return app->progress_window->xychartframe; }},
    {PictureView::Graph, [] { return app->graph_window->graphcanvas; },
     [] { return app->graph_window->graphframe; }},
};

// The file holds exactly the pixels that the view's window shows after a full repaint.
TEST_F(SavePicture, PngEqualsTheViewOnScreen) {
    open_sample("queens8.csp");
    run_cycles(5);
    for (const ViewCase& c : view_cases) {
        SCOPED_TRACE(picture_view_name(c.view));
        tk::Frame* window = c.window();
        tk::Canvas* canvas = c.canvas();
        const std::string path = save(c.view);
        ASSERT_TRUE(exists(path)) << (notices.empty() ? "" : notices.back()[0]);
        EXPECT_EQ(app->frame->footer_left(), "Saved " + path);
        EXPECT_FALSE(app->chooser->fileframe->visible());

        tk::testing::show_and_wait(window);
        tk::testing::raise(window);
        canvas->repaint_now();
        tk::testing::pump(0.2);
        canvas->repaint_now();
        XSync(fl_display, False);
        RgbImage screen, file;
        std::string error;
        ASSERT_TRUE(read_back_rgb(fl_display, fl_xid(canvas), canvas->paint_width(),
                                  canvas->paint_height(), screen, error))
            << error;
        ASSERT_TRUE(read_png(path, file, error)) << error;
        EXPECT_EQ(file.width, canvas->paint_width());
        EXPECT_EQ(file.height, canvas->paint_height());
        ASSERT_EQ(file.pixels.size(), screen.pixels.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < file.pixels.size(); ++i)
            differing += file.pixels[i] != screen.pixels[i];
        EXPECT_EQ(differing, 0u);
        // Not a blank picture: the view's drawing is in it.
        std::size_t background = 0;
        for (std::size_t i = 0; i < file.pixels.size(); i += 3)
            background += std::equal(file.pixels.begin() + i, file.pixels.begin() + i + 3,
                                     file.pixels.begin());
        EXPECT_LT(background, file.pixels.size() / 3);
    }
    app->graph_window->graphframe->hide();
}

TEST_F(SavePicture, AnExistingFileIsReplacedOnlyWhenTheUserSaysSo) {
    open_sample("queens8.csp");
    const std::string path = in_dir(propose(PictureView::Network));
    write(path, "keep me");
    const int before = entries();

    vorix_app::notice_answer = 2; // Cancel
    app->chooser->ok_notify_proc();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0], std::vector<std::string>{"File " + path + " exists. Replace it?"});
    EXPECT_EQ(read(path), "keep me");
    EXPECT_TRUE(app->chooser->fileframe->visible()); // the name stays, to be changed
    EXPECT_EQ(app->chooser->pitemfile->value(), path.substr(dir.size() + 1));
    EXPECT_EQ(entries(), before);

    vorix_app::notice_answer = 1; // Replace
    app->chooser->ok_notify_proc();
    wait_until_written();
    RgbImage file;
    std::string error;
    EXPECT_TRUE(read_png(path, file, error)) << error;
    EXPECT_FALSE(app->chooser->fileframe->visible());
    EXPECT_EQ(entries(), before); // no temporary file left beside it
}

// The encoding and the file go on while the event loop handles events: the picture is written
// into a pipe that this test reads only after the loop ran a timeout, so the writing cannot be
// over before. The bytes are those of the view drawn and encoded in one go.
TEST_F(SavePicture, TheWindowsGoOnWhileThePictureIsWritten) {
    open_sample("queens8.csp");
    run_cycles(3);
    const PictureSize size = app->save_picture_dialog->network_picture_size();
    const Pixmap pixmap =
        XCreatePixmap(fl_display, RootWindow(fl_display, fl_screen),
                      static_cast<unsigned>(size.width), static_cast<unsigned>(size.height),
                      static_cast<unsigned>(DefaultDepth(fl_display, fl_screen)));
    app->save_picture_dialog->render_network_picture(pixmap, size.width, size.height);
    RgbImage drawn;
    std::string error;
    ASSERT_TRUE(read_back_rgb(fl_display, pixmap, size.width, size.height, drawn, error)) << error;
    XFreePixmap(fl_display, pixmap);
    std::ostringstream expected;
    ASSERT_TRUE(write_png(expected, drawn, error)) << error;
    ASSERT_GT(expected.str().size(), 4096u); // more than the pipe holds

    const std::string path = in_dir("pipe.png");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    const int reader = open(path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    propose(PictureView::Network);
    app->chooser->pitemfile->set_value(path);
    app->chooser->ok_notify_proc(); // "Replace" the pipe
    ASSERT_TRUE(app->save_picture_dialog->picture_writing.busy());
    EXPECT_EQ(app->frame->footer_left(), "Saving " + path + " ...");
    EXPECT_FALSE(app->frame->busy());

    bool handled = false;
    Fl::add_timeout(
        0.0, [](void* flag) { *static_cast<bool*>(flag) = true; }, &handled);
    EXPECT_TRUE(tk::testing::pump_until([&] { return handled; }, 10))
        << "the event loop did not run a timeout while the picture was written";
    EXPECT_FALSE(
        app->save_picture_dialog->picture_writing.finished()); // it waits for this test to read
    app->menu_notify_proc("Save Picture...");                  // one picture at a time
    EXPECT_TRUE(vorix_app::notice_given({"Save Picture: still saving " + path}));
    EXPECT_FALSE(app->save_picture_dialog->pictureframe->visible());

    std::string bytes;
    auto read_what_came = [&] {
        char buffer[65536];
        ssize_t n;
        while ((n = ::read(reader, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, static_cast<std::size_t>(n));
    };
    const bool written = tk::testing::pump_until(
        [&] {
            read_what_came();
            return !app->save_picture_dialog->picture_writing.busy();
        },
        60);
    read_what_came(); // the last bytes the thread left in the pipe
    close(reader);
    ASSERT_TRUE(written) << "the picture was not written within 60 s (" << bytes.size()
                         << " bytes read)";
    EXPECT_EQ(app->frame->footer_left(), "Saved " + path);
    EXPECT_TRUE(bytes == expected.str())
        << bytes.size() << " bytes read, " << expected.str().size() << " expected";
}

TEST_F(SavePicture, AFileThatCannotBeWrittenIsToldWithPathAndReason) {
    open_sample("queens8.csp");
    write(in_dir("plain"), "");
    propose(PictureView::Graph);
    const std::string path = in_dir("plain/picture.png");
    app->chooser->pitemfile->set_value(path);
    app->chooser->ok_notify_proc();
    EXPECT_TRUE(vorix_app::notice_given({"could not save " + path, "Not a directory"}));
    EXPECT_TRUE(app->chooser->fileframe->visible());
}

} // namespace
