#pragma once

// Array<T>: a light sequence used as an element type (a row of String values
// inside a Vector): no virtual interface, a block of exactly Count() elements.
// An index out of range is fatal with "Array<%s>[%d]\r\nmax_index = %d".

#include "base/memory.h"
#include "base/type_name.h"
#include "base/vector.h"

template <typename T> class Array {
  public:
    Array() = default;
    Array(const Array& other) { *this = other; }
    Array(Array&& other) noexcept : s_(other.s_) { other.s_ = Storage(); }
    Array& operator=(const Array& other) {
        if (this != &other) {
            s_.Release();
            s_.Resize(other.s_.count);
            for (int i = 0; i < other.s_.count; i++) s_.Data()[i] = other.s_.Data()[i];
        }
        return *this;
    }
    ~Array() { s_.Release(); }

    T& Add(const T& value) {
        T copy(value);
        s_.Resize(s_.count + 1);
        return s_.Data()[s_.count - 1] = static_cast<T&&>(copy);
    }
    T& AddNew() {
        s_.Resize(s_.count + 1);
        return s_.Data()[s_.count - 1];
    }
    bool RemoveAt(int pos) {
        if (pos < 0 || pos >= s_.count) return false;
        s_.CloseSlot(pos);
        return true;
    }
    T& operator[](int index) {
        if ((unsigned)index >= (unsigned)s_.count) Fault(index);
        return s_.Data()[index];
    }
    const T& operator[](int index) const {
        if ((unsigned)index >= (unsigned)s_.count) Fault(index);
        return s_.Data()[index];
    }
    int Count() const { return s_.count; }
    void SetCount(int count) { s_.Resize(count < 0 ? 0 : count); }
    void Clear() { s_.Release(); }
    T* begin() { return s_.Data(); }
    T* end() { return s_.Data() + s_.count; }

  private:
    typedef vector_detail::ValueStorage<T> Storage;
    [[noreturn]] void Fault(int index) const {
        FatalFormat("Array<%s>[%d]\r\nmax_index = %d", TypeNameOf<T>().text, index, s_.count - 1);
    }
    Storage s_;
};

KH_TEMPLATE_NAME1(Array)
