#pragma once
#include <string>
#include <vector>

#include "batch/experiment.h"

// The run-time distribution of an experiment drawn as an SVG picture: the share of runs
// solved within c cycles against c on a logarithmic axis, one step curve per file and model
// (colour by model, dash pattern by file), axes labelled, a legend with each curve's
// solved count and median.
std::string plot_svg(const std::vector<RunRecord>& runs);

// How every plot_svg picture begins, up to its title: an existing file that begins otherwise
// is not replaced by --plot.
const std::string& plot_svg_beginning();

// Text with &, <, > and quotes replaced by XML entities.
std::string xml_escape(const std::string& text);
