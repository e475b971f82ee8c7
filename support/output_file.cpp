/*
 * Writes a file so that its name keeps the old content until the new one is complete.
 * OutputFile::open makes a temporary file beside the target, a DescriptorBuffer carries the
 * stream's bytes into it, finish() flushes, syncs and closes, and install() renames it into place;
 * commit() runs these last two in order. Devices and pipes are written directly, which later steps
 * know by an empty temporary_. Before the rename, abandon() gives up the new file by deleting the
 * temporary. install_together renames two finished files and tries to restore the second when the
 * first fails.
 */
#include "support/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <vector>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace {

constexpr std::size_t buffer_size = 1 << 16;
constexpr std::uint64_t write_behind_chunk = 8u << 20;

// Beside a target "dir/name" the temporary file is "dir/.name.<pid>.<n>.tmp".
std::string directory_of(const std::string& path) {
    auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // The root keeps its slash: "/a" lies in "/", and "/a/b" in "/a".
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string base_of(const std::string& path) {
    auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

} // namespace

DescriptorBuffer::DescriptorBuffer(int fd) : fd_(fd), buffer_(new char[buffer_size]) {
    setp(buffer_.get(), buffer_.get() + buffer_size);
}

DescriptorBuffer::~DescriptorBuffer() = default;

// A write may take only part of the data, so the loop advances by what was taken. EINTR tries
// again; another error stays in error_, which ends the loop and makes later calls write nothing.
bool DescriptorBuffer::write_out(const char* data, std::size_t size) {
    while (size > 0 && error_ == 0) {
        ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno != EINTR) error_ = errno;
            continue;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        bytes_ += static_cast<std::uint64_t>(written);
    }
    if (write_behind_ && bytes_ - sent_ >= write_behind_chunk) send_to_disk();
    return error_ == 0;
}

// Starts writing the newest chunk and waits for the one before it: at most two chunks wait
// for the disk. Failures show again at the final sync, which reports them.
void DescriptorBuffer::send_to_disk() {
    const auto start = static_cast<off64_t>(sent_), length = static_cast<off64_t>(bytes_ - sent_);
    ::sync_file_range(fd_, start, length, SYNC_FILE_RANGE_WRITE);
    // sent_ is still the end of the previous chunk here, so the wait covers the 8 MiB before it.
    // For the first chunk sent_ is 0 and there is nothing to wait for.
    if (sent_ >= write_behind_chunk)
        ::sync_file_range(fd_, static_cast<off64_t>(sent_ - write_behind_chunk),
                          static_cast<off64_t>(write_behind_chunk),
                          SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE |
                              SYNC_FILE_RANGE_WAIT_AFTER);
    sent_ = bytes_;
}

bool DescriptorBuffer::flush_all() {
    std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    bool ok = write_out(pbase(), pending);
    // The buffer is emptied after a failure too; the caller learns of it from the result and from
    // error_.
    setp(buffer_.get(), buffer_.get() + buffer_size);
    return ok;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!flush_all()) return traits_type::eof();
    // The flush has made room, so c can be stored at once. Called with eof, this is a plain flush,
    // and not_eof turns the result into one that means success.
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
    std::size_t size = static_cast<std::size_t>(n);
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), s, size);
        pbump(static_cast<int>(size));
        return n;
    }
    if (!flush_all()) return 0;
    // Data as large as the buffer goes straight to the descriptor, which saves a copy; the flush
    // above keeps the bytes in order.
    if (size >= buffer_size) return write_out(s, size) ? n : 0;
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
}

int DescriptorBuffer::sync() {
    return flush_all() ? 0 : -1;
}

// A rename onto a symbolic link would replace the link itself, so its final destination is found
// first. A path that is no link, or does not exist, comes back unchanged.
std::string follow_links(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < 40; ++hop) { // the system's own limit of links in a row
        struct stat status;
        if (::lstat(current.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) return current;
        std::vector<char> destination(PATH_MAX + 1);
        ssize_t length = ::readlink(current.c_str(), destination.data(), PATH_MAX);
        if (length <= 0) return current;
        // readlink adds no terminating zero, so the length has to be passed.
        std::string next(destination.data(), static_cast<std::size_t>(length));
        // A relative link counts from the folder that holds it: "b/c" read at "/a/l" becomes
        // "/a/b/c".
        current = next[0] == '/' ? next : directory_of(current) + "/" + next;
    }
    return current; // a loop of links: opening it says so
}

bool free_space_for(const std::string& target, std::uint64_t& bytes) {
    const std::string final_path = follow_links(target);
    struct stat status;
    // Free space says nothing about a device or a pipe. A target that does not exist yet passes,
    // and its folder is measured.
    if (::stat(final_path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) return false;
    struct statvfs space;
    if (::statvfs(directory_of(final_path).c_str(), &space) != 0) return false;
    // f_bavail counts the blocks open to ordinary users, in units of f_frsize; the cast comes
    // first so that the product is formed in 64 bits.
    bytes = static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize;
    return true;
}

OutputFile::~OutputFile() {
    abandon();
}

// A device or a named pipe is written as it stands (it cannot be replaced). A pipe is opened
// without waiting, so that one no process reads is refused at once instead of blocking.
bool OutputFile::open_in_place(const std::string& target) {
    fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        error_text_ = errno == ENXIO ? "no process reads it" : std::strerror(errno);
        return false;
    }
    // Only the open must not wait. With the flag cleared, a slow reader makes write wait instead
    // of failing with EAGAIN.
    int flags = ::fcntl(fd_, F_GETFL);
    if (flags >= 0) ::fcntl(fd_, F_SETFL, flags & ~O_NONBLOCK);
    final_path_ = target;
    buffer_ = std::make_unique<DescriptorBuffer>(fd_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return true;
}

bool OutputFile::open(const std::string& target) {
    // An earlier file that was not installed is dropped before this object is used again.
    abandon();
    target_ = target;
    error_text_.clear();
    finished_ = false;
    buffer_.reset();
    stream_.reset();
    if (target.empty()) {
        error_text_ = std::strerror(ENOENT);
        return false;
    }
    // For a dangling link, stat below reports ENOENT, and the new file is made where the link
    // points.
    const std::string final_path = follow_links(target);
    bool keep_mode = false;
    struct stat status;
    if (::stat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            error_text_ = std::strerror(EISDIR);
            return false;
        }
        if (!S_ISREG(status.st_mode)) return open_in_place(target);
        // An existing file that could not be opened for writing is refused, as before.
        int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | O_NONBLOCK);
        if (probe < 0) {
            error_text_ = std::strerror(errno);
            return false;
        }
        ::close(probe);
        keep_mode = true;
    } else if (errno != ENOENT) {
        error_text_ = std::strerror(errno);
        return false;
    }

    // The temporary shares the target's folder because rename cannot cross file systems. Cutting
    // the name at 200 bytes leaves room for the process id and counter within the usual 255.
    std::string stem = directory_of(final_path) + "/." + base_of(final_path).substr(0, 200) + "." +
                       std::to_string(::getpid()) + ".";
    static unsigned attempt_counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem + std::to_string(attempt_counter++) + ".tmp";
        // O_EXCL refuses a name already taken, even by a link, so no existing file is overwritten.
        // Only that refusal is worth another number; other errors end the loop.
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0664);
        if (fd_ >= 0) {
            temporary_ = candidate;
            break;
        }
        if (errno != EEXIST) break;
    }
    if (fd_ < 0) {
        error_text_ = std::strerror(errno);
        return false;
    }
    if (keep_mode) {
        // The owner first (allowed to root, or to the owner for a group it belongs to), then
        // the permissions, which a change of owner may have cleared.
        // Neither done, the file keeps the owner and group it was made with.
        [[maybe_unused]] const bool owned =
            ::fchown(fd_, status.st_uid, status.st_gid) == 0 ||
            ::fchown(fd_, static_cast<uid_t>(-1), status.st_gid) == 0;
        ::fchmod(fd_, status.st_mode & 0777);
    }
    final_path_ = final_path;
    buffer_ = std::make_unique<DescriptorBuffer>(fd_);
    // Left out for open_in_place, since sync_file_range does not work on a pipe.
    buffer_->write_behind();
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return true;
}

bool OutputFile::finish() {
    // A repeated call succeeds without effect, so commit() after finish() goes straight to the
    // rename.
    if (finished_) return true;
    if (fd_ < 0) {
        error_text_ = std::strerror(EBADF);
        return false;
    }
    // Holds the first failure, the one reported; the close still runs after it and cannot
    // overwrite it.
    int failure = 0;
    if (!buffer_->flush_all()) failure = buffer_->error();
    // The data must be on the disk before the name points at it.
    if (failure == 0 && !temporary_.empty() && ::fsync(fd_) != 0) failure = errno;
    int fd = fd_;
    // Cleared before the close, so that abandon() does not close the same number again.
    fd_ = -1;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        error_text_ = std::strerror(failure);
        abandon();
        return false;
    }
    finished_ = true;
    return true;
}

bool OutputFile::install() {
    if (!finished_) {
        error_text_ = std::strerror(EBADF);
        return false;
    }
    if (!temporary_.empty() && ::rename(temporary_.c_str(), final_path_.c_str()) != 0) {
        error_text_ = std::strerror(errno);
        abandon();
        return false;
    }
    // With the name cleared, abandon() in the destructor has nothing to unlink, and a second
    // install() does not rename again.
    temporary_.clear();
    return true;
}

bool OutputFile::commit() {
    return finish() && install();
}

// The second file is installed first because its old content can be kept under a backup name. The
// first file's rename then decides for both.
bool install_together(OutputFile& first, OutputFile& second) {
    if (!first.finished_ || !second.finished_) {
        OutputFile& unfinished = first.finished_ ? second : first;
        unfinished.error_text_ = std::strerror(EBADF);
        first.abandon();
        second.abandon();
        return false;
    }
    // A second name for what `second` replaces, so that it can be put back.
    std::string backup;
    if (second.replaces()) {
        backup = second.temporary_ + ".old";
        // A hard link keeps the old content reachable without copying it. An empty backup means
        // there is nothing to restore or remove.
        if (::link(second.final_path_.c_str(), backup.c_str()) != 0) backup.clear();
    }
    // Asked before the install, after which the name would exist in any case.
    const bool second_was_there = ::access(second.final_path_.c_str(), F_OK) == 0;
    if (!second.install()) {
        // The old file still has its own name here, so just the extra one goes.
        if (!backup.empty()) ::unlink(backup.c_str());
        first.abandon();
        return false;
    }
    // A failed install() has already abandoned the first file. The second is then undone: the
    // backup is renamed over it, or, if nothing stood there before, the new file is removed.
    if (!first.install()) {
        if (!backup.empty())
            ::rename(backup.c_str(), second.final_path_.c_str());
        else if (!second_was_there)
            ::unlink(second.final_path_.c_str());
        return false;
    }
    if (!backup.empty()) ::unlink(backup.c_str());
    return true;
}

// Both steps clear their own mark, so a repeated call, such as the destructor's after a failure,
// does nothing.
void OutputFile::abandon() {
    close_descriptor();
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

void OutputFile::close_descriptor() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
}
