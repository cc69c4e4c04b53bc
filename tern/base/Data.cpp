#include "tern/base/Data.h"

#include <cstdlib>
#include <cstring>

namespace tern {

const Data Data::Null;

Data::Data() : _bytes(nullptr), _size(0) {}

Data::Data(const Data& other) : Data() { copy(other._bytes, other._size); }

Data::Data(Data&& other) noexcept : Data() { move(other); }

Data::~Data() { clear(); }

Data& Data::operator=(const Data& other)
{
    if (this != &other) {
        if (other.isNull()) clear();
        else copy(other._bytes, other._size);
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
