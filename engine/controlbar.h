#pragma once

namespace tk {
class Frame;
class Panel;
class Button;
class Slider;
class ColorMap;
}

// The control bar "VORIX:Control Bar": Run, Step, Pause, Restart and the Speed slider drive
// the network in time through the interval timer.

extern tk::Frame* controlbarframe;     // the window; also the client of the interval timer
extern tk::Panel* controlbarpanel;
extern tk::ColorMap* control_cms;
extern tk::Button* ControlButton[4];   // Run, Step, Pause, Restart
extern tk::Slider* speed_slider;       // "Speed"
extern long timer_period_us;           // P: first expiry and repeat interval, microseconds
extern int PAUSED;                     // 1 while the timer is not meant to run the network
extern int SolFound;                   // 1 when the last cycle found a solution

void createControlBarWindow();
void run_network();
void step_network();
void pause_network();
void restart_network();
void adjust_speed(int value);
int iteration();                       // the timer's tick: one cycle and its redraws
void activate_buttons();
void inactivate_buttons();
