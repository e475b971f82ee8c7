// SPDX-License-Identifier: MIT
#pragma once

// How the network view is drawn beyond its layout. The application owns one and hands it to
// the drawing with the surface.
struct ViewStyle {
    int show_names = 0; // the "Names" box: variable and value numbers beside the labels
};
