/*
 * Turns byte counts into short text with decimal units, and builds the refusal message from the
 * running total and the limit.
 */
#include "support/conversion_budget.h"

#include <cstdio>

std::string memory_text(double bytes) {
    const char* units[] = {"bytes", "KB", "MB", "GB", "TB", "PB", "EB"};
    int unit = 0;
    // The default limit of 1024 * 1024 * 1024 bytes is divided three times and prints as 1.1 GB;
    // the bound of 6 stops at EB, the last unit.
    while (bytes >= 1000 && unit < 6) {
        bytes /= 1000;
        ++unit;
    }
    char text[64];
    if (unit == 0)
        std::snprintf(text, sizeof text, "%.0f bytes", bytes);
    else
        std::snprintf(text, sizeof text, "%.1f %s", bytes, units[unit]);
    return text;
}

std::string ConversionBudget::refusal() const {
    std::string need = memory_text(used_), limit = memory_text(limit_);
    if (need == limit) { // rounded alike: the bytes tell them apart
        need += " (" + std::to_string(static_cast<unsigned long long>(used_)) + " bytes)";
        limit += " (" + std::to_string(static_cast<unsigned long long>(limit_)) + " bytes)";
    }
    return "the conversion would need at least " + need + " of memory, more than the limit of " +
           limit;
}
