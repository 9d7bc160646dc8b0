/*
 * Stores each element inside its own heap node and links the nodes in insertion order. Callers
 * hold pointers to elements, not nodes: Next steps back from the element to its node by a fixed
 * offset, while Remove and Detach first search the chain for it. LinkLast and Unlink are the two
 * places that change the links, the ends and the count, so these stay in step.
 */
#pragma once

// List<T>: a doubly linked list of heap nodes, each holding its element by
// value. Elements never move, so a pointer to one stays valid until it is
// removed (the hash map keeps its buckets in list nodes for that reason).

#include "base/container.h"
#include "base/type_name.h"

#include <stddef.h>

template <typename T> class List : public Container<T> {
  public:
    struct Node {
        Node* prev;
        Node* next;
        T value;
    };

    List() = default;
    List(const List& other) : Container<T>() { AppendAll(other); }
    List& operator=(const List& other) {
        if (this != &other) {
            Clear();
            AppendAll(other);
        }
        return *this;
    }
    ~List() override { Clear(); }

    T& AddNew() override {
        // There is no null check because mem::Alloc does not return null. The element is
        // constructed before the node is linked, so the chain holds only finished elements.
        Node* node = (Node*)mem::Alloc(sizeof(Node));
        new (&node->value) T();
        LinkLast(node);
        return node->value;
    }
    T& Add(const T& value) override {
        Node* node = (Node*)mem::Alloc(sizeof(Node));
        new (&node->value) T(value);
        LinkLast(node);
        return node->value;
    }
    // Removes the node holding element (searched from the first node).
    bool Remove(T* element) {
        // The search makes removal linear, but null or an element of another list is simply not
        // found and nothing changes.
        Node* node = NodeOf(element);
        if (!node) return false;
        Unlink(node);
        Destroy(node);
        return true;
    }
    bool RemoveFirst() override { return first_ ? Remove(&first_->value) : false; }
    bool RemoveLast() override { return last_ ? Remove(&last_->value) : false; }
    int Count() const override { return count_; }
    T* First() override { return first_ ? &first_->value : nullptr; }
    T* Last() { return last_ ? &last_->value : nullptr; }
    T* Next(T* current) override {
        // Takes constant time, but does no search: current must be null or an element still in a
        // list. Fetch the next element before removing this one.
        Node* node = FromValue(current);
        return node && node->next ? &node->next->value : nullptr;
    }
    const T* First() const override { return first_ ? &first_->value : nullptr; }
    const T* Next(const T* current) const override {
        const Node* node = FromValue(const_cast<T*>(current));
        return node && node->next ? &node->next->value : nullptr;
    }
    void AppendAll(const Container<T>& other) override {
        // Each Add lengthens the chain being walked, so appending a list to itself would not end.
        // With the copy, 1, 2 becomes 1, 2, 1, 2.
        if (&other == this) {
            List copy(*this);
            AppendAll(copy);
            return;
        }
        for (const T* p = other.First(); p; p = other.Next(p)) Add(*p);
    }
    void Clear() override {
        while (first_) {
            Node* node = first_;
            Unlink(node);
            Destroy(node);
        }
    }

    // Node-level moves for the hash map's rehash: the element stays in place.
    Node* Detach(T* element) {
        // The element is not destroyed and the node belongs to the caller until AttachLast puts it
        // in a list; otherwise it leaks.
        Node* node = NodeOf(element);
        if (node) Unlink(node);
        return node;
    }
    void AttachLast(Node* node) { LinkLast(node); }

  private:
    static Node* FromValue(T* value) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        return value ? (Node*)((char*)value - offsetof(Node, value)) : nullptr;
#pragma GCC diagnostic pop
    }
    Node* NodeOf(T* element) const {
        for (Node* n = first_; n; n = n->next) {
            if (&n->value == element) return n;
        }
        return nullptr;
    }
    void LinkLast(Node* node) {
        node->prev = last_;
        node->next = nullptr;
        if (last_) last_->next = node;
        else first_ = node;
        last_ = node;
        count_++;
    }
    void Unlink(Node* node) {
        if (node->prev) node->prev->next = node->next;
        else first_ = node->next;
        if (node->next) node->next->prev = node->prev;
        else last_ = node->prev;
        count_--;
    }
    static void Destroy(Node* node) {
        // The node came from mem::Alloc and placement new, so the element's destructor is called
        // by hand before the memory is released.
        node->value.~T();
        mem::Free(node);
    }

    int count_ = 0;
    Node* first_ = nullptr;
    Node* last_ = nullptr;
};

KH_TEMPLATE_NAME1(List)
