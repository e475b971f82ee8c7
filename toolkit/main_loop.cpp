/*
 * Runs the event loop and defers a frame's deletion, so its own callback may request it.
 */
#include "toolkit/main_loop.h"

#include "toolkit/frame.h"

#include <FL/Fl.H>

namespace tk {

int run_main_loop(Frame& main) {
    main.show();
    return Fl::run();
}

void destroy_safe(Frame* frame) {
    if (!frame) return;
    frame->hide();
    Fl::delete_widget(frame);
}

} // namespace tk
