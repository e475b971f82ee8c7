#pragma once
#include <string>

#include "engine/line_counter.h"

// Splits a CSP file into its numbers: white-space separated, each followed by white space or
// the end of the input. A number glued to other text ("1.0", "0x1", "12abc") is reported as
// such, so that it can never be read as a shorter number followed by the start of something
// else. Reads straight from the stream buffer's chunks: no locale, no formatting machinery.
class CspScanner {
  public:
    explicit CspScanner(std::streambuf* source) : buf_(source) {}

    // What the next token is.
    enum class Token {
        Number, // a number, followed by white space or the end
        Glued,  // a number with other text stuck to it; text() holds the whole token
        Word,   // something that is not a number
        End,    // the end of the input
    };

    // An optionally signed integer: [+-]?[0-9]+. `negative` says a '-' came first; a
    // magnitude beyond 64 bits sets `too_large`.
    struct Integer {
        bool negative = false;
        bool too_large = false;
        unsigned long long magnitude = 0;
    };

    Token integer(Integer& value);
    // A real number as the reserved numbers are written: [+-]?(digits[.digits]|.digits)
    // followed by an optional exponent.
    Token real();
    // Skips the rest of the current line, its newline included.
    void skip_line();

    // The token just read, when it was glued (at most 40 characters).
    const std::string& text() const { return text_; }
    // 1 plus the newlines read so far.
    unsigned long line() const { return buf_.line(); }

  private:
    LineCountingBuf buf_;
    std::string text_;

    static bool is_space(int c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool is_digit(int c) { return c >= '0' && c <= '9'; }
    bool skip_space();               // false at the end of the input
    Token finish(std::string& text); // a number was read: glued unless a separator follows
};
