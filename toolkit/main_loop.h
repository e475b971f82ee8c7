// The event loop and the end of frames.
#pragma once

namespace tk {

class Frame;

// Shows the main frame and dispatches events until no window is shown; returns FLTK's result.
int run_main_loop(Frame& main);

// Hides the frame and deletes it once the event loop is back from the running callback.
void destroy_safe(Frame* frame);

} // namespace tk
