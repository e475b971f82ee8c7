// SPDX-License-Identifier: MIT
// The window "VORIX:Control Bar" (control_bar.cpp): Run, Step, Pause and Restart drive the
// network in time through the interval timer, whose client is the control bar's frame; the
// Speed slider sets its period. It owns its widgets and the run state (paused, solved, the
// timer's period); what a cycle changes elsewhere it asks of its host, the application.
#pragma once

#include "display/view_style.h"

class EnergyChart;
class VORIX;

namespace tk {
class Button;
class Canvas;
class ColorMap;
class Frame;
class Panel;
class Slider;
} // namespace tk

class ControlBar {
  public:
    // What the control bar asks of the application around it.
    class Host {
      public:
        virtual void start_new_run() = 0;        // the network initiated, its first sample shown
        virtual void update_canvas() = 0;        // the network view redrawn after a cycle
        virtual void print_found_solution() = 0; // a solution found on a FlatZinc model
        virtual tk::Canvas* notice_owner() = 0;  // the window its notices are shown over
        virtual void show_solved(unsigned long cycles) = 0; // "Solved in N cycles" kept shown

      protected:
        ~Host() = default;
    };

    // Builds the window, hidden, owned by `owner`, its buttons inactive until a problem is
    // loaded.
    ControlBar(tk::Frame* owner, VORIX* const& app_network, EnergyChart& progress_chart,
               const ViewStyle& style, Host& app);
    ControlBar(const ControlBar&) = delete;
    ControlBar& operator=(const ControlBar&) = delete;

    // Widgets; the application releases them with its other windows.
    tk::Frame* controlbarframe = nullptr;
    tk::Panel* controlbarpanel = nullptr;
    tk::ColorMap* control_cms = nullptr;
    tk::Button* ControlButton[4] = {};  // Run, Step, Pause, Restart
    tk::Slider* speed_slider = nullptr; // "Speed"

    // Run state
    long timer_period_us = 100000;    // P: first expiry and repeat interval, microseconds
    int PAUSED = 1;                   // 1 while the timer is not meant to run the network
    int SolFound = 0;                 // 1 when the last cycle found a solution
    bool memory_notice_given = false; // "Allocated memory exceeded" told for this run

    void run_network();
    void step_network();
    void pause_network();
    void restart_network();
    void adjust_speed(int value);
    int iteration(); // the timer's tick: one cycle and its redraws
    void activate_buttons();
    void inactivate_buttons();

  private:
    void start_timer();
    void stop_timer();
    bool loaded() const;
    void show_solved_notice();
    void pause_if_memory_exceeded();
    void run_one_cycle();

    VORIX* const& network;       // the application's network; null once Quit released it
    EnergyChart& chart;          // the progress window's chart, given each cycle's energy
    const ViewStyle& view_style; // the application's fonts, for the solved notice
    Host& host;
};
