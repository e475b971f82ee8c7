#include "batch/batch_report.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/vorix.h"
#include "batch/tool_support.h"

bool ReportFile::prepare(const char* path) {
    path_ = path;
    struct stat status;
    const bool existed = ::stat(path, &status) == 0;
    if (existed && !S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode)) {
        std::fprintf(stderr, "vorix-batch: cannot open the report file %s: %s\n", path,
                     S_ISDIR(status.st_mode)    ? "it is a directory"
                     : S_ISFIFO(status.st_mode) ? "it is a named pipe (the report must be a "
                                                  "regular file)"
                                                : "it is not a regular file");
        return false;
    }
    // Without O_TRUNC: nothing changes before the lock is held. O_NONBLOCK: a named pipe put
    // in its place meanwhile cannot make open wait. Read and write, so that a report that
    // could not be written in full can be cut (write only, when reading is not allowed).
    const int flags = O_CREAT | O_NOCTTY | O_CLOEXEC | O_NONBLOCK;
    lock_fd_ = ::open(path, O_RDWR | flags, 0664);
    if (lock_fd_ < 0 && errno == EACCES) lock_fd_ = ::open(path, O_WRONLY | flags, 0664);
    if (lock_fd_ < 0) {
        std::fprintf(stderr, "vorix-batch: cannot open the report file %s: %s\n", path,
                     errno == ENXIO ? "it is a named pipe" : std::strerror(errno));
        return false;
    }
    created_ = !existed;
    if (::fstat(lock_fd_, &status) != 0 || (!S_ISREG(status.st_mode) && !S_ISCHR(status.st_mode))) {
        std::fprintf(stderr,
                     "vorix-batch: cannot open the report file %s: it is not a regular "
                     "file\n",
                     path);
        release();
        return false;
    }
    regular_ = S_ISREG(status.st_mode);
    if (::flock(lock_fd_, LOCK_EX | LOCK_NB) != 0) {
        std::fprintf(stderr,
                     "vorix-batch: the report file %s is being written by another process "
                     "(it is locked); it was left as it is\n",
                     path);
        created_ = false;
        release();
        return false;
    }
    return true;
}

bool ReportFile::start(VORIX& network) {
    if (started_ || !path_) return true;
    if (!network.open_report_file(path_)) {
        std::fprintf(stderr, "vorix-batch: cannot open the report file %s: %s\n", path_,
                     std::strerror(errno));
        return false;
    }
    network.record_session = 1;
    started_ = true;
    return true;
}

void ReportFile::note(VORIX& network, const std::string& line) {
    if (!started_ || is_cut()) return;
    network.report << line << '\n';
    network.report.flush();
}

bool ReportFile::append(VORIX& network, const std::string& worker_file, std::string& why) {
    if (!started_ || is_cut()) return true;
    const int fd = ::open(worker_file.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        why =
            "could not be read from the scratch file " + worker_file + ": " + std::strerror(errno);
        return false;
    }
    network.report.flush();
    const long long before = static_cast<long long>(network.report.tellp());
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const ssize_t n = ::read(fd, chunk.data(), chunk.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = "could not be read from the scratch file " + worker_file + ": " +
                  std::strerror(errno);
            break;
        }
        if (n == 0) break;
        network.report.write(chunk.data(), n);
    }
    ::close(fd);
    network.report.flush();
    if (why.empty()) return true;
    // Part of the run's records may be in: the report ends before them.
    cut(network, why);
    cut_at_ = before;
    return false;
}

void ReportFile::cut(VORIX& network, const std::string& why) {
    if (!started_ || is_cut()) return;
    network.report.flush();
    cut_ = true;
    cut_at_ = static_cast<long long>(network.report.tellp());
    cut_why_ = why;
}

bool ReportFile::worker_copy(VORIX& network, const std::string& worker_file) {
    network.report.close(); // the parent flushed it before the worker was made
    network.report.open(worker_file, std::ios::out | std::ios::trunc | std::ios::binary);
    return static_cast<bool>(network.report);
}

int ReportFile::close(VORIX& network, int status) {
    if (!path_) return status;
    bool lost = false;
    if (started_) {
        network.report.flush();
        lost = !network.report;
        network.close_report_file();
        if (is_cut()) {
            const std::string line =
                "Report cut after the last complete record: the next run's records " + cut_why_;
            if (cut_at_ < 0)
                cut_after_last_record();
            else
                cut_at(cut_at_, line);
            release();
            return 2; // the reason was given when the records were lost
        }
        if (lost && regular_) cut_after_last_record();
    }
    release();
    if (!lost) return status;
    std::fprintf(stderr, "vorix-batch: could not write the report file %s%s\n", path_,
                 regular_ ? "; it ends with the last complete record" : "");
    return 2;
}

// A record ends "Constraint Violations: V" and two empty lines; what follows the last whole
// one is cut, and a line says so when there is room for it.
void ReportFile::cut_after_last_record() {
    static const std::string mark = "\nConstraint Violations: ";
    std::string window; // the text not yet searched, from window_at on
    off_t window_at = 0, cut = -1, at = 0;
    std::vector<char> chunk(1 << 16);
    for (;;) {
        const ssize_t n = ::pread(lock_fd_, chunk.data(), chunk.size(), at);
        if (n < 0 && at == 0) return; // not readable: left as it is
        if (n <= 0) break;
        at += n;
        window.append(chunk.data(), static_cast<std::size_t>(n));
        std::size_t keep = window.size() > 64 ? window.size() - 64 : 0; // a mark may straddle
        for (std::size_t found = window.find(mark); found != std::string::npos;
             found = window.find(mark, found + 1)) {
            std::size_t end = found + mark.size();
            while (end < window.size() &&
                   (std::isdigit(static_cast<unsigned char>(window[end])) || window[end] == '-'))
                ++end;
            if (window.compare(end, 3, "\n\n\n") == 0)
                cut = window_at + static_cast<off_t>(end + 3);
            else if (end + 3 > window.size())
                keep = std::min(keep, found); // perhaps whole once more is read
        }
        window.erase(0, keep);
        window_at += static_cast<off_t>(keep);
    }
    if (cut < 0) { // no whole record: keep the header line
        std::string head(4096, '\0');
        const ssize_t n = ::pread(lock_fd_, &head[0], head.size(), 0);
        const std::size_t newline = n > 0 ? head.find('\n') : std::string::npos;
        cut = newline != std::string::npos && newline < static_cast<std::size_t>(n)
                  ? static_cast<off_t>(newline + 1)
                  : 0;
    }
    cut_at(cut, "Report cut after the last complete record: the next could not be written");
}

// Ends the report at `at` with a line, when there is room for it.
void ReportFile::cut_at(long long at, const std::string& line) {
    if (!regular_ || at < 0) return;
    if (::ftruncate(lock_fd_, static_cast<off_t>(at)) != 0) return;
    const std::string text = line + "\n";
    if (::pwrite(lock_fd_, text.data(), text.size(), static_cast<off_t>(at)) !=
        static_cast<ssize_t>(text.size())) {
        // A second failure leaves the report as it is: nothing more can be done.
        [[maybe_unused]] const int cut_again = ::ftruncate(lock_fd_, static_cast<off_t>(at));
    }
}

void ReportFile::release() {
    if (lock_fd_ < 0) return;
    // A report made for runs that never started goes again: the command changed nothing.
    if (created_ && !started_ && identify(path_) == identify(lock_fd_)) ::unlink(path_);
    ::close(lock_fd_); // the lock goes with it
    lock_fd_ = -1;
}
