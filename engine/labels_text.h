// SPDX-License-Identifier: MIT
#pragma once
#include <string>

class VORIX;

// The labels that are on, "1 0 3 2": one per variable in its order. vorix-batch prints it
// after "labels=", File > Save Solution writes it and a .map turns it back into names.
std::string labels_text(const VORIX& network);
