/*
 * Manages one malloc'ed buffer and its size. Constructors start from null and zero because copy
 * and move free what the Data held before. Copying and moving, by constructor or assignment, go
 * through those two, and the destructor ends in clear.
 */
#include "tern/base/Data.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "tern/base/Log.h"

namespace tern {

const Data Data::Null;

Data::Data() : _bytes(nullptr), _size(0) {}

Data::Data(const Data& other) : Data() { copy(other._bytes, other._size); }

Data::Data(Data&& other) noexcept : Data() { move(other); }

Data::~Data() { clear(); }

Data& Data::operator=(const Data& other)
{
    if (this != &other) {
        // copy ignores a size of 0, so without clear the old bytes would survive assignment from
        // an empty Data.
        if (other.isNull())
            clear();
        else
            copy(other._bytes, other._size);
    }
    return *this;
}

Data& Data::operator=(Data&& other) noexcept
{
    if (this != &other) move(other);
    return *this;
}

ssize_t Data::copy(const unsigned char* bytes, ssize_t size)
{
    if (size <= 0 || !bytes) return 0;
    // A source inside our own buffer must end inside it too.
    const auto from = reinterpret_cast<uintptr_t>(bytes);
    const auto begin = reinterpret_cast<uintptr_t>(_bytes);
    const auto end = begin + static_cast<uintptr_t>(_size);
    // Comparing size with end - from avoids a sum that could wrap. In a 10-byte buffer a source at
    // offset 6 has 4 bytes left, so a size of 5 is refused.
    if (_bytes && from >= begin && from<end&& static_cast<uintptr_t>(size)> end - from) {
        log("Data::copy: %zd bytes from inside the buffer run past its end; refused", size);
        return 0;
    }
    // Allocate and copy before freeing: bytes may lie inside our own buffer.
    auto* fresh = static_cast<unsigned char*>(malloc(static_cast<size_t>(size)));
    if (!fresh) return 0; // out of memory: keep the old contents
    memcpy(fresh, bytes, static_cast<size_t>(size));
    free(_bytes);
    _bytes = fresh;
    _size = size;
    return size;
}

void Data::fastSet(unsigned char* bytes, ssize_t size)
{
    _bytes = bytes;
    _size = size;
}

void Data::move(Data& other)
{
    if (&other == this) return;
    // When both hold the same pointer, freeing it here would leave this Data with a dead buffer.
    if (_bytes != other._bytes) free(_bytes);
    _bytes = other._bytes;
    _size = other._size;
    other._bytes = nullptr;
    other._size = 0;
}

unsigned char* Data::takeBuffer(ssize_t* size)
{
    unsigned char* bytes = _bytes;
    if (size) *size = _size;
    _bytes = nullptr;
    _size = 0;
    return bytes;
}

void Data::clear()
{
    free(_bytes);
    _bytes = nullptr;
    _size = 0;
}

} // namespace tern
