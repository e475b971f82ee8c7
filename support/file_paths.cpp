/*
 * Normalises typed paths and lists directories for a chooser. A path is built by
 * append_components, which folds one piece after another into an absolute result, so the start
 * directory and the typed rest obey the same rules. list_directory records the kind of an entry as
 * a trailing slash, and strqsortcmp and glyph_for read the kind back from that text, without
 * asking the file system again.
 */
#include "support/file_paths.h"

#include <algorithm>
#include <cstring>
#include <dirent.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

bool copy_path(char* dst, const std::string& src) {
    // The terminating zero needs a byte as well: 255 bytes fit, 256 do not.
    if (src.size() >= static_cast<size_t>(PATH_BUFFER)) return false;
    std::memcpy(dst, src.c_str(), src.size() + 1);
    return true;
}

// Applies the components of path to result, an absolute path without a trailing "/": runs
// of slashes count as one, "." is skipped, ".." goes up (never above the root).
static void append_components(std::string& result, const char* path) {
    const char* p = path;
    while (*p) {
        while (*p == '/')
            p++;
        const char* end = std::strchr(p, '/');
        if (!end) end = p + std::strlen(p);
        const std::string component(p, end);
        if (component == "..") {
            // In "/a/b" the last slash is at 2, which leaves "/a". In "/a" it is at 0, and one
            // character is kept so that the root remains; "/" itself stays as it is.
            const size_t cut = result.rfind('/');
            result.erase(cut == 0 ? 1 : cut);
        } else if (!component.empty() && component != ".") {
            if (result != "/") result += '/';
            result += component;
        }
        p = end;
    }
}

bool ChooserPaths::set_directory(const std::string& path) {
    if (path.size() >= static_cast<size_t>(PATH_BUFFER)) return false;
    directory_ = path;
    return true;
}

std::optional<std::string> ChooserPaths::absolute(const char* name, bool* too_long) const {
    if (too_long) *too_long = false;
    std::string result = "/";
    if (!name) {
        char cwd[4096];
        if (!getcwd(cwd, sizeof cwd)) return std::nullopt;
        append_components(result, cwd);
    } else {
        // The start directory is normalised as well: a home directory from the password
        // file, or the current directory, may hold "//", "." or a trailing "/".
        const char* p = name;
        if (p[0] == '~') {
            const char* user_end = std::strchr(p + 1, '/');
            if (!user_end) user_end = p + std::strlen(p);
            const struct passwd* pw;
            // A bare "~" is looked up by the real user id in the password database; the HOME
            // variable plays no part.
            if (user_end == p + 1) {
                pw = getpwuid(getuid());
            } else {
                std::string user(p + 1, user_end);
                pw = getpwnam(user.c_str());
            }
            if (!pw) return std::nullopt;
            append_components(result, pw->pw_dir);
            // The rest, "/x" in "~/x", is appended below; its leading slash is skipped there as a
            // separator.
            p = user_end;
        } else if (p[0] != '/') {
            // While no directory is set this adds nothing, and a relative name starts at the root.
            append_components(result, directory_.c_str());
        }
        append_components(result, p);
    }
    // Measured after normalising, so a long name whose ".." parts cancel out can still fit.
    if (result.size() >= static_cast<size_t>(PATH_BUFFER)) {
        if (too_long) *too_long = true;
        return std::nullopt;
    }
    return result;
}

static bool starts_with_parent(const char* s) {
    return std::strncmp(s, "../", 3) == 0;
}

static bool ends_with_slash(const char* s) {
    size_t n = std::strlen(s);
    return n > 0 && s[n - 1] == '/';
}

int strqsortcmp(const void* a, const void* b) {
    const char* x = *static_cast<const char* const*>(a);
    const char* y = *static_cast<const char* const*>(b);
    // Callers must keep equal names apart, as list_directory does: for "../" against itself the
    // answer is -1 in both directions.
    if (starts_with_parent(x)) return -1;
    if (starts_with_parent(y)) return 1;
    bool xdir = ends_with_slash(x), ydir = ends_with_slash(y);
    if (xdir && !ydir) return -1;
    if (ydir && !xdir) return 1;
    return std::strcmp(x, y);
}

// The slash is tested before the name, so a directory "a.csp/" gets the directory glyph and not
// Csp.
RowGlyph glyph_for(const char* entry) {
    bool parent = std::strcmp(entry, "../") == 0;
    if (std::strchr(entry, '/') && !parent) return RowGlyph::Directory;
    if (parent) return RowGlyph::ParentDirectory;
    if (std::strstr(entry, ".csp") || std::strstr(entry, ".fzn") || std::strstr(entry, ".mzn") ||
        std::strstr(entry, ".dzn"))
        return RowGlyph::Csp;
    return RowGlyph::File;
}

bool list_directory(const char* path, std::vector<std::string>& entries) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
    DIR* dir = opendir(path);
    if (!dir) return false;
    // Cleared once the directory is open, so a failed call leaves the caller's list as it was.
    entries.clear();
    std::string base = path;
    if (base.empty() || base.back() != '/') base += '/';
    while (const struct dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (std::strcmp(name, ".") == 0) continue;
        if (std::strcmp(name, "..") == 0) {
            entries.push_back("../");
            continue;
        }
        // A joined path longer than the chooser's buffers cannot be examined: list it plainly.
        std::string full = base + name;
        // stat follows links: a link to a directory is listed as a directory, while a dangling
        // link fails here and keeps its plain name.
        if (full.size() >= static_cast<size_t>(PATH_BUFFER) || stat(full.c_str(), &st) != 0)
            entries.push_back(name);
        else if (S_ISDIR(st.st_mode))
            entries.push_back(std::string(name) + "/");
        else if (!S_ISFIFO(st.st_mode))
            entries.push_back(name);
    }
    closedir(dir);
    // These pointers lead into entries, which must stay unchanged until the sorted copies are
    // made; hence the swap at the very end.
    std::vector<const char*> order;
    for (const std::string& s : entries)
        order.push_back(s.c_str());
    // Only the parent entry starts with "../", so with equal names excluded the order is strict.
    std::sort(order.begin(), order.end(), [](const char* a, const char* b) {
        return std::strcmp(a, b) != 0 && strqsortcmp(&a, &b) < 0;
    });
    std::vector<std::string> sorted(order.begin(), order.end());
    entries.swap(sorted);
    return true;
}
