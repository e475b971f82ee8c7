#pragma once
#include <streambuf>

// A stream buffer that reads another one in chunks and knows the line of its read
// position. Newlines are counted once per chunk, so reading through it stays one pass.
class LineCountingBuf : public std::streambuf {
  public:
    explicit LineCountingBuf(std::streambuf* source) : source_(source) {}

    // 1 plus the newlines handed out so far.
    unsigned long line() const;
    // The characters handed out so far.
    unsigned long consumed() const { return consumed_before_ + (gptr() - eback()); }

  protected:
    int_type underflow() override;

  private:
    static constexpr int CHUNK = 1 << 16;
    std::streambuf* source_;            // where the characters come from
    char chunk_[CHUNK];                 // the characters being handed out
    unsigned long lines_before_ = 0;    // newlines in the chunks already used up
    unsigned long consumed_before_ = 0; // characters in the chunks already used up
};
