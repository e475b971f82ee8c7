// Runs writers against a string instead of a file, with the generators seeded as given.
#pragma once

#include <sstream>
#include <string>

#include "generator/gen_general.h"
#include "generator/seed_clock.h"

template <typename Writers> std::string capture(long seed, Writers writers) {
    std::ostringstream text;
    std::ostream* saved = outfile;
    outfile = &text;
    {
        FixedSeedGuard fixed(true, seed);
        writers();
    }
    outfile = saved;
    return text.str();
}
