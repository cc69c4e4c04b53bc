// log: the engine's one diagnostic output.
//
//     tern::log("texture %s: %d x %d", name, w, h);
//
// Formats printf-style, writes the message as one line to standard output and
// offers it to the debug console when one exists. Safe from any thread; never
// creates the Director or the console.
#pragma once

#include <cstdarg>

namespace tern {

// Formats and writes one line (a newline is appended).
void log(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The va_list form of log.
void logv(const char* format, va_list args);

// Where finished lines go besides standard output. The Director installs its
// console here while it exists; null (the default) means standard output only.
using LogSink = void (*)(const char* line);
void setLogSink(LogSink sink);

} // namespace tern
