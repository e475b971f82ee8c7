// Start-up of vorix: everything before the event loop, in the order the program relies on,
// and its end: what start-up made is released again.
#include "windows/application.h"

#include <FL/Fl.H>
#include <FL/x.H>

#include <cstdlib>

#include "engine/vorix.h"
#include "toolkit/toolkit.h"

namespace {

const unsigned energy_ring_size = 100;

} // namespace

VorixApp::VorixApp() : energy(energy_ring_size) {
    setenv("HELPPATH", ".", 1);
    network = new VORIX;
    network->program_name = "vorix";

    createMainWindow();
    createFileWindow();
    createXYChartWindow();
    createGraphWindow();
    createIndexWindow();
    createControlBarWindow();
    createManualWindow();
    createAboutWindow();
    createExplWindow();
    createPictureWindow();
    set_hooks();
    tie_show_boxes();
    install_keys();

    network->random.seed(1);
    // Beside the main window, so that none covers another where no window manager places them.
    controlbarframe->position(frame->w() + 10, 0);
    xychartframe->position(frame->w() + 10, controlbarframe->h() + 40);
    controlbarframe->show();
    xychartframe->show();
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
    tk::timer_stop(controlbarframe);
    finish_picture_write();
    network->close_report_file();
    delete network;
    network = nullptr;

    Display* display = fl_display;
    for (GC* gc : {&maingc, &xygc, &graphgc}) {
        if (*gc) XFreeGC(display, *gc);
        *gc = nullptr;
    }
    for (tk::ColorMap** colors : {&cms, &xycms, &graphcms, &control_cms}) {
        delete *colors;
        *colors = nullptr;
    }
    // The windows that the main window owns first, the main window last.
    for (tk::Frame** window : {&pictureframe, &fileframe, &xychartframe, &graphframe, &indexframe,
                               &controlbarframe, &manualframe, &aboutframe, &explframe, &frame}) {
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
