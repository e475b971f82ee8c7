// SPDX-License-Identifier: MIT
#include "windows/recent_files.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {

// Makes every missing folder of the path of a file (like mkdir -p of its directory).
void make_folders_for(const std::string& file) {
    // Starting at index 1 skips the root slash, and the last component is never made:
    // "/a/b/recent" tries "/a", then "/a/b". A folder that already exists just makes mkdir fail,
    // which is ignored.
    for (std::size_t slash = file.find('/', 1); slash != std::string::npos;
         slash = file.find('/', slash + 1))
        mkdir(file.substr(0, slash).c_str(), 0755);
}

} // namespace

std::string RecentFiles::default_path() {
    // An unset, empty or relative value falls through to HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config == '/')
        return std::string(config) + "/vorix/recent";
    if (const char* home = std::getenv("HOME"); home && *home == '/')
        return std::string(home) + "/.config/vorix/recent";
    return "";
}

void RecentFiles::keep_in(const std::string& path) {
    store_ = path;
    entries_.clear();
    std::ifstream in(path);
    std::string line;
    // Of repeated lines the first is kept, which preserves the newest position; skipped lines do
    // not count towards the limit.
    while (entries_.size() < limit && std::getline(in, line))
        if (!line.empty() && line[0] == '/' &&
            std::find(entries_.begin(), entries_.end(), line) == entries_.end())
            entries_.push_back(line);
}

void RecentFiles::add(const std::string& path) {
    // The store holds one path a line, so a newline would split an entry in two.
    if (path.empty() || path.find('\n') != std::string::npos) return;
    // Erasing first makes a reopened path move to the front instead of appearing twice.
    entries_.erase(std::remove(entries_.begin(), entries_.end(), path), entries_.end());
    entries_.insert(entries_.begin(), path);
    if (entries_.size() > limit) entries_.resize(limit);
    save();
}

void RecentFiles::remove(const std::string& path) {
    const auto gone = std::remove(entries_.begin(), entries_.end(), path);
    // An unknown path leaves the file unwritten.
    if (gone == entries_.end()) return;
    entries_.erase(gone, entries_.end());
    save();
}

// The list is a convenience: a folder that cannot be written leaves it in memory, unsaid.
void RecentFiles::save() const {
    if (store_.empty()) return;
    make_folders_for(store_);
    const std::string temporary = store_ + ".tmp";
    {
        // The inner block closes the stream, flushing it, before the rename below.
        std::ofstream out(temporary, std::ios::trunc);
        for (const std::string& entry : entries_)
            out << entry << '\n';
        if (!out) {
            std::remove(temporary.c_str());
            return;
        }
    }
    if (std::rename(temporary.c_str(), store_.c_str()) != 0) std::remove(temporary.c_str());
}
