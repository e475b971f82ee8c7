#pragma once
#include <cstddef>
#include <string>

// Splits a CSP file held in memory into its numbers: white-space separated, each followed by
// white space or the end of the input. A number glued to other text ("1.0", "0x1", "12abc") is
// reported as such, so that it can never be read as a shorter number followed by the start of
// something else. Works on the bytes in place: no stream, no locale, no copy per token; lines
// are counted only when a message asks for one.
class CspScanner {
  public:
    CspScanner(const char* data, std::size_t size) : begin_(data), at_(data), end_(data + size) {}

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

    Token integer(Integer& value) {
        value = Integer();
        if (!skip_space()) return Token::End;
        // The common case, a few digits and a separator, without the general machinery.
        const char* p = at_;
        unsigned long long m = 0;
        int digits = 0;
        while (p < end_ && digits < 18 && is_digit(*p)) {
            m = m * 10 + static_cast<unsigned>(*p - '0');
            ++p;
            ++digits;
        }
        if (digits > 0 && digits < 18 && (p == end_ || is_space(*p))) {
            value.magnitude = m;
            at_ = p;
            return Token::Number;
        }
        return integer_slow(value);
    }
    // A real number as the reserved numbers are written: [+-]?(digits[.digits]|.digits)
    // followed by an optional exponent.
    Token real();
    // Skips the rest of the current line, its newline included.
    void skip_line();

    // The token just read, when it was glued (at most 40 characters).
    const std::string& text() const { return text_; }
    // Bytes not read yet.
    std::size_t remaining() const { return static_cast<std::size_t>(end_ - at_); }
    // 1 plus the newlines read so far.
    unsigned long line() const;

  private:
    const char* begin_; // the input
    const char* at_;    // the next character to read
    const char* end_;   // one past the input
    std::string text_;

    static bool is_space(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
    static bool is_digit(char c) { return c >= '0' && c <= '9'; }
    bool skip_space() { // false at the end of the input
        while (at_ < end_ && is_space(*at_))
            ++at_;
        return at_ < end_;
    }
    Token integer_slow(Integer& value);
    Token finish(const char* start); // a number was read: glued unless a separator follows
    Token glued(const char* start);  // the rest of a glued token, kept for the message
};
