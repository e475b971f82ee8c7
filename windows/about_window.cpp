// The about window "VORIX:About": a picture of the program and a button that hides it.
#include "windows/about_window.h"

#include "windows/dialog_bitmaps/about_icon.h"
#include "windows/dialog_bitmaps/about_image.h"
#include "windows/dialog_bitmaps/exit_button.h"
#include "toolkit/toolkit.h"

#include <FL/Fl_Button.H>

AboutWindow::AboutWindow() {
    // The width is the picture's plus one margin on either side.
    aboutframe = new tk::Frame(nullptr, "VORIX:About", about_image_width + 2 * tk::panel_margin);
    aboutpanel = new tk::Panel(*aboutframe);
    new tk::Message(*aboutpanel, about_image_bits, about_image_width, about_image_height);
    aboutpanel->new_row();
    // The callback keeps this object's address, so the AboutWindow must stay alive as long as the
    // button can be pressed.
    tk::Button* exit =
        new tk::Button(*aboutpanel, exit_button_bits, FL_BLACK, [this] { exit_about(); });
    exit->widget()->tooltip("Close this window");
    aboutframe->set_icon(about_icon_bits);
    aboutframe->close_on_escape(true);
    // Fitting comes after the last item is added, and goes from the inside out: the panel first,
    // then the frame around it.
    aboutpanel->fit_height();
    aboutpanel->fit();
    aboutframe->fit();
}

void AboutWindow::exit_about() {
    aboutframe->hide();
}
