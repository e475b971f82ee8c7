// SPDX-License-Identifier: MIT
// The window "VORIX:Progress Window" (progress_window.cpp): four read-outs of the last cycle
// (Cycle, Energy, Weight Changes, Constraints Violated) above the energy chart (energy_chart.h).
// It owns its widgets and the chart; it reads the application's network, handed to it when it
// is made.
#pragma once

#include <memory>

#include "display/view_style.h"
#include "windows/energy_chart.h"

class VORIX;

namespace tk {
class Frame;
class Message;
class Panel;
class TextField;
} // namespace tk

class ProgressWindow {
  public:
    // Builds the window, hidden, owned by `owner`; the chart's font goes into `style`.
    ProgressWindow(tk::Frame* owner, VORIX* const& app_network, ViewStyle& style);
    ProgressWindow(const ProgressWindow&) = delete;
    ProgressWindow& operator=(const ProgressWindow&) = delete;

    // Widgets; the application releases them with its other windows.
    tk::Frame* xychartframe = nullptr;
    tk::Panel* xychartpanel = nullptr;
    tk::TextField* pitemcycle = nullptr;
    tk::TextField* pitemenergy = nullptr;
    tk::TextField* pitemweights = nullptr;
    tk::TextField* pitemconstraints = nullptr;
    std::unique_ptr<EnergyChart> chart; // below the read-outs

    void clear_xy_panel();
    void print_progress(); // the read-outs of the last cycle

  private:
    void place_read_outs(int per_row); // 1, 2 or 4 a row
    int read_outs_width(int per_row) const;

    tk::Message* labels[4] = {}; // "Cycle", "Energy", "Weight Changes", "Constraints Violated"
    int read_outs_per_row = 2;
    VORIX* const& network; // the application's network; null once Quit released it
};
