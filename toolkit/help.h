// Spot help. A help key is a prefix and a topic, "vorix:Run Button". Its text is found in the
// file <prefix>.info (vorix.info) of the first directory of HELPPATH (a colon-separated list;
// "." when unset) whose file has the topic. In that file a line ":Topic" opens the topic's
// entry, whose text runs to the next such line; lines that start with '#' are comments.
#pragma once

#include <string>

class Fl_Window;

namespace tk {

// The key's entry text (lines joined by newlines, trailing blank lines dropped), or "" when
// the key has no entry.
std::string help_lookup(const std::string& key);

// Shows the key's text, or a message saying there is none, in the one help window.
void help_show(const std::string& key);

// For tests: the text the help window shows, "" before any help was shown.
const std::string& help_shown_text();
// For tests: the help window (made at the first help shown).
Fl_Window* help_window_frame();

// The text with the lines of each paragraph joined, so that a window of any width wraps it
// at its own edge: blank lines, indented lines and list items ("- ", "* ") keep their breaks.
std::string reflow_text(const std::string& text);

// The message shown for a key without an entry.
std::string help_missing_text(const std::string& key);

} // namespace tk
