// Map<K, V>: an unordered hash map from key to Ref-derived pointer that owns
// one reference per entry.
//
//     Map<std::string, SpriteFrame*> frames;
//     frames.insert("hero.png", frame);   // frame retained
//     SpriteFrame* f = frames.at("hero.png");  // null when absent
//     frames.erase("hero.png");           // frame released
//
// Lookups never change counts. Writing through an iterator bypasses the
// counts: use insert() instead.
#pragma once

#include <cassert>
#include <cstddef>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "tern/base/Ref.h"

namespace tern {

template <class K, class V> class Map {
    static_assert(std::is_pointer_v<V> && std::is_convertible_v<V, const Ref*>,
                  "Map holds pointers to Ref-derived objects");

public:
    using key_type = K;
    using mapped_type = V;
    using iterator = typename std::unordered_map<K, V>::iterator;
    using const_iterator = typename std::unordered_map<K, V>::const_iterator;

    Map() = default;
    // An empty map with buckets for capacity entries.
    explicit Map(std::size_t capacity) { _data.reserve(capacity); }
    // Copies the entries, then retains each value.
    Map(const Map& other) : _data(other._data) { retainAll(); }
    // Takes over the other map's references; the other is left empty.
    Map(Map&& other) noexcept : _data(std::move(other._data)) { other._data.clear(); }
    // Releases every value.
    ~Map() { clear(); }

    // Copies the other map's entries and retains them before releasing the
    // old values (a value held by both survives).
    Map& operator=(const Map& other)
    {
        if (this != &other) {
            Map copy(other);
            _data.swap(copy._data);
        }
        return *this;
    }
    // Takes over the other map's references, releasing the old values.
    Map& operator=(Map&& other) noexcept
    {
        if (this != &other) {
            Map taken(std::move(other));
            _data.swap(taken._data);
        }
        return *this;
    }

    // --- reading: counts never change ---

    // Number of entries.
    std::size_t size() const { return _data.size(); }
    // Whether there is no entry.
    bool empty() const { return _data.empty(); }
    // The value stored under key, or null when absent.
    V at(const K& key) const
    {
        auto it = _data.find(key);
        return it == _data.end() ? nullptr : it->second;
    }
    // Iterator to the entry of key, or end().
    iterator find(const K& key) { return _data.find(key); }
    // Iterator to the entry of key, or end().
    const_iterator find(const K& key) const { return _data.find(key); }
    // Whether key has an entry.
    bool contains(const K& key) const { return _data.find(key) != _data.end(); }
    // All keys, in map order.
    std::vector<K> keys() const
    {
        std::vector<K> result;
        result.reserve(_data.size());
        for (const auto& entry : _data)
            result.push_back(entry.first);
        return result;
    }
    // The keys whose value is object, in map order.
    std::vector<K> keys(V object) const
    {
        std::vector<K> result;
        for (const auto& entry : _data)
            if (entry.second == object) result.push_back(entry.first);
        return result;
    }
    // Number of buckets of the hash table.
    std::size_t bucketCount() const { return _data.bucket_count(); }

    iterator begin() { return _data.begin(); }
    iterator end() { return _data.end(); }
    const_iterator begin() const { return _data.begin(); }
    const_iterator end() const { return _data.end(); }
    const_iterator cbegin() const { return _data.cbegin(); }
    const_iterator cend() const { return _data.cend(); }

    // --- writing ---

    // Makes buckets for capacity entries without changing counts.
    void reserve(std::size_t capacity) { _data.reserve(capacity); }

    // Retains object, then erases any entry under key (releasing its
    // value), then stores the new entry. Re-inserting the same object under
    // the same key never deletes it.
    void insert(const K& key, V object)
    {
        assert(object != nullptr);
        object->retain();
        erase(key);
        _data.emplace(key, object);
    }
    // Releases the value of key and removes the entry; returns 1, or 0 when
    // the key is absent.
    std::size_t erase(const K& key)
    {
        auto it = _data.find(key);
        if (it == _data.end()) return 0;
        it->second->release();
        _data.erase(it);
        return 1;
    }
    // Releases the value at position and removes the entry; returns the
    // iterator to the entry that followed it.
    iterator erase(const_iterator position)
    {
        assert(position != _data.cend());
        V old = position->second;
        iterator next = _data.erase(position);
        old->release();
        return next;
    }
    // Erases each listed key that is present.
    void erase(const std::vector<K>& keys)
    {
        for (const K& key : keys)
            erase(key);
    }
    // Releases every value, then empties the map.
    void clear()
    {
        for (auto& entry : _data)
            entry.second->release();
        _data.clear();
    }

private:
    void retainAll()
    {
        for (auto& entry : _data)
            entry.second->retain();
    }

    std::unordered_map<K, V> _data;
};

} // namespace tern
