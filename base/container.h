#pragma once

// The abstract container interface of Vector, List and OwnedVector. A concrete
// container implements the operations that fit it; the others are present but
// end the program through the internal fatal error (module fr_core). No
// container throws to its caller.

#include "base/memory.h"

#include <new>

template <typename T> class Container {
  public:
    typedef int (*CompareFn)(const T* a, const T* b);

    virtual ~Container() {}
    // Adds a default-constructed element at the end and returns it.
    virtual T& AddNew() { KH_INTERNAL_FATAL(); }
    // Adds a copy at the end and returns the stored element.
    virtual T& Add(const T& value) { KH_INTERNAL_FATAL(); }
    virtual void Insert(int pos, const T& value) { KH_INTERNAL_FATAL(); }
    // Removes the element at pos; false when pos is out of range.
    virtual bool RemoveAt(int pos) { KH_INTERNAL_FATAL(); }
    virtual bool RemoveFirst() { KH_INTERNAL_FATAL(); }
    virtual bool RemoveLast() { KH_INTERNAL_FATAL(); }
    // Copies the element at pos out and removes it; an empty element when pos
    // is out of range.
    virtual T TakeOut(int pos) { KH_INTERNAL_FATAL(); }
    virtual T TakeLast() { KH_INTERNAL_FATAL(); }
    // Bound-checked element access.
    virtual T& At(int index) { KH_INTERNAL_FATAL(); }
    virtual int Count() const { KH_INTERNAL_FATAL(); }
    // Iteration from first to last: First() then Next(current) until null.
    virtual T* First() { KH_INTERNAL_FATAL(); }
    virtual T* Next(T* current) { KH_INTERNAL_FATAL(); }
    virtual const T* First() const { KH_INTERNAL_FATAL(); }
    virtual const T* Next(const T* current) const { KH_INTERNAL_FATAL(); }
    // Appends / prepends copies of all elements of another container.
    virtual void AppendAll(const Container<T>& other) { KH_INTERNAL_FATAL(); }
    virtual void PrependAll(const Container<T>& other) { KH_INTERNAL_FATAL(); }
    // Sorts count elements from start (count -1: to the end).
    virtual void Sort(CompareFn compare, int start = 0, int count = -1) { KH_INTERNAL_FATAL(); }
    virtual bool Swap(int i, int j) { KH_INTERNAL_FATAL(); }
    virtual void SetCount(int count) { KH_INTERNAL_FATAL(); }
    virtual void Clear() { KH_INTERNAL_FATAL(); }
};

template <typename T> inline void Swap_(T& a, T& b) {
    T t(static_cast<T&&>(a));
    a = static_cast<T&&>(b);
    b = static_cast<T&&>(t);
}

// Quicksort of a range (the order of equal elements is unspecified, as with
// the C runtime's qsort). Typed, so that no comparison function is called
// through a cast pointer.
template <typename T, typename Less> void QuickSort(T* a, int n, Less cmp) {
    while (n > 8) {
        int mid = n / 2;
        // Median of three as pivot, moved to the end.
        if (cmp(&a[mid], &a[0]) < 0) Swap_(a[mid], a[0]);
        if (cmp(&a[n - 1], &a[0]) < 0) Swap_(a[n - 1], a[0]);
        if (cmp(&a[mid], &a[n - 1]) < 0) Swap_(a[mid], a[n - 1]);
        int store = 0;
        for (int i = 0; i < n - 1; i++) {
            if (cmp(&a[i], &a[n - 1]) < 0) Swap_(a[i], a[store++]);
        }
        Swap_(a[store], a[n - 1]);
        // Recurse into the smaller part, loop on the larger.
        if (store < n - 1 - store) {
            QuickSort(a, store, cmp);
            a += store + 1;
            n -= store + 1;
        } else {
            QuickSort(a + store + 1, n - store - 1, cmp);
            n = store;
        }
    }
    for (int i = 1; i < n; i++) {
        for (int j = i; j > 0 && cmp(&a[j], &a[j - 1]) < 0; j--) Swap_(a[j], a[j - 1]);
    }
}

// Sorts count elements of data[0..size) from start (count < 0: to the end);
// an empty or out-of-range start sorts nothing.
template <typename T, typename Less>
void SortRange(T* data, int size, int start, int count, Less cmp) {
    if (start < 0 || start >= size) return;
    if (count < 0 || count > size - start) count = size - start;
    QuickSort(data + start, count, cmp);
}
