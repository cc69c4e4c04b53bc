// ResizableBuffer: how the file reader sizes and fills a caller's storage.
//
//     std::string text;
//     ResizableBufferAdapter<std::string> adapter(&text);
//     FileUtils::getInstance()->getContents("config.txt", &adapter);
//
// The reader asks for the file's size with resize() and then fills buffer().
// Adapters exist for std::string and Data; neither owns the object it wraps.
#pragma once

#include <cstdlib>
#include <string>

#include "tern/base/Data.h"

namespace tern {

class ResizableBuffer {
public:
    virtual ~ResizableBuffer() = default;
    // Makes the storage exactly size bytes long; false when it could not grow.
    virtual bool resize(size_t size) = 0;
    // The first byte of the storage, or null when there is none.
    virtual void* buffer() const = 0;
};

template <typename T> class ResizableBufferAdapter;

// A std::string as reader storage: new bytes are zero.
template <> class ResizableBufferAdapter<std::string> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(std::string* string) : _string(string) {}

    bool resize(size_t size) override
    {
        try {
            _string->resize(size);
        } catch (...) {
            return false;
        }
        return true;
    }

    void* buffer() const override { return _string->empty() ? nullptr : &_string->front(); }

private:
    std::string* _string;
};

// A Data as reader storage: the bytes are reallocated in place and handed
// back without copying; a failed reallocation leaves the Data as it was.
template <> class ResizableBufferAdapter<Data> : public ResizableBuffer {
public:
    explicit ResizableBufferAdapter(Data* data) : _data(data) {}

    bool resize(size_t size) override
    {
        if (static_cast<ssize_t>(size) == _data->getSize()) return true;
        if (size == 0) {
            _data->clear();
            return true;
        }
        void* grown = std::realloc(_data->getBytes(), size);
        if (!grown) return false;
        _data->takeBuffer(nullptr); // the old block now lives on in grown
        _data->fastSet(static_cast<unsigned char*>(grown), static_cast<ssize_t>(size));
        return true;
    }

    void* buffer() const override { return _data->getBytes(); }

private:
    Data* _data;
};

} // namespace tern
