#pragma once
#include <cstdarg>
#include <cstddef>
#include <cstdio>

// Appends formatted pieces to a caller's buffer of fixed capacity (NUL included). Once the
// buffer is full the text is cut there and further pieces are dropped: an explanation of a
// node with many labels never writes past the display's buffer.
class TextBuilder {
  public:
    TextBuilder(char* text, std::size_t capacity) : text_(text), capacity_(capacity) {
        if (capacity_ > 0) text_[0] = '\0';
    }

    __attribute__((format(printf, 2, 3))) void append(const char* format, ...) {
        if (length_ + 1 >= capacity_) return;
        std::va_list args;
        va_start(args, format);
        int written = std::vsnprintf(text_ + length_, capacity_ - length_, format, args);
        va_end(args);
        if (written < 0) {
            text_[length_] = '\0';
            return;
        }
        std::size_t room = capacity_ - length_ - 1;
        length_ +=
            static_cast<std::size_t>(written) < room ? static_cast<std::size_t>(written) : room;
    }

  private:
    char* text_;             // the caller's buffer
    std::size_t capacity_;   // bytes the buffer holds, NUL included
    std::size_t length_ = 0; // characters written so far
};
