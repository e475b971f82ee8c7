// The main window "VORIX V1.0": its panel (menus, model and start choices, Show/Hide and
// Record options), the shared display resources (palette, fonts, graphics context) and Quit.
// The canvas's drawing and mouse handling are in main_canvas.cpp.
#include "windows/application.h"

#include <FL/Fl.H>

#include <utility>

#include "display/network_view.h"
#include "engine/vorix.h"
#include "windows/bitmaps/iconmain.h"
#include "toolkit/scrolled_canvas.h"
#include "toolkit/toolkit.h"

namespace {

// The palette of the main canvas, by colour index (white is the background).
const std::vector<tk::Rgb> main_palette = {
    {220, 220, 220}, {255, 0, 0},    {0, 255, 0},    {0, 0, 255},
    {250, 130, 80},  {30, 230, 250}, {230, 30, 250}, {0, 0, 0},
};

// Font entries 0 to 4; a font the server lacks falls back to the frame's font ("fixed").
void load_main_fonts(ViewStyle& style) {
    using tk::FontFamily;
    using tk::FontStyle;
    style.fonts[0] = tk::font_or_fallback(FontFamily::helvetica, FontStyle::bold, 12);
    style.fonts[1] = tk::font_or_fallback(FontFamily::roman, FontStyle::bold_italic, 34);
    style.fonts[2] = tk::font_or_fallback(FontFamily::roman, FontStyle::bold, 14);
    style.fonts[3] = tk::font_or_fallback(FontFamily::roman, FontStyle::bold, 12);
    style.fonts[4] = tk::font_or_fallback(FontFamily::helvetica, FontStyle::bold, 14);
}

// The window shows exactly when its box is ticked.
void show_as_ticked(tk::Frame* window, bool ticked) {
    if (!window) return;
    if (ticked)
        window->show();
    else
        window->hide();
}

} // namespace

void VorixApp::close_problem() {
    if (!network->loaded) return;
    network->clear_csp();
    forget_problem();
}

// The windows stop showing a problem that is no longer loaded.
void VorixApp::forget_problem() {
    flatzinc.reset();
    searched.reset();
    use_start(*network, nullptr, StartPlan());
    frame->set_title("VORIX V1.0");
    show_status("");
    control_bar->inactivate_buttons();
    progress_window->chart->energy.reset();
    // Nothing of the closed problem stays: read-outs empty, the empty view at 1x without bars.
    progress_window->clear_xy_panel();
    main_view.fit();
    main_view_changed();
    progress_window->chart->repaint_xycanvas();
    graph_window->repaint_graphcanvas();
}

// The network initiated for a new run: its first sample on a chart at the starting scale.
void VorixApp::start_new_run() {
    // "Solved in N cycles" was about the run before.
    show_status("");
    network->initiate();
    progress_window->chart->reset_chart_scale();
    progress_window->chart->energy.reset();
    progress_window->chart->append_energy(network->network_energy());
    repaint_canvas();
    progress_window->chart->repaint_xycanvas();
}

void VorixApp::show_status(const std::string& text) {
    status_line = text;
    frame->set_footer_left(text);
}

void VorixApp::show_solved(unsigned long cycles) {
    show_status("Solved in " + std::to_string(cycles) + (cycles == 1 ? " cycle" : " cycles"));
}

// The run's notices ("Problem Solved", the memory limit) are shown over the network view.
tk::Canvas* VorixApp::notice_owner() {
    return canvas;
}

void VorixApp::createMainWindow() {
    frame = new tk::Frame(nullptr, "VORIX V1.0", 850, 750);
    frame->show_footer(true);
    panel = new tk::Panel(*frame);

    cms = new tk::ColorMap(main_palette);
    if (tk::screen_depth() < 2) view_style.disable_colors();

    const auto choose = [this](const std::string& entry) { menu_notify_proc(entry.c_str()); };
    file = new tk::MenuButton(*panel, "File",
                              {"Open...", "Open Recent/", "Save Picture...", "Save Solution...",
                               "Save Energy...", "Close", "Quit"},
                              choose, {FL_CTRL + 'o', 0, 0, 0, 0, 0, FL_CTRL + 'q'});
    file->set_help("vorix:File Menu");
    help = new tk::MenuButton(*panel, "Help", {"Help Index...", "User's Manual...", "About..."},
                              choose);
    help->set_help("vorix:Help Menu");
    pitemmodel = new tk::Choice(*panel, "Model", {"Stable", "Sideways", "Evolutionary"},
                                [this](int value) { model_selected(value); });
    pitemmodel->set_help("vorix:Models");
    add_view_menu();
    panel->new_row();
    pitemshow = new tk::CheckBoxes(
        *panel, "Show/Hide",
        {"Control Bar", "Progress Window", "Constraint Graph", "Connections", "Names"},
        [this](int, bool) { option_selected(); });
    pitemshow->set_help("vorix:Show Options");
    pitemrecord =
        new tk::CheckBoxes(*panel, "Record", {""}, [this](int, bool) { record_selected(); });
    pitemrecord->set_help("vorix:Record");
    // Last, so that the items before keep their places: on a narrow window they share Record's row.
    add_start_choice();
    panel->fit_height();
    // A narrow window keeps every item in reach: the panel wraps to further rows.
    panel->set_wraps(true);

    canvas_holder = new tk::ScrolledCanvas(*frame);
    canvas = &canvas_holder->canvas();
    canvas_holder->on_scroll([this](int left, int top) { scroll_main_view(left, top); });
    canvas->set_background(cms->color(static_cast<int>(Colour::white)));
    canvas->on_repaint([this](Display* display, Window window, int, int) {
        repaint_proc(canvas, window, display, window);
    });
    canvas->on_event([this](const tk::CanvasEvent& event) { event_proc(event); });
    canvas->set_help("vorix:Network View");
    canvas->set_help_at([this](int x, int y) { return help_key_at(x, y); });

    load_main_fonts(view_style);
    Display* display = tk::open_display();
    maingc = XCreateGC(display, RootWindow(display, DefaultScreen(display)), 0, nullptr);
    for (int i = 0; i < 8; ++i)
        view_style.colors.pixels[i] = cms->pixel(i);
    std::vector<tk::Rgb> scale; // the cell view's share scale
    for (const auto& rgb : share_scale_rgb)
        scale.push_back({rgb[0], rgb[1], rgb[2]});
    const tk::ColorMap share_scale(scale);
    for (int level = 0; level < share_levels; ++level)
        view_style.share_pixels[level] = share_scale.pixel(level);
    view_style.has_share_scale = true;
    // a pruned label's outline: a grey darker than the background, lighter than the black rings
    const tk::ColorMap pruned_grey({{150, 150, 150}});
    view_style.pruned_pixel = pruned_grey.pixel(0);
    view_style.has_pruned_pixel = true;

    frame->set_icon(iconmain_bits);
    frame->on_close([this] { quit(); });
    reset_show_pitem();
    frame->set_size(850, 750);
}

void VorixApp::remember_opened(const std::string& path) {
    recent_files.add(path);
    show_recent_files();
}

void VorixApp::show_recent_files() {
    file->set_submenu("Open Recent", recent_files.entries(), [this](int item) {
        const std::vector<std::string>& entries = recent_files.entries();
        if (item < 0 || item >= static_cast<int>(entries.size())) return;
        const std::string path = entries[item]; // the list changes as the file opens
        open_from_command_line(path.c_str());
    });
}

void VorixApp::reset_show_pitem() {
    pitemshow->set_value(0, SHOW_CONTROL_BAR != 0);
    pitemshow->set_value(1, SHOW_PROGRESS != 0);
    pitemshow->set_value(2, SHOW_GRAPH != 0);
    pitemshow->set_value(3, SHOW_CONNECTIONS != 0);
    pitemshow->set_value(4, view_style.show_names != 0);
}

void VorixApp::tie_show_boxes() {
    const std::pair<tk::Frame*, int*> companions[3] = {
        {control_bar->controlbarframe, &SHOW_CONTROL_BAR},
        {progress_window->xychartframe, &SHOW_PROGRESS},
        {graph_window->graphframe, &SHOW_GRAPH}};
    for (int box = 0; box < 3; ++box) {
        tk::Frame* window = companions[box].first;
        int* flag = companions[box].second;
        window->on_close([this, window, flag, box] {
            window->hide();
            *flag = 0;
            pitemshow->set_value(box, false);
        });
    }
}

void VorixApp::menu_notify_proc(const char* entry) {
    const std::string chosen = entry;
    if (chosen == "Open...")
        chooser->show_file_chooser("VORIX:Open File");
    else if (chosen == "Save Picture...")
        save_picture_dialog->save_picture();
    else if (chosen == "Save Solution...")
        save_solution();
    else if (chosen == "Save Energy...")
        save_energy();
    else if (chosen == "Close")
        close_problem();
    else if (chosen == "Quit")
        quit();
    else if (chosen == "Help Index...")
        help_index->indexframe->show();
    else if (chosen == "User's Manual...")
        manual_window->manualframe->show();
    else if (chosen == "About...")
        about_window->aboutframe->show();
}

void VorixApp::model_selected(int value) {
    network->model = static_cast<Model>(value);
}

void VorixApp::option_selected() {
    int* flags[5] = {&SHOW_CONTROL_BAR, &SHOW_PROGRESS, &SHOW_GRAPH, &SHOW_CONNECTIONS,
                     &view_style.show_names};
    for (int box = 0; box < 5; ++box) {
        const int on = pitemshow->value(box) ? 1 : 0;
        if (on == *flags[box]) continue;
        *flags[box] = on;
        switch (box) {
        case 0:
            show_as_ticked(control_bar->controlbarframe, on);
            break;
        case 1:
            show_as_ticked(progress_window->xychartframe, on);
            break;
        case 2:
            show_as_ticked(graph_window->graphframe, on);
            break;
        case 3:
            if (on)
                network->set_show_connections();
            else
                network->unset_show_connections();
            repaint_canvas();
            if (on && shows_constraint_cells(*network, main_canvas_view()))
                frame->set_footer_left(connections_in_cells_hint);
            break;
        default:
            repaint_canvas();
            break;
        }
    }
}

void VorixApp::record_selected() {
    const bool on = pitemrecord->value(0);
    if (on == recording()) return;
    set_recording(on);
    if (on)
        chooser->show_file_chooser("VORIX:Set Report Filename");
    else
        network->close_report_file();
    repaint_canvas();
}

void VorixApp::show_error_notice(const char* first_line, const char* second_line) {
    tk::Notice notice;
    notice.lines.push_back(first_line);
    if (second_line && *second_line) notice.lines.push_back(second_line);
    // The chooser's own start-up may already give a notice: it is not shown yet then.
    notice.owner =
        chooser && chooser->fileframe && chooser->fileframe->visible() ? chooser->fileframe : frame;
    tk::notice_prompt(notice);
}

// "Yes" releases what start-up made and hides every window, which ends the event loop;
// main then returns 0.
void VorixApp::quit() {
    if (!tk::quit_confirmed(frame)) return;
    release();
    while (Fl_Window* shown = Fl::first_window())
        shown->hide();
}
