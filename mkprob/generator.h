// The window of mkprob, "Random CSP Generator": the parameters of a random CSP, a button that
// checks them and writes the file in slices (with progress and a way to stop), and Quit.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "generator/generation_job.h"
#include "generator/parameters.h"

namespace tk {
class Button;
class CheckBoxes;
class Frame;
class Item;
class NumericField;
class Panel;
class Slider;
class TextField;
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

// The mkprob application: the generator window and the generation it runs. main makes one
// and runs the event loop on `frame`; tests make and destroy as many as they like.
class MkprobApp {
  public:
    // Building: the window, hidden.
    MkprobApp();
    ~MkprobApp();
    MkprobApp(const MkprobApp&) = delete;
    MkprobApp& operator=(const MkprobApp&) = delete;

    // Window and items
    tk::Frame* frame = nullptr;        // the base frame
    tk::Panel* panel = nullptr;        // its panel
    tk::Item* panelitem[14] = {};      // the parameter items 0 to 13, in reading order
    char default_filename[40] = {};    // offered at start and put back after each generation
    ProgressStrip* progress = nullptr; // the progress strip below the panel

    // Handlers
    void generate_CSP();        // "Generate Random CSP": check, confirm a long run, start
    void reset_include_pitem(); // all four Include boxes off
    void error_message(const char* text);
    void error_message(const std::vector<std::string>& lines); // a notice of several lines
    void quit();                                               // asks, then ends the program

    // The running generation (one at a time)
    bool generation_running() const { return job != nullptr; }
    void cancel_generation(); // stops it; the target file is left as it was

  private:
    void createGeneratorWindow();
    GeneratorParameters read_parameters() const;
    bool confirm_large_work(const GeneratorParameters& p);
    static void generation_slice(void* app); // the idle callback; its data is the application
    void end_generation();
    void stop_slices(); // the running job cancelled and dropped, without a word
    void add_heading(const char* text);
    tk::NumericField* add_numeric(int item, const char* label, int chars, const char* help);
    void add_slider(int item, const char* label, const char* help);
    tk::NumericField* numeric(int item) const;
    tk::Slider* slider(int item) const;
    tk::CheckBoxes* include_boxes() const;
    tk::TextField* filename_field() const;

    std::string current_heading;           // while building: the heading of the fields made
    std::unique_ptr<GenerationJob> job;    // the running generation, or null
    tk::Button* generate_button = nullptr; // inactive while a generation runs
};
