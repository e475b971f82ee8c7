// The windows of these tests, built once as start-up builds them (windows are never destroyed
// while the program runs), with the help texts and the manual of the source tree.
#pragma once

namespace tk {
class Frame;
}

// Builds the graph window, the help index, the manual, the about and the explanation window
// once; false when there is no display.
bool build_dialog_windows();
