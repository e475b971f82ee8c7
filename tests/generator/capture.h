// Runs writers against a string instead of a file, on a generation state of their own whose
// clock is the given seed.
#pragma once

#include <sstream>
#include <string>

#include "generator/generator_state.h"

template <typename Writers> std::string capture(long seed, Writers writers) {
    std::ostringstream text;
    GeneratorState state(text, SeedClock::fixed(seed));
    writers(state);
    return text.str();
}
