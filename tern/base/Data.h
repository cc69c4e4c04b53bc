// Data: an owned byte buffer from the C allocator (malloc/free), so buffers
// can pass to and from C libraries.
//
//     tern::Data data;
//     data.copy(bytes, size);                 // owns a copy
//     ssize_t n; unsigned char* raw = data.takeBuffer(&n); // caller frees raw
//     free(raw);
#pragma once

#include <sys/types.h>

namespace tern {

class Data {
public:
    // An empty Data that lives for the whole process.
    static const Data Null;

    Data();
    Data(const Data& other);
    Data(Data&& other) noexcept;
    ~Data();

    Data& operator=(const Data& other);
    Data& operator=(Data&& other) noexcept;

    // The bytes (null when empty) and their count.
    unsigned char* getBytes() const { return _bytes; }
    ssize_t getSize() const { return _size; }

    // Replaces the contents with a copy of size bytes; returns the new size.
    // A size <= 0 changes nothing and returns 0. bytes may point into this Data.
    ssize_t copy(const unsigned char* bytes, ssize_t size);
    // Takes ownership of a malloc'ed buffer without copying; the Data must be empty.
    void fastSet(unsigned char* bytes, ssize_t size);
    // Takes other's buffer; other becomes empty.
    void move(Data& other);
    // Hands the buffer to the caller (who frees it) and empties the Data;
    // the size goes to *size when size is not null.
    unsigned char* takeBuffer(ssize_t* size = nullptr);
    // Frees the bytes.
    void clear();
    // True when there are no bytes.
    bool isNull() const { return _bytes == nullptr || _size == 0; }

private:
    unsigned char* _bytes;
    ssize_t _size;
};

} // namespace tern
