#pragma once
#include <cassert>

// Bounded array stack. The owner sizes it; push does not check the bound in release builds.
// The network's violated-label stack holds a label as two entries: variable, then value.
template <class T> struct stack {
    T* base;           // the element array
    T* top;            // next free element
    unsigned capacity; // number of elements the array holds

    explicit stack(unsigned cap) : base(new T[cap > 0 ? cap : 1]), top(base), capacity(cap) {}
    ~stack() { delete[] base; }
    stack(const stack&) = delete;
    stack& operator=(const stack&) = delete;

    void push(T v) {
        assert(size() < capacity);
        *top++ = v;
    }
    T pop() { return *--top; }
    unsigned size() const { return static_cast<unsigned>(top - base); }
};
