#pragma once

// Intrusive circular singly linked list. `last` points at the last element, whose `next`
// link points at the first; null when empty. Insertion puts the new element first, so a
// list is visited newest first. Elements are linked through their own `next` field.
template <class T> struct Islist {
    T* last = nullptr; // last element, or null when the list is empty

    bool empty() const { return last == nullptr; }

    // Puts e after `last`, where it becomes the first element.
    void insert(T* e) {
        if (!last) {
            e->next = e;
            last = e;
        } else {
            e->next = last->next;
            last->next = e;
        }
    }

    // Takes the first element off the list; null when empty.
    T* get() {
        if (!last) return nullptr;
        T* first = last->next;
        if (first == last)
            last = nullptr;
        else
            last->next = first->next;
        first->next = nullptr;
        return first;
    }
};

// Walks one list once, first to last; returns null from then on (at once for an empty list).
template <class T> struct Islist_iter {
    T* cur;          // the element returned last; starts at the list's `last`
    Islist<T>* list; // the list walked

    explicit Islist_iter(Islist<T>& l) : cur(l.last), list(&l) {}

    T* operator()() {
        if (!cur) return nullptr;
        cur = cur->next;
        T* e = cur;
        if (cur == list->last) cur = nullptr;
        return e;
    }
};
