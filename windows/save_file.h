// What the two save entries of the File menu share: the chooser's titles while it names a
// file to write, and the problem's name that the proposed file names start with.
#pragma once

#include <string>

extern const char* const picture_chooser_title;  // "VORIX:Save Picture File"
extern const char* const solution_chooser_title; // "VORIX:Save Solution File"
extern const char* const energy_chooser_title;   // "VORIX:Save Energy File"

// Whether the chooser with this title names a file to write (a picture, a solution, the
// energy of the run), rather than a file to open or the report file.
bool is_save_chooser_title(const std::string& title);

// The problem's file name without its directory and its last extension:
// "/data/queens8.csp" gives "queens8"; a name without a dot stays whole.
std::string problem_stem(const char* csp_path);
