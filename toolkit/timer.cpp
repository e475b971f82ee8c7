/*
 * Runs periodic functions on FLTK timeouts, one per client address. timer_start() drops the
 * client's old registration, gives FLTK the raw address of a new heap-held one and stores it in
 * the map. The map owns the registrations, so timer_stop() takes the timeout back before it frees
 * one.
 */
#include "toolkit/timer.h"

#include <FL/Fl.H>

#include <map>
#include <memory>

namespace tk {

namespace {

struct Registration {
    long period_us;             // between two ticks
    std::function<void()> tick; // the client's function
};

std::map<const void*, std::unique_ptr<Registration>>& registrations() {
    static std::map<const void*, std::unique_ptr<Registration>> clients;
    return clients;
}

void fire(void* data) {
    Registration* registration = static_cast<Registration*>(data);
    // Re-armed before the tick, so that a timer_stop() inside it cancels this timeout too; after
    // the tick the registration may be gone.
    Fl::repeat_timeout(registration->period_us / 1e6, fire, data);
    // The tick may stop or replace this registration: call a copy of the function.
    std::function<void()> tick = registration->tick;
    tick();
}

} // namespace

void timer_start(const void* client, long period_us, std::function<void()> tick) {
    timer_stop(client);
    if (period_us < 1) period_us = 1;
    auto registration = std::make_unique<Registration>(Registration{period_us, std::move(tick)});
    Fl::add_timeout(period_us / 1e6, fire, registration.get());
    registrations()[client] = std::move(registration);
}

void timer_stop(const void* client) {
    auto found = registrations().find(client);
    if (found == registrations().end()) return;
    Fl::remove_timeout(fire, found->second.get());
    registrations().erase(found);
}

bool timer_running(const void* client) {
    return registrations().count(client) != 0;
}

long timer_period(const void* client) {
    auto found = registrations().find(client);
    return found == registrations().end() ? 0 : found->second->period_us;
}

} // namespace tk
