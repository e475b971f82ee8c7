// A private directory for one test, removed with everything in it afterwards.
#pragma once

#include <dirent.h>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// Makes a uniquely named directory on construction and deletes the whole tree on destruction, so a
// test can leave files behind whatever its result. Tests build paths in it with operator/ and list
// what a program left with entries. The free functions below read, write and probe files by path
// and share no state with the class.
class ScratchDir {
  public:
    ScratchDir() {
        std::string pattern = testing::TempDir() + "mkprob-XXXXXX";
        // mkdtemp writes the final name over the X's, so it needs a writable, null-terminated
        // buffer.
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (::mkdtemp(name.data()) != nullptr) path_ = name.data();
    }
    ~ScratchDir() { remove_tree(path_); }
    // A copy would delete the directory while the other object still used it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string operator/(const std::string& name) const { return path_ + "/" + name; }

    // Names in the directory, hidden ones (the temporary files) included.
    std::vector<std::string> entries() const {
        // Names come in readdir order, unsorted; a directory that cannot be opened gives an empty
        // list.
        std::vector<std::string> names;
        if (DIR* dir = ::opendir(path_.c_str())) {
            while (dirent* entry = ::readdir(dir)) {
                std::string name = entry->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            ::closedir(dir);
        }
        return names;
    }

  private:
    static void remove_tree(const std::string& path) {
        if (path.empty()) return;
        struct stat status;
        // lstat does not follow links, so a symbolic link is itself unlinked and its target stays
        // untouched.
        if (::lstat(path.c_str(), &status) != 0) return;
        if (S_ISDIR(status.st_mode)) {
            ::chmod(path.c_str(), 0700);
            if (DIR* dir = ::opendir(path.c_str())) {
                // Names are collected first, so that nothing is deleted while the directory is
                // being read.
                std::vector<std::string> names;
                while (dirent* entry = ::readdir(dir)) {
                    std::string name = entry->d_name;
                    if (name != "." && name != "..") names.push_back(name);
                }
                ::closedir(dir);
                for (const auto& name : names)
                    remove_tree(path + "/" + name);
            }
            ::rmdir(path.c_str());
        } else {
            ::unlink(path.c_str());
        }
    }

    std::string path_;
};

// A file that cannot be opened reads as an empty string, just like an empty file.
inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

inline void write_file(const std::string& path, const std::string& content) {
    // The temporary stream is flushed and closed at the end of the statement, so the content can
    // be read at once.
    std::ofstream(path, std::ios::binary) << content;
}

inline bool file_exists(const std::string& path) {
    struct stat status;
    // With lstat, a dangling link counts as existing.
    return ::lstat(path.c_str(), &status) == 0;
}
