// Cheap writing of numbers and fixed texts to the output stream: the generators write
// millions of small items, so no locale or padding work per item, and short lines are built
// in place and handed over whole.
#pragma once

#include <charconv>
#include <cstring>
#include <ostream>
#include <string_view>

inline void put_text(std::ostream& out, std::string_view text) {
    out.rdbuf()->sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

// A decimal number, exactly as the stream's default formatting writes it.
inline void put_number(std::ostream& out, long long number) {
    char digits[24];
    auto result = std::to_chars(digits, digits + sizeof digits, number);
    out.rdbuf()->sputn(digits, result.ptr - digits);
}

// One short line of a few numbers and separators (at most 64 characters).
class ShortLine {
  public:
    ShortLine& number(long long n) {
        end_ = std::to_chars(end_, text_ + sizeof text_, n).ptr;
        return *this;
    }
    ShortLine& text(std::string_view s) {
        std::memcpy(end_, s.data(), s.size());
        end_ += s.size();
        return *this;
    }
    void put(std::ostream& out) const { out.rdbuf()->sputn(text_, end_ - text_); }

  private:
    char text_[64];
    char* end_ = text_;
};
