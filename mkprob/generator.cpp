// The generator window. A generation runs in slices from the idle callback, so the window stays
// responsive, shows how far it is and can be stopped; the file appears under its name only
// when all of it was written.
#include "mkprob/generator.h"

#include <FL/Fl.H>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "generator/checks.h"
#include "generator/generation_job.h"
#include "mkprob/mkprob_icon.h"
#include "generator/parameters.h"
#include "mkprob/progress_strip.h"
#include "generator/work_estimate.h"
#include "toolkit/toolkit.h"

namespace {

// Include boxes, in order
enum IncludeBox { INCLUDE_BINARY, INCLUDE_ILLEGAL, INCLUDE_ATMOST, INCLUDE_ATLEAST };

constexpr int SLIDER_WIDTH = 150;
constexpr int SLIDER_TICKS = 10;
constexpr int FRAME_WIDTH = 640;
// Digits each numeric field takes and shows: enough for its largest useful value. Arities and
// their tightnesses are at most the number of variables (199), values at most what vorix
// reads (65536).
constexpr int VARIABLE_DIGITS = 3;
constexpr int VALUE_DIGITS = 5;
constexpr int RECORD_DIGITS = 6;
constexpr int COUNT_DIGITS = 7;
constexpr int ARITY_DIGITS = 3;

// The size field left at 0, named as on the panel; null when both are at least 1.
const char* empty_size_field(const GeneratorParameters& p) {
    if (p.variables <= 0) return "Number of Variables";
    if (p.values <= 0) return "Number of Values";
    return nullptr;
}

// A run larger than this is announced first and may be called off.
constexpr double LARGE_COMBINATIONS = 4e6;
constexpr double LARGE_BYTES = 50e6;
// Work units of one slice: a few milliseconds, so that events are handled between slices.
constexpr std::uint64_t SLICE_BUDGET = 50000;

// A count of any size at a glance: whole up to 15 digits, "3.9e+46" beyond.
std::string count_text(double count) {
    char text[64];
    if (count < 1e15) {
        std::snprintf(text, sizeof text, "%.0f", count);
        return text;
    }
    const std::string bytes = size_text(count); // "3.9e+46 bytes"
    return bytes.substr(0, bytes.find(' '));
}

// The line under the progress bar while the job runs.
std::string progress_text(const GenerationJob& running) {
    const GenerationProgress at = running.progress();
    char text[160];
    if (at.combinations_total > 0)
        std::snprintf(text, sizeof text, "Writing %s: %llu of %.0f combinations",
                      running.filename().c_str(),
                      static_cast<unsigned long long>(at.combinations_done), at.combinations_total);
    else
        std::snprintf(text, sizeof text, "Writing %s", running.filename().c_str());
    return text;
}

double progress_share(const GenerationJob& running) {
    return running.progress().share();
}

} // namespace

tk::NumericField* MkprobApp::numeric(int item) const {
    return static_cast<tk::NumericField*>(panelitem[item]);
}
tk::Slider* MkprobApp::slider(int item) const {
    return static_cast<tk::Slider*>(panelitem[item]);
}
tk::CheckBoxes* MkprobApp::include_boxes() const {
    return static_cast<tk::CheckBoxes*>(panelitem[INCLUDE]);
}
tk::TextField* MkprobApp::filename_field() const {
    return static_cast<tk::TextField*>(panelitem[FILENAME]);
}

// The 14 items as one parameter record.
GeneratorParameters MkprobApp::read_parameters() const {
    GeneratorParameters p;
    p.variables = numeric(VARIABLES)->int_value();
    p.values = numeric(VALUES)->int_value();
    p.binary_density = slider(BINARY_DENSITY)->value();
    p.binary_tightness = slider(BINARY_TIGHTNESS)->value();
    p.illegal_density = slider(ILLEGAL_DENSITY)->value();
    p.illegal_tightness = numeric(ILLEGAL_TIGHTNESS)->int_value();
    p.atmost_count = numeric(ATMOST_COUNT)->int_value();
    p.atmost_arity = numeric(ATMOST_ARITY)->int_value();
    p.atmost_tightness = numeric(ATMOST_TIGHTNESS)->int_value();
    p.atleast_count = numeric(ATLEAST_COUNT)->int_value();
    p.atleast_arity = numeric(ATLEAST_ARITY)->int_value();
    p.atleast_tightness = numeric(ATLEAST_TIGHTNESS)->int_value();
    p.include_binary = include_boxes()->value(INCLUDE_BINARY);
    p.include_illegal = include_boxes()->value(INCLUDE_ILLEGAL);
    p.include_atmost = include_boxes()->value(INCLUDE_ATMOST);
    p.include_atleast = include_boxes()->value(INCLUDE_ATLEAST);
    p.filename = filename_field()->value();
    return p;
}

// A long run is announced with its size; true when the user goes on.
bool MkprobApp::confirm_large_work(const GeneratorParameters& p) {
    const WorkEstimate work = estimate_work(p);
    if (work.combinations <= LARGE_COMBINATIONS && work.bytes <= LARGE_BYTES) return true;
    char combinations[96];
    std::snprintf(combinations, sizeof combinations,
                  "The illegal constraints visit about %s combinations of variables.",
                  count_text(work.combinations).c_str());
    tk::Notice notice;
    notice.lines = {"This generation is large.", combinations,
                    "The file will be about " + size_text(work.bytes) + ".",
                    "You can stop it while it runs.", "Go on?"};
    notice.first_button = "Go on";
    notice.second_button = "Cancel";
    // Return (and Escape) must not start hours of writing by accident.
    notice.default_button = 2;
    notice.owner = frame;
    return tk::notice_prompt(notice) == 1;
}

// One slice of the running job, run from the idle callback: FLTK calls it once per turn of
// the event loop, between the events. (A zero timeout re-armed from its own callback would
// run again in the same turn, and events would wait for the whole file.)
void MkprobApp::generation_slice(void* data) {
    MkprobApp& app = *static_cast<MkprobApp*>(data);
    if (!app.job) return;
    if (app.job->step(SLICE_BUDGET)) {
        app.progress->show_share(progress_share(*app.job), progress_text(*app.job));
        return;
    }
    app.end_generation();
}

// The job has stopped: done, failed or cancelled. The window is ready for the next one.
void MkprobApp::end_generation() {
    std::unique_ptr<GenerationJob> finished = std::move(job);
    Fl::remove_idle(generation_slice, this);
    generate_button->set_active(true);
    frame->set_busy(false);
    switch (finished->state()) {
    case JobState::Done:
        progress->stop("Wrote " + finished->filename());
        filename_field()->set_value(default_filename);
        error_message("CSP file generated successfully");
        reset_include_pitem();
        break;
    case JobState::Cancelled:
        progress->stop(finished->message());
        break;
    default:
        progress->stop("");
        error_message(finished->message().c_str());
        break;
    }
}

void MkprobApp::add_heading(const char* text) {
    current_heading = text;
    panel->new_row();
    tk::Message* heading = new tk::Message(*panel, text);
    heading->set_help("mkprob:mkprob");
    panel->new_row();
}

tk::NumericField* MkprobApp::add_numeric(int item, const char* label, int chars, const char* help) {
    // The field shows every digit it takes; the checks refuse what is out of range.
    tk::NumericField* field = new tk::NumericField(*panel, label, chars);
    field->set_max_length(chars);
    field->set_help(help);
    // A digit past the limit is refused with a beep and a footer line that names the field.
    std::string name = label;
    if (!name.empty() && name.back() == ':') name.pop_back();
    if (current_heading != "Problem Size") name = current_heading + " " + name;
    const std::string warning =
        name + " takes at most " + std::to_string(chars) + " digits; the rest was not typed";
    field->set_overflow_action([this, warning] { frame->set_footer_left(warning); });
    panelitem[item] = field;
    return field;
}

void MkprobApp::add_slider(int item, const char* label, const char* help) {
    tk::Slider* s = new tk::Slider(*panel, label, 0, 100, 0, SLIDER_WIDTH, SLIDER_TICKS);
    s->set_help(help);
    panelitem[item] = s;
}

MkprobApp::MkprobApp() {
    createGeneratorWindow();
}

MkprobApp::~MkprobApp() {
    stop_slices();
    tk::destroy_safe(frame);
    frame = nullptr;
    // A frame released from a handler waits for the event loop; none is left waiting here.
    Fl::do_widget_deletion();
}

void MkprobApp::createGeneratorWindow() {
    frame = new tk::Frame(nullptr, "Random CSP Generator", FRAME_WIDTH);
    frame->show_footer(true);
    panel = new tk::Panel(*frame);

    add_heading("Problem Size");
    add_numeric(VARIABLES, "Number of Variables:", VARIABLE_DIGITS, "mkprob:Number of Variables")
        ->set_int_value(10);
    add_numeric(VALUES, "Number of Values:", VALUE_DIGITS, "mkprob:Number of Values")
        ->set_int_value(5);

    add_heading("Binary");
    add_slider(BINARY_DENSITY, "Density (%):", "mkprob:Binary Density");
    add_slider(BINARY_TIGHTNESS, "Tightness (%):", "mkprob:Binary Tightness");

    add_heading("Illegal");
    add_slider(ILLEGAL_DENSITY, "Density (%):", "mkprob:Illegal Density");
    add_numeric(ILLEGAL_TIGHTNESS, "Tightness:", RECORD_DIGITS, "mkprob:Illegal Tightness")
        ->set_int_value(0);

    add_heading("At Most");
    add_numeric(ATMOST_COUNT, "Number of Constraints:", COUNT_DIGITS, "mkprob:At Most Number");
    add_numeric(ATMOST_ARITY, "Arity:", ARITY_DIGITS, "mkprob:At Most Arity");
    add_numeric(ATMOST_TIGHTNESS, "Tightness (<= Arity):", ARITY_DIGITS,
                "mkprob:At Most Tightness");

    add_heading("At Least");
    add_numeric(ATLEAST_COUNT, "Number of Constraints:", COUNT_DIGITS, "mkprob:At Least Number");
    add_numeric(ATLEAST_ARITY, "Arity:", ARITY_DIGITS, "mkprob:At Least Arity");
    add_numeric(ATLEAST_TIGHTNESS, "Tightness (<= Arity):", ARITY_DIGITS,
                "mkprob:At Least Tightness");

    panel->new_row();
    tk::CheckBoxes* include =
        new tk::CheckBoxes(*panel, "Include", {"Binary", "Illegal", "At Most", "At Least"});
    include->set_help("mkprob:Include");
    panelitem[INCLUDE] = include;

    panel->new_row();
    // No length limit on the field: a name too long for the file name buffer is refused with
    // a notice, never cut.
    tk::TextField* name = new tk::TextField(*panel, "Filename:", 20);
    name->set_help("mkprob:Filename");
    name->set_return_action([this] { generate_CSP(); });
    panelitem[FILENAME] = name;

    panel->new_row();
    generate_button = new tk::Button(*panel, "Generate Random CSP", [this] { generate_CSP(); });
    generate_button->set_help("mkprob:Generate Random CSP");
    tk::Button* quit_button = new tk::Button(*panel, "Quit", [this] { quit(); });
    quit_button->set_help("mkprob:Quit");

    std::snprintf(default_filename, sizeof default_filename, "%s", default_output_name().c_str());
    name->set_value(default_filename);

    progress = new ProgressStrip(*frame, [this] { cancel_generation(); });
    frame->set_icon(mkprob_icon_bits);
    frame->on_close([this] { quit(); });
    panel->fit();
    frame->fit();
}

void MkprobApp::generate_CSP() {
    if (job) return;
    // The line of the last generation goes: whatever comes now is about this one.
    progress->clear();
    frame->set_footer_left("");
    frame->set_busy(true);
    GeneratorParameters parameters = read_parameters();
    // No variables or no values: the checks of the arities would blame an arity the user may
    // not even have switched on; the field that is wrong is named instead.
    if (const char* empty = empty_size_field(parameters)) {
        error_message({std::string(empty) + " must be at least 1",
                       std::string("Allowed: ") + empty + " 1 to " +
                           (parameters.variables <= 0 ? "199" : "65536")});
        frame->set_busy(false);
        return;
    }
    if (const char* refusal = check_parameters(parameters)) {
        const std::string range = allowed_range(parameters);
        if (range.empty())
            error_message(refusal);
        else
            error_message({refusal, range});
        frame->set_busy(false);
        return;
    }
    const std::string refusal_of_name = window_filename_refusal(parameters.filename);
    if (!refusal_of_name.empty()) {
        error_message(refusal_of_name.c_str());
        frame->set_busy(false);
        return;
    }
    // A file no disk can hold is refused as mkprob-batch refuses it, before its first byte.
    const std::string too_large = free_space_refusal(parameters);
    if (!too_large.empty()) {
        // "the file would be about X (N bytes), more than Y (Z)", on two lines.
        const std::size_t cut = too_large.find(", more than ");
        std::string first = too_large.substr(0, cut) + ",";
        first[0] = 'T';
        error_message({first, too_large.substr(cut + 2) + ".", "Nothing was written."});
        frame->set_busy(false);
        return;
    }
    if (!confirm_large_work(parameters)) {
        frame->set_busy(false);
        return;
    }
    GenerationOptions options;
    options.window_name_limit = true;
    job = std::make_unique<GenerationJob>(std::move(parameters), options);
    if (!job->start()) {
        const std::string text = job->message();
        job.reset();
        error_message(text.c_str());
        frame->set_busy(false);
        return;
    }
    generate_button->set_active(false);
    progress->start(progress_text(*job));
    Fl::add_idle(generation_slice, this);
}

void MkprobApp::reset_include_pitem() {
    for (int box = 0; box < include_boxes()->count(); ++box)
        include_boxes()->set_value(box, false);
}

void MkprobApp::error_message(const char* text) {
    error_message(std::vector<std::string>{text});
}

void MkprobApp::error_message(const std::vector<std::string>& lines) {
    tk::Notice notice;
    notice.lines = lines;
    notice.owner = frame;
    tk::notice_prompt(notice);
}

void MkprobApp::quit() {
    if (!tk::quit_confirmed(frame)) return;
    stop_slices();
    tk::destroy_safe(frame);
    frame = nullptr;
}

void MkprobApp::stop_slices() {
    if (!job) return;
    Fl::remove_idle(generation_slice, this);
    job->cancel();
    job.reset();
}

void MkprobApp::cancel_generation() {
    if (!job) return;
    job->cancel();
    end_generation();
}
