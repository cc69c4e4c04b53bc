// Vector<T>: a growable array of Ref-derived pointers that owns one reference
// per stored element (an object stored twice is retained twice).
//
//     Vector<Node*> children;
//     children.pushBack(node);        // node retained
//     children.eraseObject(node);     // node released
//     for (Node* child : children) child->visit();
//
// Reading (size, at, iteration, find) never changes counts. Writing through
// an iterator bypasses the counts: use replace() instead.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

#include "tern/base/Ref.h"

namespace tern {

template <class T> class Vector {
    static_assert(std::is_pointer_v<T> && std::is_convertible_v<T, const Ref*>,
                  "Vector holds pointers to Ref-derived objects");

public:
    using value_type = T;
    using iterator = typename std::vector<T>::iterator;
    using const_iterator = typename std::vector<T>::const_iterator;
    using reverse_iterator = typename std::vector<T>::reverse_iterator;
    using const_reverse_iterator = typename std::vector<T>::const_reverse_iterator;

    Vector() = default;
    // An empty vector with room for capacity elements.
    explicit Vector(std::size_t capacity) { _data.reserve(capacity); }
    // Stores and retains each object of the list, in order.
    Vector(std::initializer_list<T> list)
    {
        _data.reserve(list.size());
        for (T object : list)
            pushBack(object);
    }
    // Copies the pointers, then retains each element.
    Vector(const Vector& other) : _data(other._data) { retainAll(); }
    // Takes over the other vector's references; the other is left empty.
    Vector(Vector&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    // Releases every element, first to last.
    ~Vector() { clear(); }

    // Copies the other vector's pointers and retains them before releasing
    // the old elements (an element held by both survives).
    Vector& operator=(const Vector& other)
    {
        if (this != &other) {
            Vector copy(other);
            swapContents(copy);
        }
        return *this;
    }
    // Takes over the other vector's references, releasing the old elements.
    Vector& operator=(Vector&& other) noexcept
    {
        if (this != &other) {
            Vector taken(std::move(other));
            swapContents(taken);
        }
        return *this;
    }

    // --- reading: counts never change ---

    // Number of stored elements.
    std::size_t size() const { return _data.size(); }
    // Whether no element is stored.
    bool empty() const { return _data.empty(); }
    // Number of element slots allocated.
    std::size_t capacity() const { return _data.capacity(); }
    // The element at index (must be in range).
    T at(std::size_t index) const
    {
        assert(index < _data.size());
        return _data[index];
    }
    // The element at index (must be in range).
    T operator[](std::size_t index) const { return at(index); }
    // The first element (the vector must not be empty).
    T front() const { return _data.front(); }
    // The last element (the vector must not be empty).
    T back() const { return _data.back(); }
    // Index of the first occurrence of object, or -1.
    std::ptrdiff_t getIndex(T object) const
    {
        auto it = std::find(_data.begin(), _data.end(), object);
        return it == _data.end() ? -1 : it - _data.begin();
    }
    // Iterator to the first occurrence of object, or end().
    iterator find(T object) { return std::find(_data.begin(), _data.end(), object); }
    // Iterator to the first occurrence of object, or end().
    const_iterator find(T object) const { return std::find(_data.begin(), _data.end(), object); }
    // Whether object is stored at least once.
    bool contains(T object) const { return find(object) != _data.end(); }
    // Whether both vectors hold the same pointers in the same order.
    bool equals(const Vector& other) const { return _data == other._data; }
    // The stored pointers as a plain array (no references are handed out).
    const std::vector<T>& data() const { return _data; }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }
    reverse_iterator rbegin() { return _data.rbegin(); }
    reverse_iterator rend() { return _data.rend(); }
    const_reverse_iterator rbegin() const { return _data.rbegin(); }
    const_reverse_iterator rend() const { return _data.rend(); }

    // --- writing ---

    // Makes room for capacity elements without changing counts.
    void reserve(std::size_t capacity) { _data.reserve(capacity); }
    // Frees unused slots.
    void shrinkToFit() { _data.shrink_to_fit(); }

    // Appends object, then retains it.
    void pushBack(T object)
    {
        assert(object != nullptr);
        _data.push_back(object);
        object->retain();
    }
    // Appends every element of other, retaining each.
    void pushBack(const Vector& other)
    {
        // Copy first: other may be this vector.
        std::vector<T> added(other._data);
        _data.reserve(_data.size() + added.size());
        for (T object : added)
            pushBack(object);
    }
    // Inserts object before index (index may equal size()), then retains it.
    void insert(std::size_t index, T object)
    {
        assert(object != nullptr && index <= _data.size());
        _data.insert(_data.begin() + static_cast<std::ptrdiff_t>(index), object);
        object->retain();
    }
    // Removes the last element and releases it.
    void popBack()
    {
        assert(!_data.empty());
        T last = _data.back();
        _data.pop_back();
        last->release();
    }
    // Releases the element at position, then removes it; returns the
    // iterator to the element that followed it.
    iterator erase(iterator position)
    {
        assert(position >= _data.begin() && position < _data.end());
        (*position)->release();
        return _data.erase(position);
    }
    // Releases the elements in [first, last) in order, then removes them.
    iterator erase(iterator first, iterator last)
    {
        for (auto it = first; it != last; ++it)
            (*it)->release();
        return _data.erase(first, last);
    }
    // Releases the element at index, then removes it and shifts the later
    // elements down by one.
    iterator erase(std::size_t index)
    {
        assert(index < _data.size());
        return erase(_data.begin() + static_cast<std::ptrdiff_t>(index));
    }
    // Removes and releases the first occurrence of object, or every
    // occurrence when removeAll is set; nothing happens when it is absent.
    void eraseObject(T object, bool removeAll = false)
    {
        if (removeAll) {
            for (auto it = _data.begin(); it != _data.end();) {
                if (*it == object)
                    it = erase(it);
                else
                    ++it;
            }
        } else {
            auto it = find(object);
            if (it != _data.end()) erase(it);
        }
    }
    // Stores object at index and retains it, then releases the element that
    // was there (replacing an element by itself leaves its count unchanged).
    void replace(std::size_t index, T object)
    {
        assert(object != nullptr && index < _data.size());
        T old = _data[index];
        _data[index] = object;
        object->retain();
        old->release();
    }
    // Exchanges the elements at two indices (counts unchanged).
    void swap(std::size_t index1, std::size_t index2)
    {
        assert(index1 < _data.size() && index2 < _data.size());
        std::swap(_data[index1], _data[index2]);
    }
    // Exchanges the first occurrences of two stored objects (counts unchanged).
    void swap(T object1, T object2)
    {
        auto it1 = find(object1);
        auto it2 = find(object2);
        assert(it1 != _data.end() && it2 != _data.end());
        if (it1 != _data.end() && it2 != _data.end()) std::iter_swap(it1, it2);
    }
    // Reverses the order of the elements (counts unchanged).
    void reverse() { std::reverse(_data.begin(), _data.end()); }
    // Releases every element, first to last, then empties the array.
    void clear()
    {
        for (T object : _data)
            object->release();
        _data.clear();
    }

private:
    void retainAll()
    {
        for (T object : _data)
            object->retain();
    }
    void swapContents(Vector& other) noexcept { _data.swap(other._data); }

    std::vector<T> _data;
};

} // namespace tern
