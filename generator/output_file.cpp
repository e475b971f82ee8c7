/*
 * Writes a file so that its target name shows either the old content or the complete new one.
 * Opening creates a temporary file in the target's directory, output collects in a stream buffer
 * over its descriptor, and committing flushes, syncs, closes and renames it onto the target.
 * Abandoning closes the descriptor and unlinks the temporary file. Targets that are neither
 * regular files nor directories are written directly, so an empty temporary name means there is
 * nothing to rename or unlink.
 */
#include "generator/output_file.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::size_t buffer_size = 1 << 16;

// Beside a target "dir/name" the temporary file is "dir/.name.<pid>.<n>.tmp".
std::string directory_of(const std::string& path) {
    // "out/temp.csp" gives "out", "/temp.csp" gives "/" and a bare "temp.csp" gives ".".
    auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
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

// Loops because a write may take only part of the data. The first error other than an interruption
// stays in error_, so every later call fails without writing.
bool DescriptorBuffer::write_out(const char* data, std::size_t size) {
    while (size > 0 && error_ == 0) {
        ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno != EINTR)
                error_ = errno;
            continue;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        bytes_ += static_cast<std::uint64_t>(written);
    }
    return error_ == 0;
}

// The buffer is emptied even when the write fails: pending bytes are dropped, and error_ keeps the
// failure for commit to report.
bool DescriptorBuffer::flush_all() {
    std::size_t pending = static_cast<std::size_t>(pptr() - pbase());
    bool ok = write_out(pbase(), pending);
    setp(buffer_.get(), buffer_.get() + buffer_size);
    return ok;
}

DescriptorBuffer::int_type DescriptorBuffer::overflow(int_type c) {
    if (!flush_all())
        return traits_type::eof();
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    // An end-of-file argument only asks for a flush, so success must come back as some other
    // value.
    return traits_type::not_eof(c);
}

std::streamsize DescriptorBuffer::xsputn(const char* s, std::streamsize n) {
    std::size_t size = static_cast<std::size_t>(n);
    // A piece that exactly fills the free space still fits; the flush waits for the next
    // character.
    if (size <= static_cast<std::size_t>(epptr() - pptr())) {
        std::memcpy(pptr(), s, size);
        pbump(static_cast<int>(size));
        return n;
    }
    if (!flush_all())
        return 0;
    // After the flush the buffer is empty, so a piece of 65536 bytes or more goes straight to the
    // descriptor, and a smaller one is sure to fit.
    if (size >= buffer_size)
        return write_out(s, size) ? n : 0;
    std::memcpy(pptr(), s, size);
    pbump(static_cast<int>(size));
    return n;
}

int DescriptorBuffer::sync() { return flush_all() ? 0 : -1; }

OutputFile::~OutputFile() { abandon(); }

bool OutputFile::open(const std::string& target) {
    abandon();
    target_ = target;
    error_text_.clear();
    if (target.empty()) {
        error_text_ = std::strerror(ENOENT);
        return false;
    }
    std::string final_path = target;
    bool keep_mode = false;
    mode_t mode = 0;

    struct stat status;
    if (::stat(target.c_str(), &status) == 0) {
        if (S_ISDIR(status.st_mode)) {
            error_text_ = std::strerror(EISDIR);
            return false;
        }
        if (!S_ISREG(status.st_mode)) {
            // A device or pipe cannot be replaced; it is written as it stands.
            fd_ = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NOCTTY | O_CLOEXEC);
            if (fd_ < 0) {
                error_text_ = std::strerror(errno);
                return false;
            }
            buffer_ = std::make_unique<DescriptorBuffer>(fd_);
            stream_ = std::make_unique<std::ostream>(buffer_.get());
            return true;
        }
        // An existing file that could not be opened for writing is refused, as before; one
        // reached through a link is replaced where it lies, keeping its permissions.
        int probe = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (probe < 0) {
            error_text_ = std::strerror(errno);
            return false;
        }
        ::close(probe);
        char resolved[PATH_MAX];
        // Renaming onto a link would replace the link itself, so the path it leads to becomes the
        // final one.
        if (::realpath(target.c_str(), resolved) != nullptr)
            final_path = resolved;
        keep_mode = true;
        mode = status.st_mode & 0777;
    } else if (errno != ENOENT) {
        error_text_ = std::strerror(errno);
        return false;
    }

    // The same directory keeps the rename within one file system. Cutting the base name to 200
    // characters leaves room for the process id, counter and suffix within the usual 255-byte
    // limit.
    std::string stem = directory_of(final_path) + "/." + base_of(final_path).substr(0, 200) +
                       "." + std::to_string(::getpid()) + ".";
    // Shared by all objects of the process, so two files open for the same target get different
    // temporary names.
    static unsigned attempt_counter = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string candidate = stem + std::to_string(attempt_counter++) + ".tmp";
        fd_ = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0664);
        if (fd_ >= 0) {
            temporary_ = candidate;
            break;
        }
        // Only a name already taken is worth another number; other errors, such as a missing
        // directory, would repeat.
        if (errno != EEXIST)
            break;
    }
    if (fd_ < 0) {
        error_text_ = std::strerror(errno);
        return false;
    }
    // Creation applies 0664 less the umask; fchmod ignores the umask and restores the old
    // permissions exactly.
    if (keep_mode)
        ::fchmod(fd_, mode);
    final_path_ = final_path;
    buffer_ = std::make_unique<DescriptorBuffer>(fd_);
    stream_ = std::make_unique<std::ostream>(buffer_.get());
    return true;
}

bool OutputFile::commit() {
    if (fd_ < 0) {
        error_text_ = std::strerror(EBADF);
        return false;
    }
    int failure = 0;
    if (!buffer_->flush_all())
        failure = buffer_->error();
    // The data must be on the disk before the name points at it.
    if (failure == 0 && !temporary_.empty() && ::fsync(fd_) != 0)
        failure = errno;
    int fd = fd_;
    // Cleared before the close, so that abandon cannot close the same number again. Close errors
    // count too, but the first failure is the one kept.
    fd_ = -1;
    if (::close(fd) != 0 && failure == 0)
        failure = errno;
    if (failure == 0 && !temporary_.empty() &&
        ::rename(temporary_.c_str(), final_path_.c_str()) != 0)
        failure = errno;
    if (failure != 0) {
        error_text_ = std::strerror(failure);
        abandon();
        return false;
    }
    temporary_.clear();
    return true;
}

// Does nothing after a successful commit, which leaves neither a descriptor nor a temporary name;
// this lets open and the destructor call it in any state.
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
