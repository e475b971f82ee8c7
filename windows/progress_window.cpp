// SPDX-License-Identifier: MIT
// The progress window: the four read-outs of the last cycle above the energy chart
// (energy_chart.cpp), which shows them again whenever it is drawn.
#include "windows/progress_window.h"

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
    // Two read-outs a row, each label followed by its field; placed here because a label
    // is measured in the bold font it is drawn in only after it is made.
    int x = tk::panel_margin, y = tk::panel_margin;
    for (int i = 0; i < 4; ++i) {
        const ReadOut& read_out = read_outs[i];
        if (i == 2) {
            x = tk::panel_margin;
            y += tk::item_height + tk::panel_row_spacing;
        }
        tk::Message* label = new tk::Message(*xychartpanel, read_out.label);
        label->set_text(read_out.label);
        label->set_help(read_out.help_key);
        label->move_to(x, y);
        x += label->w() + tk::item_gap;
        *read_out.field = new tk::TextField(*xychartpanel, "", read_out.chars);
        (*read_out.field)->set_read_only(true);
        (*read_out.field)->set_help(read_out.help_key);
        (*read_out.field)->move_to(x, y);
        x += (*read_out.field)->w() + tk::panel_spacing;
    }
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
