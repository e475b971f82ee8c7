// Cheap writing of numbers and fixed texts to the output stream: the generators write
// millions of small items, so no locale or padding work per item.
#pragma once

#include <charconv>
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
