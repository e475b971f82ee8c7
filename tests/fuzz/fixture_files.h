#pragma once
// The fixtures and corpus files the replay tests feed through the fuzz targets' bodies.
#include <dirent.h>
#include <gtest/gtest.h>

#include <cctype>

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

// A test name from a fixture's path: its directory and file name, other characters as '_'.
inline std::string short_name(const testing::TestParamInfo<std::string>& info) {
    std::string name = info.param.substr(info.param.rfind('/', info.param.rfind('/') - 1) + 1);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

} // namespace fixture_files
