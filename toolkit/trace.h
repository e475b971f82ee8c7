// Opt-in, read-only trace of what a person sees, for end-to-end tests that drive the real
// programs from outside: when the environment variable VORIX_TRACE names a file, one line is
// appended to it for every notice shown, every frame title set and every footer text set:
//
//   notice: VORIX | Problem Solved           (its lines joined by " | ", once it is drawn)
//   answer: OK                               (the button that answered the notice)
//   title: VORIX V1.0 - queens8.csp, dir: /tmp/w/CSPFiles
//   footer-left: VORIX V1.0 | Total Input:0   State:ON   Firings:3
//   footer-right: VORIX V1.0 | Report File: /tmp/w/run.rep
//
// Without the variable nothing is written. A file that cannot be opened is skipped silently.
#pragma once

#include <string>

namespace tk {

// Appends "<kind>: <text>" and a newline to the trace file, when tracing is on.
void trace(const std::string& kind, const std::string& text);

} // namespace tk
