// SPDX-License-Identifier: MIT
// vorix-batch's options as one table: the parser, the usage message's synopsis and the
// messages about bad values are all made from it, so a new option is one more row.
#pragma once

#include <string>
#include <vector>

#include "batch/batch_options.h"

struct BatchOption {
    const char* name;     // "--runs"
    const char* argument; // "R" in the synopsis; nullptr for a switch
    const char* help;     // what the argument must be: "--runs needs <help>, not 0"
    bool (*set)(Options& opt, const char* value); // false when the value is not one; a
                                                  // switch gets nullptr
    bool runs_only;                               // meaningless with --merge, which refuses it
    bool alternative; // shown with the next row as "[A | B]" in the synopsis
};

// Every option in the order of the synopsis (--merge, --help and --version have lines of
// their own).
const std::vector<BatchOption>& batch_options();

// The option of that name, or nullptr.
const BatchOption* find_batch_option(const std::string& name);

// "usage: vorix-batch [--model ...] ... CSPFILE...\n": the options wrapped at 89 columns.
std::string batch_synopsis();
