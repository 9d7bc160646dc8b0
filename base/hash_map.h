#pragma once

// HashMap<K, V>: a map from K to V that iterates in insertion order. Entries
// are Bucket<V, K> records living in the nodes of List chains; a bucket's
// address stays valid until the entry is removed. The table size is fixed
// until the owner calls Rehash (inserting never resizes by itself).
//
// Keys hash with HashKey(): String by its content (String::Hash), integers
// and pointers by their value. Keys compare with ==; keys that should match
// regardless of case are normalised by the caller.

#include "base/list.h"
#include "base/string.h"
#include "base/vector.h"

template <typename V, typename K> struct Bucket {
    K key;
    List<Bucket>* chain;
    Bucket* newer;
    Bucket* older;
    V value;
};

inline uint32_t HashKey(const String& key) { return key.Hash(); }
template <typename K>
inline typename std::enable_if<std::is_integral<K>::value || std::is_enum<K>::value, uint32_t>::type
HashKey(K key) {
    return (uint32_t)key;
}
template <typename P> inline uint32_t HashKey(P* key) { return (uint32_t)(uintptr_t)key; }

template <typename K, typename V> class HashMap {
  public:
    typedef Bucket<V, K> Entry;
    typedef List<Entry> Chain;
    typedef int (*CompareFn)(const Entry* a, const Entry* b);

    // A table of floor((expected + 1) * 1.25) chains.
    explicit HashMap(int expected = 16) { chains_.SetCount(TableSizeFor(expected)); }
    HashMap(const HashMap& other) {
        chains_.SetCount(other.chains_.Count());
        CopyFrom(other);
    }
    HashMap& operator=(const HashMap& other) {
        if (this != &other) {
            Clear();
            CopyFrom(other);
        }
        return *this;
    }
    ~HashMap() { Clear(); }

    // True when the key was new; an existing entry keeps its place in the
    // iteration order and gets the value.
    bool Set(const K& key, const V& value) {
        if (chains_.Count() == 0) Rehash(16); // no chain can hold it otherwise
        Chain& chain = chains_[ChainIndex(key)];
        for (Entry* e = chain.First(); e; e = chain.Next(e)) {
            if (e->key == key) {
                e->value = value;
                return false;
            }
        }
        Entry& e = chain.AddNew();
        e.key = key;
        e.chain = &chain;
        LinkNewest(&e);
        count_++;
        e.value = value;
        return true;
    }

    Entry* Find(const K& key) const {
        int index = ChainIndex(key);
        if (index < 0) return nullptr;
        Chain& chain = const_cast<Chain&>(chains_[index]);
        for (Entry* e = chain.First(); e; e = chain.Next(e)) {
            if (e->key == key) return e;
        }
        return nullptr;
    }
    V* Get(const K& key) const {
        Entry* e = Find(key);
        return e ? &e->value : nullptr;
    }
    bool Contains(const K& key) const { return Find(key) != nullptr; }

    void Remove(Entry* e) {
        if (!e) return;
        Unlink(e);
        count_--;
        e->chain->Remove(e);
    }
    bool Remove(const K& key) {
        Entry* e = Find(key);
        Remove(e);
        return e != nullptr;
    }
    bool RemoveNewest() {
        Entry* e = newest_;
        Remove(e);
        return e != nullptr;
    }
    bool RemoveOldest() {
        Entry* e = oldest_;
        Remove(e);
        return e != nullptr;
    }
    void Clear() {
        while (oldest_) RemoveOldest();
    }

    // Iteration from the oldest entry to the newest.
    Entry* First() const { return oldest_; }
    Entry* Next(const Entry* e) const { return e ? e->newer : nullptr; }
    Entry* Newest() const { return newest_; }
    Entry* Oldest() const { return oldest_; }
    int Count() const { return count_; }
    int TableSize() const { return chains_.Count(); }

    // Reorders the iteration order.
    void Sort(CompareFn compare) {
        if (count_ < 2) return;
        Vector<Entry*> order;
        order.SetCount(count_);
        int i = 0;
        for (Entry* e = oldest_; e; e = e->newer) order[i++] = e;
        QuickSort(order.Data(), count_,
                  [compare](Entry* const* a, Entry* const* b) { return compare(*a, *b); });
        newest_ = oldest_ = nullptr;
        for (i = 0; i < count_; i++) LinkNewest(order[i]);
    }

    // n <= 0: automatic (nothing while count < 4 * size and (size < 400 or
    // size < 16 * count); else max(16, 1.6 * count)). The entries' nodes move
    // to the new chains; the iteration order is unchanged.
    void Rehash(int n) {
        int size = chains_.Count();
        if (n <= 0) {
            if (count_ < 4 * size && (size < 400 || size < 16 * count_)) return;
            n = (int)(count_ * 1.6);
            if (n < 16) n = 16;
        }
        if (n == size) return;
        Vector<Chain> fresh;
        fresh.SetCount(TableSizeFor(n));
        Entry* e = oldest_;
        newest_ = oldest_ = nullptr;
        while (e) {
            Entry* next = e->newer;
            typename Chain::Node* node = e->chain->Detach(e);
            Chain& target = fresh[(int)(HashKey(e->key) % (uint32_t)fresh.Count())];
            target.AttachLast(node);
            e->chain = &target;
            LinkNewest(e);
            e = next;
        }
        chains_ = static_cast<Vector<Chain>&&>(fresh);
    }

    static int TableSizeFor(int expected) {
        int64_t n = (int64_t)(((double)expected + 1) * 1.25);
        return n < 0 ? 0 : n > 0x7FFFFFF ? 0x7FFFFFF : (int)n;
    }

  private:
    int ChainIndex(const K& key) const {
        int size = chains_.Count();
        return size ? (int)(HashKey(key) % (uint32_t)size) : -2147483647 - 1;
    }
    void LinkNewest(Entry* e) {
        e->newer = nullptr;
        e->older = newest_;
        if (newest_) newest_->newer = e;
        else oldest_ = e;
        newest_ = e;
    }
    void Unlink(Entry* e) {
        if (e->older) e->older->newer = e->newer;
        else oldest_ = e->newer;
        if (e->newer) e->newer->older = e->older;
        else newest_ = e->older;
    }
    void CopyFrom(const HashMap& other) {
        for (Entry* e = other.First(); e; e = other.Next(e)) Set(e->key, e->value);
    }

    int count_ = 0;
    Vector<Chain> chains_;
    Entry* newest_ = nullptr;
    Entry* oldest_ = nullptr;
};

KH_TEMPLATE_NAME2(Bucket)
KH_TEMPLATE_NAME2(HashMap)
