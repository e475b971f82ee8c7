#include "engine/csp_scanner.h"

namespace {

constexpr std::size_t SHOWN = 40; // characters of a glued token kept for the message
constexpr int END = std::char_traits<char>::eof();

} // namespace

bool CspScanner::skip_space() {
    int c = buf_.sgetc();
    while (c != END && is_space(c))
        c = buf_.snextc();
    return c != END;
}

void CspScanner::skip_line() {
    int c = buf_.sgetc();
    while (c != END && c != '\n')
        c = buf_.snextc();
    if (c == '\n') buf_.sbumpc();
}

// The rest of the token, when there is one, joins the text for the message.
CspScanner::Token CspScanner::finish(std::string& text) {
    int c = buf_.sgetc();
    if (c == END || is_space(c)) return Token::Number;
    while (c != END && !is_space(c)) {
        if (text.size() < SHOWN) text.push_back(static_cast<char>(c));
        c = buf_.snextc();
    }
    return Token::Glued;
}

CspScanner::Token CspScanner::integer(Integer& value) {
    value = Integer();
    if (!skip_space()) return Token::End;
    int c = buf_.sgetc();
    text_.clear();
    if (c == '+' || c == '-') {
        // A sign belongs to a number only when a digit follows.
        const int sign = c;
        c = buf_.snextc();
        if (!is_digit(c)) return Token::Word;
        value.negative = sign == '-';
        text_.push_back(static_cast<char>(sign));
    } else if (!is_digit(c)) {
        return Token::Word;
    }
    const unsigned long long limit = ~0ull / 10;
    for (; is_digit(c); c = buf_.snextc()) {
        const unsigned digit = static_cast<unsigned>(c - '0');
        if (value.magnitude > limit || value.magnitude * 10 > ~0ull - digit)
            value.too_large = true;
        else
            value.magnitude = value.magnitude * 10 + digit;
        if (text_.size() < SHOWN) text_.push_back(static_cast<char>(c));
    }
    return finish(text_);
}

CspScanner::Token CspScanner::real() {
    if (!skip_space()) return Token::End;
    text_.clear();
    int c = buf_.sgetc();
    auto take = [&] {
        if (text_.size() < SHOWN) text_.push_back(static_cast<char>(c));
        c = buf_.snextc();
    };
    if (c == '+' || c == '-') {
        const int sign = c;
        c = buf_.snextc();
        if (!is_digit(c) && c != '.') return Token::Word;
        text_.push_back(static_cast<char>(sign));
    }
    unsigned digits = 0;
    while (is_digit(c)) {
        take();
        ++digits;
    }
    if (c == '.') {
        take();
        while (is_digit(c)) {
            take();
            ++digits;
        }
    }
    if (digits == 0) return Token::Word;
    if (c == 'e' || c == 'E') {
        take();
        if (c == '+' || c == '-') take();
        if (!is_digit(c)) {
            finish(text_);
            return Token::Glued;
        }
        while (is_digit(c))
            take();
    }
    return finish(text_);
}
