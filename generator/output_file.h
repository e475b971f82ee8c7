// The file a generation writes: a temporary file beside the target that replaces the target
// only when every byte reached the disk, so a failed or stopped generation leaves the target
// as it was.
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

    bool flush_all();                          // false after any write error
    int error() const { return error_; }       // errno of the first failed write, or 0
    std::uint64_t bytes() const { return bytes_ + static_cast<std::uint64_t>(pptr() - pbase()); }

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* s, std::streamsize n) override;
    int sync() override;

private:
    bool write_out(const char* data, std::size_t size);

    int fd_;                          // not owned
    std::unique_ptr<char[]> buffer_;  // the bytes not yet written
    std::uint64_t bytes_ = 0;         // bytes handed to the file so far
    int error_ = 0;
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
    // target untouched); abandon removes what was written
    bool commit();
    void abandon();

    // State
    bool is_open() const { return fd_ >= 0; }
    std::uint64_t bytes() const { return buffer_ ? buffer_->bytes() : 0; }
    int write_error() const { return buffer_ ? buffer_->error() : 0; }
    const std::string& error_text() const { return error_text_; }

private:
    void close_descriptor();

    std::string target_;         // the path as given
    std::string final_path_;     // where the file ends up (links followed)
    std::string temporary_;      // the file being written; empty when writing the target itself
    int fd_ = -1;
    std::unique_ptr<DescriptorBuffer> buffer_;
    std::unique_ptr<std::ostream> stream_;
    std::string error_text_;
};
