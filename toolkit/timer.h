// The interval timer: a client (any address, such as its frame) registers one function that is
// called every `period` microseconds on the event loop's thread. The schedule is fixed (late
// ticks catch up), so the reached rate is the lower of the asked rate and what the work allows.
#pragma once

#include <functional>

namespace tk {

// Starts the client's timer; a running one is replaced (new function, new period).
void timer_start(const void* client, long period_us, std::function<void()> tick);

// Stops the client's timer; stopping a stopped timer does nothing. A tick may stop its own
// timer or start it anew.
void timer_stop(const void* client);

// For tests: whether the client's timer runs, and its period (0 when stopped).
bool timer_running(const void* client);
long timer_period(const void* client);

} // namespace tk
