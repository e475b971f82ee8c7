// SPDX-License-Identifier: MIT
// The progress window: the four read-outs of the last cycle above the energy chart
// (energy_chart.cpp), which shows them again whenever it is drawn.
#include "windows/progress_window.h"

#include <algorithm>
#include <cstdio>

#include "engine/vorix.h"
#include "toolkit/toolkit.h"
#include "display/chart_axes.h"
#include "windows/bitmaps/iconchart.h"

namespace {

// A read-out is as wide as the longest number it can show (a signed 32-bit one), so every
// digit of any value is in view.
constexpr int READ_OUT_CHARS = 11;

void set_field(tk::TextField* field, int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    field->set_value(text);
}

} // namespace

ProgressWindow::ProgressWindow(tk::Frame* owner, VORIX* const& app_network, ViewStyle& style)
    : network(app_network) {
    xychartframe = new tk::Frame(owner, "VORIX:Progress Window", 520, 300);
    xychartpanel = new tk::Panel(*xychartframe);

    struct ReadOut {
        const char* label;
        const char* help_key;
        int chars;
        tk::TextField** field;
    };
    const ReadOut read_outs[4] = {
        {"Cycle", "vorix:Cycle", READ_OUT_CHARS, &pitemcycle},
        {"Energy", "vorix:Energy", READ_OUT_CHARS, &pitemenergy},
        {"Weight Changes", "vorix:Weight Changes", READ_OUT_CHARS, &pitemweights},
        {"Constraints Violated", "vorix:Constraints Violated", READ_OUT_CHARS, &pitemconstraints},
    };
    for (int i = 0; i < 4; ++i) {
        const ReadOut& read_out = read_outs[i];
        labels[i] = new tk::Message(*xychartpanel, read_out.label);
        labels[i]->set_text(read_out.label);
        labels[i]->set_help(read_out.help_key);
        *read_out.field = new tk::TextField(*xychartpanel, "", read_out.chars);
        (*read_out.field)->set_read_only(true);
        (*read_out.field)->set_help(read_out.help_key);
    }
    place_read_outs(2);
    xychartpanel->fit_height();

    chart = std::make_unique<EnergyChart>(*xychartframe, style, [this] { print_progress(); });
    chart->first_cycle = [this] {
        return network ? first_cycle_shown(network->loaded, network->cycles, chart->energy.count)
                       : 0;
    };
    xychartframe->set_icon(iconchart_bits);
    clear_xy_panel();
    xychartpanel->fit();
    xychartframe->fit();
    // A window wide enough shows the four read-outs in one row, leaving the chart more height.
    xychartframe->on_layout([this] {
        const int width = xychartframe->w();
        const int per_row = width >= read_outs_width(4) ? 4 : width >= read_outs_width(2) ? 2 : 1;
        if (per_row == read_outs_per_row) return;
        place_read_outs(per_row);
        xychartpanel->fit_height(); // lays the window out again, the chart below the panel
    });
}

// Each label followed by its field, `per_row` of them a row; placed here because a label is
// measured in the bold font it is drawn in only after it is made.
void ProgressWindow::place_read_outs(int per_row) {
    read_outs_per_row = per_row;
    tk::TextField* fields[4] = {pitemcycle, pitemenergy, pitemweights, pitemconstraints};
    int x = tk::panel_margin, y = tk::panel_margin;
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && i % per_row == 0) {
            x = tk::panel_margin;
            y += tk::item_height + tk::panel_row_spacing;
        }
        labels[i]->move_to(x, y);
        x += labels[i]->w() + tk::item_gap;
        fields[i]->move_to(x, y);
        x += fields[i]->w() + tk::panel_spacing;
    }
}

// The widest row of `per_row` read-outs.
int ProgressWindow::read_outs_width(int per_row) const {
    const tk::TextField* fields[4] = {pitemcycle, pitemenergy, pitemweights, pitemconstraints};
    int widest = 0;
    for (int first = 0; first < 4; first += per_row) {
        int width = 2 * tk::panel_margin - tk::panel_spacing;
        for (int i = first; i < first + per_row && i < 4; ++i)
            width += labels[i]->w() + tk::item_gap + fields[i]->w() + tk::panel_spacing;
        widest = std::max(widest, width);
    }
    return widest;
}

void ProgressWindow::clear_xy_panel() {
    for (tk::TextField* field : {pitemcycle, pitemenergy, pitemweights, pitemconstraints})
        field->set_value("");
}

void ProgressWindow::print_progress() {
    if (!network || !network->loaded) return;
    set_field(pitemcycle, static_cast<int>(network->cycles));
    set_field(pitemenergy, network->network_energy());
    set_field(pitemweights, network->weights_changed);
    set_field(pitemconstraints, network->network_violated());
}
