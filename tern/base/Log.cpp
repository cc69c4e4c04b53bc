#include "tern/base/Log.h"

#include <atomic>
#include <cstdio>
#include <memory>
#include <new>

namespace tern {

namespace {
constexpr size_t kInitialBuffer = 16384;
std::atomic<LogSink> g_sink{nullptr};
} // namespace

void setLogSink(LogSink sink) { g_sink.store(sink); }

void logv(const char* format, va_list args)
{
    size_t size = kInitialBuffer;
    std::unique_ptr<char[]> buffer;
    int length = -1;
    for (;;) {
        buffer.reset(new (std::nothrow) char[size]);
        if (!buffer) return; // out of memory: the message is dropped
        va_list copy;
        va_copy(copy, args);
        length = std::vsnprintf(buffer.get(), size - 2, format, copy);
        va_end(copy);
        if (length < 0) {
            // A formatter error: try once more with a larger buffer, then give up
            // rather than growing forever.
            if (size > kInitialBuffer) return;
            size *= 2;
            continue;
        }
        if (static_cast<size_t>(length) > size - 3) {
            size = static_cast<size_t>(length) + 3;
            continue;
        }
        break;
    }
    buffer[length] = '\n';
    buffer[length + 1] = '\0';
    std::fwrite(buffer.get(), 1, static_cast<size_t>(length) + 1, stdout);
    std::fflush(stdout);
    if (LogSink sink = g_sink.load()) sink(buffer.get());
}

void log(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    logv(format, args);
    va_end(args);
}

} // namespace tern
