// The View menu of the main window: zooming the network view in and out and fitting it to the
// window again, the zoom factor in the footer, and the scroll bars kept in step. Ctrl and the
// mouse wheel zoom about the pointer (main_canvas.cpp hands the wheel over).
#include "windows/application.h"

#include <FL/Enumerations.H>
#include <FL/Fl_Menu_Button.H>

#include <cstdio>

#include "windows/canvas_zoom.h"
#include "toolkit/toolkit.h"
#include "toolkit/scrolled_canvas.h"

static_assert(tk::ScrolledCanvas::bar_size == 16, "the viewports are made for 16-pixel bars");

namespace {

// The report file's name keeps the right footer; the zoom factor follows it while the view
// is zoomed (fitted to the window, the footer is as it always was).
std::string right_footer(const std::string& report, double zoom) {
    if (zoom == 1.0) return report;
    char factor[32];
    std::snprintf(factor, sizeof factor, "Zoom: %gx", zoom);
    return report.empty() ? factor : report + "   " + factor;
}

// "Chart Numbers" is a check entry, below a line that parts it from the zoom of the network view.
void add_chart_numbers_toggle(Fl_Menu_Button& menu) {
    const int fit = menu.find_index("Fit to Window");
    const int numbers = menu.find_index("Chart Numbers");
    menu.mode(fit, menu.mode(fit) | FL_MENU_DIVIDER);
    menu.mode(numbers, menu.mode(numbers) | FL_MENU_TOGGLE);
}

bool chart_numbers_ticked(const Fl_Menu_Button& menu) {
    const int numbers = menu.find_index("Chart Numbers");
    return numbers >= 0 && menu.menu()[numbers].value() != 0;
}

} // namespace

void VorixApp::add_view_menu() {
    view = new tk::MenuButton(
        *panel, "View", {"Zoom In", "Zoom Out", "Fit to Window", "Chart Numbers", "Assignment..."},
        [this](const std::string& entry) { view_selected(entry.c_str()); },
        {FL_CTRL + '+', FL_CTRL + '-', FL_CTRL + '0', 0, 0});
    view->set_help("vorix:View Menu");
    add_chart_numbers_toggle(*view->widget());
}

void VorixApp::view_selected(const char* entry) {
    const std::string chosen = entry;
    sync_area(main_view, *canvas_holder);
    if (chosen == "Zoom In")
        main_view.zoom_in();
    else if (chosen == "Zoom Out")
        main_view.zoom_out();
    else if (chosen == "Fit to Window")
        main_view.fit();
    else if (chosen == "Chart Numbers") {
        show_chart_numbers(chart_numbers_ticked(*view->widget()));
        return;
    } else if (chosen == "Assignment...") {
        show_assignment();
        return;
    } else
        return;
    main_view_changed();
}

void VorixApp::show_chart_numbers(bool on) {
    progress_window->chart->chart_numbers = on;
    progress_window->chart->repaint_xycanvas();
}

void VorixApp::main_view_changed() {
    sync_area(main_view, *canvas_holder);
    show_bars(*canvas_holder, main_view);
    if (frame && right_footer(report_footer_text, main_view.zoom()) != frame->footer_right())
        show_right_footer();
    repaint_canvas();
}

void VorixApp::scroll_main_view(int left, int top) {
    if (main_view.scroll_to(left, top)) repaint_canvas();
}

CanvasView VorixApp::main_canvas_view() {
    return sync_area(main_view, *canvas_holder);
}

void VorixApp::show_right_footer() {
    if (frame) frame->set_footer_right(right_footer(report_footer_text, main_view.zoom()));
}
