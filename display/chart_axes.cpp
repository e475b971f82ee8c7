// SPDX-License-Identifier: MIT
#include "display/chart_axes.h"

#include <cstdint>

namespace {

// The chart's frame: the axes meet at (40, B), B = height - 40, and the vertical axis ends at
// y 40, where the top energy is drawn.
constexpr int margin = 40;
constexpr int tick_length = 3;
constexpr int text_gap = 2;         // between a tick and its number
constexpr int arrow_length = 6;     // the horizontal axis's arrow head, which no number covers
constexpr int label_clearance = 4;  // around the axis label
constexpr int arrow_head_width = 3; // the vertical axis's arrow head, each side of the axis
constexpr int arrow_head_height = 6;

// The next step of 1, 2, 5, 10, 20, 50, ...
std::int64_t next_step(std::int64_t step) {
    std::int64_t decade = 1;
    while (step >= decade * 10)
        decade *= 10;
    const std::int64_t first = step / decade;
    return first == 1 ? 2 * decade : first == 2 ? 5 * decade : 10 * decade;
}

// An energy as it is written beside the axis: in thousands or millions when `unit` is 1000 or
// 1000000 (steps of that size keep every number whole in it).
std::string energy_text(std::int64_t energy, std::int64_t unit) {
    if (energy == 0) return "0";
    if (unit == 1000000) return std::to_string(energy / unit) + "M";
    if (unit == 1000) return std::to_string(energy / unit) + "k";
    return std::to_string(energy);
}

} // namespace

std::vector<AxisNumber> energy_axis_numbers(const ChartAxesFrame& frame, const TextWidth& width,
                                            int ascent) {
    const int baseline = frame.height - margin;
    const double scale =
        frame.top_energy > 0 ? double(frame.height - 2 * margin) / frame.top_energy : 0;
    // Rows far enough apart that two numbers never touch; a flat scale shows only the 0.
    const double row_gap = ascent + 4;
    std::int64_t step = 1;
    while (step < frame.top_energy && step * scale < row_gap)
        step = next_step(step);
    const std::int64_t top = scale > 0 && frame.top_energy > 0 ? frame.top_energy : 0;

    // The widest number decides the unit for all of them, so that they read alike.
    const int room = margin - tick_length - text_gap - 1;
    std::int64_t unit = 1;
    for (std::int64_t wide_unit : {std::int64_t{1000}, std::int64_t{1000000}})
        if (width(energy_text(top - top % step, unit)) > room && step % wide_unit == 0)
            unit = wide_unit;

    std::vector<AxisNumber> numbers;
    for (std::int64_t energy = 0; energy <= top; energy += step) {
        // As the curve places its samples: conversion toward zero of B - e * s.
        const int y = static_cast<int>(baseline - energy * scale);
        AxisNumber number;
        number.text = energy_text(energy, unit);
        number.tick_x0 = margin - tick_length;
        number.tick_x1 = margin - 1;
        number.tick_y0 = number.tick_y1 = y;
        number.text_x = number.tick_x0 - text_gap - width(number.text);
        // beside the arrow head, clear of its slanting side
        if (y < margin + arrow_head_height) number.text_x -= arrow_head_width;
        if (number.text_x < 0) number.text_x = 0;
        number.text_y = y + ascent * 2 / 5; // digits stand about their middle on the tick
        numbers.push_back(number);
    }
    return numbers;
}

std::vector<AxisNumber> cycle_axis_numbers(const ChartAxesFrame& frame, const TextWidth& width,
                                           int ascent) {
    std::vector<AxisNumber> numbers;
    if (frame.samples == 0) return numbers;
    const int baseline = frame.height - margin;
    const unsigned long per_point = frame.cycles_per_point > 0 ? frame.cycles_per_point : 1;
    const unsigned long last_cycle = frame.first_cycle + (frame.samples - 1) * per_point;
    const int widest = width(std::to_string(last_cycle));
    // A number's width of space between neighbours, so that each reads as one.
    unsigned long step = 5;
    while (4 * step < (2 * static_cast<unsigned long>(widest) + label_clearance) * per_point)
        step = static_cast<unsigned long>(next_step(static_cast<std::int64_t>(step)));

    const ChartPoint title = frame.title_y < 0
                                 ? chart_title_position(frame.width, frame.height, false)
                                 : ChartPoint{frame.width / 2, frame.title_y};
    const int text_y = baseline + tick_length + text_gap + ascent;
    // The label is in the way only where its line meets the numbers' line.
    const bool title_in_line = title.y - ascent <= text_y + ascent / 3 + 1;
    const int label_left = title.x;
    const int label_right = label_left + width(frame.axis_label);
    const int rightmost = frame.width - margin - arrow_length;
    // Each number under the place its cycle has on the axis (between two points when the
    // points lie several cycles apart).
    for (unsigned long cycle = (frame.first_cycle + step - 1) / step * step; cycle <= last_cycle;
         cycle += step) {
        const int x = margin + static_cast<int>(4 * (cycle - frame.first_cycle) / per_point);
        AxisNumber number;
        number.text = std::to_string(cycle);
        const int text_width = width(number.text);
        number.text_x = x - text_width / 2;
        const int right = number.text_x + text_width;
        if (right > rightmost) break;
        if (title_in_line && right + label_clearance > label_left &&
            number.text_x - label_clearance < label_right)
            continue; // the axis label stands there
        number.text_y = text_y;
        number.tick_x0 = number.tick_x1 = x;
        number.tick_y0 = baseline + 1;
        number.tick_y1 = baseline + tick_length;
        numbers.push_back(number);
    }
    return numbers;
}

ChartPoint chart_title_position(int width, int height, bool numbers_shown) {
    return {width / 2, numbers_shown ? height - 4 : height - 20};
}

unsigned long first_cycle_shown(bool loaded, unsigned long cycles, unsigned samples_in_ring) {
    if (!loaded) return 0;
    if (samples_in_ring == 0) return cycles + 1;
    return cycles >= samples_in_ring - 1 ? cycles - (samples_in_ring - 1) : 0;
}

void draw_chart_numbers(Display* display, Drawable drawable, GC gc, const XFontStruct* font,
                        const ChartAxesFrame& frame) {
    // Without a font the server's default one draws: about 6 pixels a digit.
    const TextWidth width = [font](const std::string& text) {
        const int length = static_cast<int>(text.size());
        return font ? XTextWidth(const_cast<XFontStruct*>(font), text.c_str(), length) : 6 * length;
    };
    const int ascent = font ? font->ascent : 10;
    for (const auto& numbers :
         {energy_axis_numbers(frame, width, ascent), cycle_axis_numbers(frame, width, ascent)})
        for (const AxisNumber& number : numbers) {
            XDrawLine(display, drawable, gc, number.tick_x0, number.tick_y0, number.tick_x1,
                      number.tick_y1);
            XDrawString(display, drawable, gc, number.text_x, number.text_y, number.text.c_str(),
                        static_cast<int>(number.text.size()));
        }
}
