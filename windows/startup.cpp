// Start-up of vorix: everything before the event loop, in the order the program relies on,
// and its end: what start-up made is released again.
#include "windows/application.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <algorithm>
#include <cstdlib>

#include "engine/vorix.h"
#include "toolkit/toolkit.h"

VorixApp::VorixApp() {
    setenv("HELPPATH", ".", 1);
    network = new VORIX;
    network->program_name = "vorix";

    createMainWindow();
    chooser = std::make_unique<FileChooser>(frame, *this);
    progress_window = std::make_unique<ProgressWindow>(frame, network, view_style);
    graph_window = std::make_unique<GraphWindow>(frame, network, view_style);
    help_index = std::make_unique<HelpIndexWindow>(frame);
    control_bar =
        std::make_unique<ControlBar>(frame, network, *progress_window->chart, view_style, *this);
    manual_window = std::make_unique<ManualWindow>();
    about_window = std::make_unique<AboutWindow>();
    explanation_window = std::make_unique<ExplanationWindow>();
    save_picture_dialog = std::make_unique<SavePictureDialog>(
        frame, network, maingc, *progress_window, *graph_window, view_style, *this);
    set_hooks();
    tie_show_boxes();
    install_keys();

    network->random.seed(1);
    place_windows();
    control_bar->controlbarframe->show();
    progress_window->xychartframe->show();
}

// The control bar and the progress window go in a column beside the main window, so that none
// covers another. On a screen too narrow for the main window's 850 pixels and the column (a
// laptop's 1366), the main window gives up width, down to what its panel and title screen
// need; past that the progress window narrows, its read-outs going one under another.
void VorixApp::place_windows() {
    const int gap = 10, decoration_w = 8, decoration_h = 40;
    const int narrowest_main = 780, narrowest_progress = 480;
    tk::Frame* bar = control_bar->controlbarframe;
    tk::Frame* progress = progress_window->xychartframe;
    int sx, sy, sw, sh;
    Fl::screen_work_area(sx, sy, sw, sh);
    const int column = std::max(bar->w(), progress->w()) + decoration_w;
    const int room = sw - column - gap - decoration_w;
    if (frame->w() > room) frame->set_size(std::max(room, narrowest_main), frame->h());
    // The main window goes where the window manager puts new windows (the top left corner of
    // the screen without one); the column to the right of where it ends there.
    const int left = sx + frame->w() + decoration_w + gap;
    const int left_over = sx + sw - left - decoration_w;
    if (progress->w() > left_over) {
        const int panel_before = progress_window->xychartpanel->h();
        const int width = std::max(left_over, narrowest_progress);
        progress->set_size(width, progress->h());
        // The read-outs took more rows: the chart keeps its height.
        progress->set_size(width,
                           progress->h() + progress_window->xychartpanel->h() - panel_before);
    }
    bar->position(left, sy);
    progress->position(left, sy + bar->h() + decoration_h + gap);
}

VorixApp::~VorixApp() {
    release();
    // Frames released from a handler wait for the event loop; none is left waiting here.
    Fl::do_widget_deletion();
}

void VorixApp::set_hooks() {
    network->report_footer_hook = [this](const char* text) {
        report_footer_text = text;
        show_right_footer();
    };
}

void VorixApp::release() {
    if (!network) return;
    tk::timer_stop(control_bar->controlbarframe);
    save_picture_dialog->finish_picture_write();
    network->close_report_file();
    delete network;
    network = nullptr;

    Display* display = fl_display;
    for (GC* gc : {&maingc, &progress_window->chart->xygc, &graph_window->graphgc}) {
        if (*gc) XFreeGC(display, *gc);
        *gc = nullptr;
    }
    for (tk::ColorMap** colors : {&cms, &progress_window->chart->xycms, &graph_window->graphcms,
                                  &control_bar->control_cms}) {
        delete *colors;
        *colors = nullptr;
    }
    // The windows that the main window owns first, the main window last.
    for (tk::Frame** window :
         {&save_picture_dialog->pictureframe, &chooser->fileframe, &progress_window->xychartframe,
          &graph_window->graphframe, &help_index->indexframe, &control_bar->controlbarframe,
          &manual_window->manualframe, &about_window->aboutframe, &explanation_window->explframe,
          &frame}) {
        tk::destroy_safe(*window);
        *window = nullptr;
    }
}

bool VorixApp::recording() const {
    return network && network->record_session != 0;
}

void VorixApp::set_recording(bool on) {
    network->record_session = on ? 1 : 0;
}
