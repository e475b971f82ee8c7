#pragma once
#include <optional>
#include <string>
#include <vector>

// Path handling of the file chooser: normalising typed names, listing a directory in the
// chooser's order, and the glyph of a list row. No window code here.

constexpr int PATH_BUFFER = 256; // every path of the chooser is shorter than this

// The chooser's current directory and the names typed against it.
class ChooserPaths {
  public:
    // Absolute, no trailing "/"; empty until set.
    const std::string& directory() const { return directory_; }

    // False, and the directory unchanged, when the path is PATH_BUFFER or more bytes long.
    bool set_directory(const std::string& path);

    // Absolute, normalised form of name ("~", "~user", ".", ".." understood; relative names
    // start at the current directory). Nothing when "~user" names no user, or when the result
    // would be PATH_BUFFER or more bytes long (then *too_long is set, if given). A null name
    // gives the process's working directory.
    std::optional<std::string> absolute(const char* name, bool* too_long = nullptr) const;

  private:
    std::string directory_;
};

// Sort order of a listing: "../" first, then directories ("/" at the end), then the rest,
// each group in byte order. Arguments point at const char* entries (qsort style).
int strqsortcmp(const void* a, const void* b);

enum class RowGlyph { File, Directory, ParentDirectory, Csp };
RowGlyph glyph_for(const char* entry);

// Reads the entries of a directory as the chooser lists them: "." left out, ".." as "../",
// directories with "/" appended, named pipes left out, entries that cannot be examined as
// plain names; sorted by strqsortcmp. False when path is not a directory that can be read.
bool list_directory(const char* path, std::vector<std::string>& entries);

// Copies src into a buffer of PATH_BUFFER bytes; false (and dst untouched) when it does not fit.
bool copy_path(char* dst, const std::string& src);
