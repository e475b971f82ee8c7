// The window of mkprob, "Random CSP Generator": the parameters of a random CSP, a button that
// checks them and writes the file in slices (with progress and a way to stop), and Quit.
#pragma once

namespace tk {
class Frame;
class Panel;
class Item;
} // namespace tk
class ProgressStrip;

// Numbers of the parameter items, in the order the handler reads them
enum ItemIndex {
    VARIABLES,
    VALUES,
    BINARY_DENSITY,
    BINARY_TIGHTNESS,
    ILLEGAL_DENSITY,
    ILLEGAL_TIGHTNESS,
    ATMOST_COUNT,
    ATMOST_ARITY,
    ATMOST_TIGHTNESS,
    ATLEAST_COUNT,
    ATLEAST_ARITY,
    ATLEAST_TIGHTNESS,
    INCLUDE,
    FILENAME,
};

// Window and items
extern tk::Frame* frame;          // the base frame
extern tk::Panel* panel;          // its panel
extern tk::Item* panelitem[14];   // the parameter items 0 to 13, in reading order
extern char default_filename[40]; // offered at start and put back after each generation
extern ProgressStrip* progress;   // the progress strip below the panel

// Building: the window, hidden; main() then runs the event loop on `frame`.
void createGeneratorWindow();

// Handlers
void generate_CSP();        // "Generate Random CSP": check, confirm a long run, start
void reset_include_pitem(); // all four Include boxes off
void error_message(const char* text);
void quit(); // asks, then ends the program

// The running generation (one at a time)
bool generation_running();
void cancel_generation(); // stops it; the target file is left as it was
