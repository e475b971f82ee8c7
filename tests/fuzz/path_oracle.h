// The checks of the chooser's path joins, shared by the fuzzer and the regression test.
// An input is a current directory (at most 255 bytes, as the chooser holds) and a typed name;
// ChooserPaths::absolute's result is compared with a plain component-stack normaliser, and
// copy_path with its buffer. path_join_fault names what went wrong, or is "" when all is well.
#pragma once
#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "support/file_paths.h"

namespace path_oracle {

// Applies the components of path (separated by runs of "/") to the stack.
inline void walk(const std::string& path, std::vector<std::string>& stack) {
    std::size_t at = 0;
    while (at <= path.size()) {
        std::size_t end = path.find('/', at);
        if (end == std::string::npos) end = path.size();
        const std::string part = path.substr(at, end - at);
        if (part == "..") {
            if (!stack.empty()) stack.pop_back();
        } else if (!part.empty() && part != ".") {
            stack.push_back(part);
        }
        at = end + 1;
    }
}

// The expected result, or false when "~user" names nobody.
inline bool reference(const std::string& dir, const std::string& name, std::string& out) {
    std::vector<std::string> stack;
    std::string rest = name;
    if (!name.empty() && name[0] == '~') {
        const std::size_t slash = name.find('/');
        const std::string user =
            name.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        const passwd* pw = user.empty() ? getpwuid(getuid()) : getpwnam(user.c_str());
        if (!pw) return false;
        walk(pw->pw_dir, stack);
        rest = slash == std::string::npos ? "" : name.substr(slash);
    } else if (name.empty() || name[0] != '/') {
        walk(dir, stack);
    }
    walk(rest, stack);
    out.clear();
    for (const std::string& part : stack)
        out += "/" + part;
    if (out.empty()) out = "/";
    return true;
}

// Absolute, no "//", no "/./" or "/../", no trailing "/" except the root.
inline std::string normal_form_fault(const std::string& p) {
    if (p.empty() || p[0] != '/') return "not absolute: " + p;
    if (p.find("//") != std::string::npos) return "holds //: " + p;
    if ((p + "/").find("/./") != std::string::npos) return "holds /./: " + p;
    if ((p + "/").find("/../") != std::string::npos) return "holds /../: " + p;
    if (p != "/" && p.back() == '/') return "trailing /: " + p;
    return "";
}

inline std::string copy_path_fault(const std::string& text) {
    char buffer[PATH_BUFFER + 8];
    std::memset(buffer, 'x', sizeof buffer);
    const bool fits = copy_path(buffer, text);
    if (fits != (text.size() < static_cast<std::size_t>(PATH_BUFFER)))
        return "copy_path: wrong verdict for " + std::to_string(text.size()) + " characters";
    if (fits && std::memcmp(buffer, text.c_str(), text.size() + 1) != 0)
        return "copy_path: copy differs";
    if (!fits && buffer[0] != 'x') return "copy_path: refused but wrote";
    for (std::size_t i = PATH_BUFFER; i < sizeof buffer; ++i)
        if (buffer[i] != 'x') return "copy_path: wrote past the buffer";
    return "";
}

// Layout of an input: first byte = length of the directory part, then the directory, then
// the name. A NUL ends either string, as it would in the chooser's C strings.
inline std::string path_join_fault(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return "";
    const std::size_t dir_len = std::min<std::size_t>(data[0], size - 1);
    const char* bytes = reinterpret_cast<const char*>(data + 1);
    const std::string dir = std::string(bytes, dir_len).c_str();
    const std::string name = std::string(bytes + dir_len, size - 1 - dir_len).c_str();

    ChooserPaths paths;
    if (!paths.set_directory(dir)) return "a directory of at most 255 bytes was refused";

    bool too_long = true;
    const std::optional<std::string> got = paths.absolute(name.c_str(), &too_long);
    std::string expected;
    if (!reference(dir, name, expected)) {
        if (got || too_long) return "an unknown user was not refused: " + name;
    } else if (expected.size() >= static_cast<std::size_t>(PATH_BUFFER)) {
        if (got || !too_long) return "a result over 255 characters was not refused";
    } else {
        if (!got || too_long) return "refused a result that fits: " + expected;
        const std::string fault = normal_form_fault(*got);
        if (!fault.empty()) return fault;
        if (expected != *got) return "expected " + expected + ", got " + *got;
    }
    return copy_path_fault(name);
}

} // namespace path_oracle
