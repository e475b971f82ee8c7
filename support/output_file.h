// The file a generation (or a tool) writes: a temporary file beside the target that replaces
// the target only when every byte reached the disk, so a failed or stopped writer leaves the
// target as it was. A target reached through symbolic links is replaced where the links lead
// (the links stay, and a link to a file not yet there makes that file); a replaced file keeps
// its permissions (and its owner, where the system allows). A device or a named pipe is
// written as it stands; a pipe that no process reads is refused instead of waited for.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <streambuf>
#include <string>

// A buffered stream buffer over a file descriptor that remembers the first write error.
class DescriptorBuffer : public std::streambuf {
  public:
    explicit DescriptorBuffer(int fd);
    ~DescriptorBuffer() override;

    // For a file that will be synced when complete: the bytes are sent on to the disk as they
    // come (a few MiB behind), so that the final sync is short and a stop during it is quick.
    void write_behind() { write_behind_ = true; }

    bool flush_all();                    // false after any write error
    int error() const { return error_; } // errno of the first failed write, or 0
    std::uint64_t bytes() const { return bytes_ + static_cast<std::uint64_t>(pptr() - pbase()); }

  protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

  private:
    bool write_out(const char* data, std::size_t size);
    void send_to_disk();

    int fd_;                         // not owned
    std::unique_ptr<char[]> buffer_; // the bytes not yet written
    std::uint64_t bytes_ = 0;        // bytes handed to the file so far
    int error_ = 0;
    bool write_behind_ = false;
    std::uint64_t sent_ = 0; // bytes whose writing to the disk has been started
};

class OutputFile {
  public:
    OutputFile() = default;
    ~OutputFile(); // abandons a file that was not committed
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    // Opening: false when the target cannot be written (as opening it for writing would fail)
    bool open(const std::string& target);
    std::ostream& stream() { return *stream_; }

    // Ending: commit puts the file in place (false with error_text() on any failure, the
    // target untouched); abandon removes what was written. commit is finish (every byte on
    // the disk, the file closed) then install (the rename): files that belong together are
    // all finished before any is installed (install_together).
    bool commit();
    bool finish();
    bool install();
    void abandon();

    // State
    bool is_open() const { return fd_ >= 0; }
    bool replaces() const { return !temporary_.empty(); }         // written beside the target
    const std::string& final_path() const { return final_path_; } // where it ends up
    std::uint64_t bytes() const { return buffer_ ? buffer_->bytes() : 0; }
    int write_error() const { return buffer_ ? buffer_->error() : 0; }
    const std::string& error_text() const { return error_text_; }

  private:
    friend bool install_together(OutputFile& first, OutputFile& second);
    void close_descriptor();
    bool open_in_place(const std::string& target);

    std::string target_;     // the path as given
    std::string final_path_; // where the file ends up (links followed)
    std::string temporary_;  // the file being written; empty when writing the target itself
    int fd_ = -1;
    std::unique_ptr<DescriptorBuffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::string error_text_;
    bool finished_ = false; // every byte written and the file closed
};

// Installs `first` and `second` (both finished) as a pair: `second` is renamed into place
// first, and put back as it was when `first` cannot follow. false with error_text() of the
// file that failed; neither temporary file is left behind.
bool install_together(OutputFile& first, OutputFile& second);

// The path a target leads to once symbolic links are followed, even when the last one names
// a file that does not exist yet.
std::string follow_links(const std::string& path);

// Free bytes (for an unprivileged writer) on the file system a new or replaced file at `target`
// would be written to; false for a device or pipe, which is written in place, or when the file
// system cannot say.
bool free_space_for(const std::string& target, std::uint64_t& bytes);
