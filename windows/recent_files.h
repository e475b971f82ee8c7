// SPDX-License-Identifier: MIT
// File > Open Recent: the problems opened last, newest first, at most `limit` of them. The list
// is kept in a file of its own (vorix's main names it: $XDG_CONFIG_HOME/vorix/recent, or
// ~/.config/vorix/recent) only when it was given one, so a test's application remembers
// nothing between runs; without a file it lives as long as the program.
#pragma once

#include <string>
#include <vector>

class RecentFiles {
  public:
    static constexpr std::size_t limit = 8;

    // The file that keeps the list: read now, written at every change (a temporary beside
    // it renamed into place). A missing or unreadable file is an empty list.
    void keep_in(const std::string& path);
    // Where vorix keeps it for this user; "" when neither variable names a folder.
    static std::string default_path();

    // `path` (absolute) opened: it becomes the first entry, once.
    void add(const std::string& path);
    void remove(const std::string& path);
    const std::vector<std::string>& entries() const { return entries_; }

  private:
    void save() const;

    std::string store_;                // "" while kept in memory only
    std::vector<std::string> entries_; // newest first
};
