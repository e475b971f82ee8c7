/*
 * Moves one cursor, at_, forward through the input to classify tokens. Numbers read by the slow
 * integer path or real() end in finish(), which accepts them only before white space or the end
 * and otherwise has glued() consume the whole token. After a Word the cursor may already stand
 * past a sign or a point.
 */
#include "engine/csp_scanner.h"

#include <algorithm>

namespace {

constexpr std::size_t SHOWN = 40; // characters of a glued token kept for the message

} // namespace

// Recounts from the start of the input, so the cost grows with the position.
unsigned long CspScanner::line() const {
    return 1 + static_cast<unsigned long>(std::count(begin_, at_, '\n'));
}

void CspScanner::skip_line() {
    const char* newline = std::find(at_, end_, '\n');
    at_ = newline == end_ ? end_ : newline + 1;
}

// A glued token is passed over whole; its first characters make the message's text.
CspScanner::Token CspScanner::glued(const char* start) {
    while (at_ < end_ && !is_space(*at_))
        ++at_;
    text_.assign(start, std::min<std::size_t>(static_cast<std::size_t>(at_ - start), SHOWN));
    return Token::Glued;
}

CspScanner::Token CspScanner::finish(const char* start) {
    if (at_ == end_ || is_space(*at_)) return Token::Number;
    return glued(start);
}

// Needs at_ on a character that is not white space and a freshly reset value, as integer() leaves
// them.
CspScanner::Token CspScanner::integer_slow(Integer& value) {
    const char* start = at_;
    if (*at_ == '+' || *at_ == '-') {
        // A sign belongs to a number only when a digit follows.
        const char sign = *at_++;
        if (at_ == end_ || !is_digit(*at_)) return Token::Word;
        value.negative = sign == '-';
    } else if (!is_digit(*at_)) {
        return Token::Word;
    }
    const unsigned long long limit = ~0ull / 10;
    for (; at_ < end_ && is_digit(*at_); ++at_) {
        const unsigned digit = static_cast<unsigned>(*at_ - '0');
        // Both tests run before the arithmetic, so nothing wraps: for 18446744073709551616 the
        // last digit finds 1844674407370955161, which passes the first test but fails the second.
        // The loop still consumes the remaining digits, and too_large stays set.
        if (value.magnitude > limit || value.magnitude * 10 > ~0ull - digit)
            value.too_large = true;
        else
            value.magnitude = value.magnitude * 10 + digit;
    }
    return finish(start);
}

CspScanner::Token CspScanner::real() {
    if (!skip_space()) return Token::End;
    const char* start = at_;
    auto digit_here = [this] { return at_ < end_ && is_digit(*at_); };
    if (*at_ == '+' || *at_ == '-') {
        ++at_;
        if (at_ == end_ || !(is_digit(*at_) || *at_ == '.')) return Token::Word;
    }
    unsigned digits = 0;
    for (; digit_here(); ++at_)
        ++digits;
    if (at_ < end_ && *at_ == '.') {
        ++at_;
        for (; digit_here(); ++at_)
            ++digits;
    }
    // "5." and ".5" pass, but a lone "." has no digit and is a Word.
    if (digits == 0) return Token::Word;
    if (at_ < end_ && (*at_ == 'e' || *at_ == 'E')) {
        ++at_;
        if (at_ < end_ && (*at_ == '+' || *at_ == '-')) ++at_;
        // Digits were already read, so "1e" or "1e+" is a glued number rather than a Word.
        if (!digit_here()) return glued(start);
        for (; digit_here(); ++at_) {
        }
    }
    return finish(start);
}
