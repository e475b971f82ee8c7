/*
 * Small process-level services: filling closed standard descriptors, parsing size limits, checking
 * output streams, noting stop signals and comparing files. The signal handler only stores the
 * signal's number in stop_signal, which stop_signal_name turns into text later. identify builds a
 * FileIdentity from a path or a descriptor, and operator== compares two of them, by the file
 * itself when it exists and otherwise by its directory and name.
 */
#include "batch/tool_support.h"

#include <cctype>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/output_file.h"

void keep_standard_descriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        // Going upwards matters: the lower numbers are already filled when fd is tried, so open
        // lands on it.
        if (::fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
        // open takes the lowest free number, which is fd itself.
        int opened = ::open("/dev/null", O_RDONLY);
        if (opened >= 0 && opened != fd) ::close(opened);
    }
}

bool parse_byte_size(const std::string& text, std::uint64_t& out) {
    std::size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9')
        ++digits;
    // Nineteen digits at most, 9999999999999999999, stay below 2^64, so stoull cannot throw; one
    // character may follow them.
    if (digits == 0 || digits > 19 || text.size() > digits + 1) return false;
    std::uint64_t value = std::stoull(text.substr(0, digits));
    if (text.size() == digits + 1) {
        const std::string units = "KMGT";
        const std::size_t power = units.find(static_cast<char>(std::toupper(text.back())));
        // The room is tested before shifting, since the shift would silently drop high bits. M has
        // power 1 and shifts by 20, so 16M gives 16777216; with T the largest number accepted is
        // 16777215.
        if (power == std::string::npos || value > (UINT64_MAX >> (10 * (power + 1)))) return false;
        value <<= 10 * (power + 1);
    }
    out = value;
    return true;
}

bool flushed(std::FILE* stream) {
    const bool ok = std::fflush(stream) == 0 && !std::ferror(stream);
    if (!ok && errno == 0) errno = EIO;
    return ok;
}

volatile std::sig_atomic_t stop_signal = 0;

namespace {
void on_stop_signal(int signal) {
    stop_signal = signal;
}
} // namespace

void catch_stop_signals() {
    struct sigaction action {};
    action.sa_handler = on_stop_signal;
    // Interrupted calls such as read resume by themselves, while poll still returns with EINTR,
    // which lets a waiting loop look at stop_signal.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaction(signal, &action, nullptr);
}

const char* stop_signal_name() {
    switch (stop_signal) {
    case SIGINT:
        return "SIGINT";
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "a signal";
    }
}

bool FileIdentity::operator==(const FileIdentity& other) const {
    if (exists != other.exists) return false;
    if (exists) return device == other.device && inode == other.inode;
    // An empty name equals nothing, not even itself, so two paths without a reachable directory
    // never pass for one file.
    return directory_device == other.directory_device && directory_inode == other.directory_inode &&
           name == other.name && !name.empty();
}

FileIdentity identify(const std::string& path) {
    FileIdentity id;
    struct stat status;
    if (::stat(path.c_str(), &status) == 0) {
        id.exists = true;
        id.device = status.st_dev;
        id.inode = status.st_ino;
        return id;
    }
    const std::string final_path = follow_links(path);
    const auto slash = final_path.rfind('/');
    // out.csp gives ".", /out.csp gives "/" and a/b/out.csp gives a/b.
    const std::string directory = slash == std::string::npos ? "."
                                  : slash == 0               ? "/"
                                                             : final_path.substr(0, slash);
    id.name = slash == std::string::npos ? final_path : final_path.substr(slash + 1);
    if (::stat(directory.c_str(), &status) == 0) {
        id.directory_device = status.st_dev;
        id.directory_inode = status.st_ino;
    } else {
        id.name.clear(); // nowhere: equal to nothing
    }
    return id;
}

FileIdentity identify(int fd) {
    FileIdentity id;
    struct stat status;
    if (::fstat(fd, &status) == 0) {
        id.exists = true;
        id.device = status.st_dev;
        id.inode = status.st_ino;
    }
    return id;
}

bool regular_input(const std::string& path, std::string& why) {
    struct stat status;
    if (::stat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return true;
    why = path + (S_ISDIR(status.st_mode) ? ": a directory, not a file"
                                          : ": not a regular file (a pipe, a device or a socket)");
    return false;
}
