#pragma once

// Vector<T>: a bound-checked sequence. Two storage flavours, chosen by T:
// - class values (String and the program's records) live in a block that grows
//   by half again when full; Reserve() sizes it once when the count is known.
// - scalars (integers, handles, pointers) live in a block with spare room at
//   both ends, so appends and front inserts are amortised.
// OwnedVector<T> holds pointers to heap objects that it deletes when they are
// removed and when it is destroyed.
//
// An index outside 0..Count()-1 through At() or [] is fatal with
// "Vector<%s>[%d]\r\nmax_index = %d". Swap, TakeOut and RemoveAt return false
// or an empty element instead.

#include "base/container.h"
#include "base/type_name.h"

#include <string.h>
#include <type_traits>

namespace vector_detail {

// The block for n elements; a size of 4 GiB or more is the out-of-memory path.
template <typename T> T* AllocBlock(int n) {
    uint64_t bytes = (uint64_t)(n < 0 ? 0 : n) * sizeof(T);
    if (bytes >= 0xFFFFFFFFull || bytes > (uint64_t)SIZE_MAX) {
        mem::OutOfMemory((size_t)(bytes > SIZE_MAX ? SIZE_MAX : bytes));
    }
    return (T*)mem::Alloc((size_t)bytes);
}

// Elements [0, count) are constructed; [count, capacity) is raw room. The
// block grows by half again, so a list built by Add costs amortised constant
// time per element instead of a copy of the whole list.
template <typename T> struct ValueStorage {
    T* items = nullptr;
    int count = 0;
    int capacity = 0;

    T* Data() const { return items; }

    static int GrowCapacity(int n) {
        int64_t c = (int64_t)n + n / 2;
        if (c < 4) c = 4;
        return c > 0x7FFFFFFF ? 0x7FFFFFFF : (int)c;
    }
    void Reallocate(int newCapacity) {
        T* block = AllocBlock<T>(newCapacity);
        for (int i = 0; i < count; i++) {
            new (&block[i]) T(static_cast<T&&>(items[i]));
            items[i].~T();
        }
        mem::Free(items);
        items = block;
        capacity = newCapacity;
    }
    void Resize(int n) {
        if (n < 0) n = 0;
        if (n > capacity) Reallocate(GrowCapacity(n));
        for (int i = count; i < n; i++) new (&items[i]) T();
        for (int i = n; i < count; i++) items[i].~T();
        count = n;
    }
    // Appends an empty element and moves the elements from pos one place up.
    void OpenSlot(int pos) {
        Resize(count + 1);
        for (int i = count - 1; i > pos; i--) items[i] = static_cast<T&&>(items[i - 1]);
        if (pos < count - 1) items[pos] = T();
    }
    void CloseSlot(int pos) {
        for (int i = pos; i < count - 1; i++) items[i] = static_cast<T&&>(items[i + 1]);
        Resize(count - 1);
    }
    void Reserve(int n) {
        if (n > capacity) Reallocate(n);
    }
    void Release() {
        Resize(0);
        mem::Free(items);
        items = nullptr;
        capacity = 0;
    }
};

// Slots with room at both ends; element i lives at slot start + i.
template <typename T> struct SlotBlock {
    T* slots = nullptr;
    int count = 0;
    int capacity = 0;
    int start = 0;

    T* Data() const { return slots ? slots + start : nullptr; }

    // Moves the elements to newStart, in a new block when the capacity changes.
    void Place(int newCapacity, int newStart) {
        if (newCapacity != capacity || !slots) {
            T* block = AllocBlock<T>(newCapacity);
            if (count) memcpy((void*)(block + newStart), (void*)(slots + start), count * sizeof(T));
            mem::Free(slots);
            slots = block;
            capacity = newCapacity;
        } else if (newStart != start && count) {
            memmove((void*)(slots + newStart), (void*)(slots + start), count * sizeof(T));
        }
        start = newStart;
    }
    void Release() {
        mem::Free(slots);
        slots = nullptr;
        count = capacity = start = 0;
    }
};

inline int AtLeast1(int n) { return n < 1 ? 1 : n; }

template <typename T> struct SlotStorage : SlotBlock<T> {
    using SlotBlock<T>::slots;
    using SlotBlock<T>::count;
    using SlotBlock<T>::capacity;
    using SlotBlock<T>::start;
    using SlotBlock<T>::Place;

    // 3n/2 slots, at least 6; n + 2048 once that would pass 8192 bytes.
    static int GrowCapacity(int n) {
        int64_t c = (int64_t)n * 3 / 2;
        if (c < 6) c = 6;
        if (c * (int64_t)sizeof(T) > 8192) c = (int64_t)n + 2048;
        return c > 0x7FFFFFFF ? 0x7FFFFFFF : (int)c;
    }

    void OpenSlot(int pos) {
        if (!slots) {
            int c = GrowCapacity(count + 1);
            Place(c, c / 4);
        } else if (count == capacity) {
            int c = GrowCapacity(count + 1), room = c - count;
            Place(c, pos == count ? room / 8 : pos == 0 ? AtLeast1(room / 4) : room / 4);
        }
        if (pos == count) {
            if (start + count == capacity) Place(capacity, (capacity - count) / 8);
        } else if (pos == 0) {
            if (start == 0) Place(capacity, AtLeast1((capacity - count) / 4));
            start--;
        } else if (start == 0 || (pos >= count / 2 && start + count < capacity)) {
            memmove((void*)(slots + start + pos + 1), (void*)(slots + start + pos),
                    (count - pos) * sizeof(T));
        } else {
            memmove((void*)(slots + start - 1), (void*)(slots + start), pos * sizeof(T));
            start--;
        }
        count++;
        slots[start + pos] = T();
    }
    void CloseSlot(int pos) {
        if (pos < count / 2) {
            memmove((void*)(slots + start + 1), (void*)(slots + start), pos * sizeof(T));
            start++;
        } else {
            memmove((void*)(slots + start + pos), (void*)(slots + start + pos + 1),
                    (count - pos - 1) * sizeof(T));
        }
        count--;
    }
    void Resize(int n) {
        if (n <= 0) {
            count = 0;
            return;
        }
        if (n > capacity) {
            int c = GrowCapacity(n);
            Place(c, (c - n) / 4);
        } else if (start + n > capacity) {
            Place(capacity, (capacity - n) / 4);
        }
        for (int i = count; i < n; i++) slots[start + i] = T();
        count = n;
    }
    void Reserve(int n) {
        if (n > capacity) Place(n, 0);
    }
};

template <typename T>
using StorageFor = typename std::conditional<std::is_scalar<T>::value, SlotStorage<T>,
                                             ValueStorage<T>>::type;

} // namespace vector_detail

template <typename T> [[noreturn]] __attribute__((noinline, cold)) void VectorIndexFault(
    int index, int count) {
    FatalFormat("Vector<%s>[%d]\r\nmax_index = %d", TypeNameOf<T>().text, index, count - 1);
}

template <typename T> class Vector : public Container<T> {
  public:
    typedef typename Container<T>::CompareFn CompareFn;

    Vector() = default;
    Vector(const Vector& other) : Container<T>() { AppendAll(other); }
    Vector(Vector&& other) noexcept : Container<T>(), s_(other.s_) { other.s_ = Storage(); }
    ~Vector() override { s_.Release(); }
    Vector& operator=(const Vector& other) {
        if (this != &other) {
            Clear();
            AppendAll(other);
        }
        return *this;
    }
    Vector& operator=(Vector&& other) noexcept {
        if (this != &other) {
            s_.Release();
            s_ = other.s_;
            other.s_ = Storage();
        }
        return *this;
    }

    T& AddNew() override {
        s_.OpenSlot(s_.count);
        return s_.Data()[s_.count - 1];
    }
    T& Add(const T& value) override {
        if (Inside(&value)) {
            T copy(value);
            return AddNew() = static_cast<T&&>(copy);
        }
        T& slot = AddNew();
        slot = value;
        return slot;
    }
    // pos is clipped to 0..Count().
    void Insert(int pos, const T& value) override {
        if (pos < 0) pos = 0;
        if (pos > s_.count) pos = s_.count;
        T copy(value); // value may live in the block that moves
        s_.OpenSlot(pos);
        s_.Data()[pos] = static_cast<T&&>(copy);
    }
    bool RemoveAt(int pos) override {
        if (pos < 0 || pos >= s_.count) return false;
        s_.CloseSlot(pos);
        return true;
    }
    bool RemoveFirst() override { return RemoveAt(0); }
    bool RemoveLast() override { return RemoveAt(s_.count - 1); }
    T TakeOut(int pos) override {
        if (pos < 0 || pos >= s_.count) return T();
        T value(static_cast<T&&>(s_.Data()[pos]));
        s_.CloseSlot(pos);
        return value;
    }
    T TakeLast() override { return TakeOut(s_.count - 1); }

    T& At(int index) override {
        if ((unsigned)index >= (unsigned)s_.count) VectorIndexFault<T>(index, s_.count);
        return s_.Data()[index];
    }
    const T& At(int index) const {
        if ((unsigned)index >= (unsigned)s_.count) VectorIndexFault<T>(index, s_.count);
        return s_.Data()[index];
    }
    T& operator[](int index) { return At(index); }
    const T& operator[](int index) const { return At(index); }
    T& Last() { return At(s_.count - 1); }
    int Count() const override { return s_.count; }
    bool IsEmpty() const { return s_.count == 0; }

    T* First() override { return s_.count ? s_.Data() : nullptr; }
    T* Next(T* current) override { return NextOf(current); }
    const T* First() const override { return s_.count ? s_.Data() : nullptr; }
    const T* Next(const T* current) const override { return NextOf(current); }
    T* begin() { return s_.Data(); }
    T* end() { return s_.Data() + s_.count; }
    const T* begin() const { return s_.Data(); }
    const T* end() const { return s_.Data() + s_.count; }
    T* Data() { return s_.Data(); }

    void AppendAll(const Container<T>& other) override { CopyIn(other, s_.count); }
    void PrependAll(const Container<T>& other) override { CopyIn(other, 0); }

    void Sort(CompareFn compare, int start = 0, int count = -1) override {
        SortRange(s_.Data(), s_.count, start, count, compare);
    }
    bool Swap(int i, int j) override {
        if (i < 0 || j < 0 || i >= s_.count || j >= s_.count) return false;
        if (i != j) Swap_(s_.Data()[i], s_.Data()[j]);
        return true;
    }
    void SetCount(int count) override { s_.Resize(count < 0 ? 0 : count); }
    // Room for n elements without a reallocation; the count is unchanged.
    void Reserve(int n) { s_.Reserve(n); }
    void Clear() override { s_.Release(); }

    // Index of the element equal to value, or -1.
    int IndexOf(const T& value) const {
        for (int i = 0; i < s_.count; i++) {
            if (s_.Data()[i] == value) return i;
        }
        return -1;
    }

  private:
    typedef vector_detail::StorageFor<T> Storage;

    bool Inside(const T* p) const { return s_.count && p >= s_.Data() && p < s_.Data() + s_.count; }
    template <typename P> P* NextOf(P* current) const {
        if (!current || !Inside(current) || current + 1 >= s_.Data() + s_.count) return nullptr;
        return current + 1;
    }
    void CopyIn(const Container<T>& other, int at) {
        if (&other == this) {
            Vector copy(*this);
            CopyIn(copy, at);
            return;
        }
        int n = other.Count();
        if (n <= 0) return;
        int old = s_.count;
        s_.Resize(old + n);
        T* d = s_.Data();
        if (at == 0) {
            for (int i = old - 1; i >= 0; i--) d[i + n] = static_cast<T&&>(d[i]);
        }
        int k = at;
        for (const T* p = other.First(); p && k < at + n; p = other.Next(p)) d[k++] = *p;
    }

    Storage s_;
};

// A Vector of pointers to heap objects (allocated with new) that it owns.
template <typename T> class OwnedVector : public Container<T*> {
  public:
    typedef typename Container<T*>::CompareFn CompareFn;

    OwnedVector() = default;
    OwnedVector(const OwnedVector&) = delete;
    OwnedVector& operator=(const OwnedVector&) = delete;
    ~OwnedVector() override { Clear(); }

    T*& AddNew() override {
        Insert(b_.count, new T());
        return b_.Data()[b_.count - 1];
    }
    // Takes ownership of value.
    T*& Add(T* const& value) override {
        Insert(b_.count, value);
        return b_.Data()[b_.count - 1];
    }
    void Insert(int pos, T* const& value) override {
        T* item = value;
        if (pos < 0) pos = 0;
        if (pos > b_.count) pos = b_.count;
        Reserve(b_.count + 1);
        if (pos == 0 && b_.start > 0) {
            b_.start--;
        } else {
            memmove((void*)(b_.Data() + pos + 1), (void*)(b_.Data() + pos),
                    (b_.count - pos) * sizeof(T*));
        }
        b_.count++;
        b_.Data()[pos] = item;
    }
    bool RemoveAt(int pos) override {
        if (pos < 0 || pos >= b_.count) return false;
        delete TakeOut(pos);
        return true;
    }
    bool RemoveFirst() override { return RemoveAt(0); }
    bool RemoveLast() override { return RemoveAt(b_.count - 1); }
    // Hands the object to the caller, who then owns it; null out of range.
    T* TakeOut(int pos) override {
        if (pos < 0 || pos >= b_.count) return nullptr;
        T* item = b_.Data()[pos];
        memmove((void*)(b_.Data() + pos), (void*)(b_.Data() + pos + 1),
                (b_.count - pos - 1) * sizeof(T*));
        b_.count--;
        return item;
    }
    T* TakeLast() override { return TakeOut(b_.count - 1); }
    T*& At(int index) override {
        if ((unsigned)index >= (unsigned)b_.count) VectorIndexFault<T*>(index, b_.count);
        return b_.Data()[index];
    }
    T* operator[](int index) { return At(index); }
    int Count() const override { return b_.count; }
    T** First() override { return b_.count ? b_.Data() : nullptr; }
    T** Next(T** current) override {
        return (current && current + 1 < b_.Data() + b_.count) ? current + 1 : nullptr;
    }
    T* const* First() const override { return b_.count ? b_.Data() : nullptr; }
    T* const* Next(T* const* current) const override {
        return (current && current + 1 < b_.Data() + b_.count) ? current + 1 : nullptr;
    }
    void Sort(CompareFn compare, int start = 0, int count = -1) override {
        SortRange(b_.Data(), b_.count, start, count, compare);
    }
    bool Swap(int i, int j) override {
        if (i < 0 || j < 0 || i >= b_.count || j >= b_.count) return false;
        Swap_(b_.Data()[i], b_.Data()[j]);
        return true;
    }
    // Growing adds new default objects; shrinking deletes the removed ones.
    void SetCount(int count) override {
        while (b_.count > count && b_.count > 0) RemoveLast();
        if (count > b_.count) Reserve(count);
        while (b_.count < count) AddNew();
    }
    void Clear() override {
        for (int i = 0; i < b_.count; i++) delete b_.Data()[i];
        b_.Release();
    }
    // Room for n elements: a new block of n + n/2 slots (elements from slot
    // n/4) when too small or far too large; else recentred when the end is hit.
    void Reserve(int n) {
        if (b_.capacity < n || (n > 500 && n < b_.capacity / 4)) {
            b_.Place(n + n / 2, n / 4);
        } else if (b_.start + n > b_.capacity) {
            b_.Place(b_.capacity, (b_.capacity - b_.count) / 2);
        }
    }

  private:
    vector_detail::SlotBlock<T*> b_;
};

KH_TEMPLATE_NAME1(Vector)
KH_TEMPLATE_NAME1(OwnedVector)
