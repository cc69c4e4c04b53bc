// Little-endian field reads for the container readers (internal header).
//
//     uint32_t width = tern::readU32LE(header + 8);
#pragma once

#include <cstdint>

namespace tern {

inline uint32_t readU32LE(const unsigned char* p)
{
    return p[0] | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline uint64_t readU64LE(const unsigned char* p) { return readU32LE(p) | (uint64_t(readU32LE(p + 4)) << 32); }

} // namespace tern
