/*
 * Turns a help key into text by reading the help files afresh at each call. help_lookup splits the
 * key and tries the directories in order, and find_entry scans one file line by line. The first
 * file that has the topic ends the search, even when its entry is empty.
 */
#include "toolkit/help.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tk {

namespace {

// Finds the topic's entry in one help file; false when the file or the topic is missing.
bool find_entry(const std::string& path, const std::string& topic, std::string& text) {
    std::ifstream file(path);
    if (!file) return false;
    std::string line;
    bool inside = false, found = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line[0] == '#') continue;
        if (!line.empty() && line[0] == ':') {
            // The next topic line ends the entry, so the first of two entries with the same topic
            // in a file wins.
            if (inside) break;
            std::string name = line.substr(1);
            while (!name.empty() && (name.back() == ' ' || name.back() == '\t'))
                name.pop_back();
            inside = found = name == topic;
            continue;
        }
        if (inside) text += line + "\n";
    }
    while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
        text.pop_back();
    return found;
}

} // namespace

std::string help_lookup(const std::string& key) {
    std::string::size_type colon = key.find(':');
    // The first colon splits the key, so a topic may hold colons itself; a key without a prefix
    // finds nothing.
    if (colon == std::string::npos || colon == 0) return "";
    std::string prefix = key.substr(0, colon), topic = key.substr(colon + 1);
    const char* path = std::getenv("HELPPATH");
    std::istringstream dirs(path && *path ? path : ".");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        if (dir.empty()) continue;
        std::string text;
        if (find_entry(dir + "/" + prefix + ".info", topic, text)) return text;
    }
    return "";
}

std::string help_missing_text(const std::string& key) {
    return "No help is available for \"" + key + "\".";
}

} // namespace tk
