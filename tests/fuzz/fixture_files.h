#pragma once
// The fixtures and corpus files the replay tests feed through the fuzz targets' bodies.
#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fixture_files {

const std::string FUZZ_DIR = std::string(VORIX_SOURCE_DIR) + "/tests/fuzz";

// The files of a directory (hidden ones left out), sorted; none when it cannot be read.
inline std::vector<std::string> files_in(const std::string& dir) {
    std::vector<std::string> paths;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d))
            if (e->d_name[0] != '.') paths.push_back(dir + "/" + e->d_name);
        ::closedir(d);
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

inline std::string read_whole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace fixture_files
