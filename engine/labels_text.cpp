// SPDX-License-Identifier: MIT
#include "engine/labels_text.h"

#include "engine/variable.h"
#include "engine/vorix.h"

// Joins the values in index order with single spaces and none trailing; no variables give an empty
// string.
std::string labels_text(const VORIX& network) {
    std::string labels;
    for (unsigned i = 0; i < network.num_variables; ++i) {
        if (i) labels += ' ';
        labels += std::to_string(network.variables[i]->value);
    }
    return labels;
}
