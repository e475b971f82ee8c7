// Start-up of vorix: everything before the event loop, in the order the program relies on,
// and its end: what start-up made is released again.
#include "windows/application.h"

#include <FL/Fl.H>
#include <FL/x.H>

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
    // Beside the main window, so that none covers another where no window manager places them.
    control_bar->controlbarframe->position(frame->w() + 10, 0);
    progress_window->xychartframe->position(frame->w() + 10,
                                            control_bar->controlbarframe->h() + 40);
    control_bar->controlbarframe->show();
    progress_window->xychartframe->show();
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
