// UTF-8 tables, legality checks and the UTF-8 to UTF-32 decoder.
//
// Everything works on bytes. The string utilities build their UTF-8/16/32
// conversions on top of convertUTF8toUTF32:
//
//     const unsigned char* src = bytes;  char32_t* dst = out;
//     auto result = convertUTF8toUTF32(src, bytes + n, dst, out + cap, ConversionFlags::Strict);
//     // result == ConversionResult::Ok: dst - out code points were written
//
// Overlong forms, encoded surrogates and values beyond U+10FFFF are illegal.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tern {

// The decoder's result codes.
enum class ConversionResult : int {
    Ok = 0,              // the whole input was converted
    SourceExhausted = 1, // the input ends inside a sequence
    TargetExhausted = 2, // no room for the next code point
    SourceIllegal = 3,   // an illegal sequence (or value) was met
};

// Strict conversion rejects surrogate values; lenient writes U+FFFD for them.
enum class ConversionFlags : int {
    Strict = 0,
    Lenient = 1,
};

// The largest legal Unicode value and the replacement character.
inline constexpr char32_t kMaxLegalUTF32 = 0x10FFFF;
inline constexpr char32_t kReplacementChar = 0xFFFD;

// Number of trailing bytes that follow each lead byte: 0 for 0x00-0xBF,
// 1 for 0xC0-0xDF, 2 for 0xE0-0xEF, 3 for 0xF0-0xF7, 4 for 0xF8-0xFB,
// 5 for 0xFC-0xFF.
inline constexpr std::array<std::uint8_t, 256> kTrailingBytesForUTF8 = [] {
    std::array<std::uint8_t, 256> table{};
    for (int b = 0; b < 256; ++b)
        table[b] = b < 0xC0 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : b < 0xF8 ? 3 : b < 0xFC ? 4 : 5;
    return table;
}();

// Length in bytes of the sequence that a lead byte starts (1 + its trailing bytes).
inline int getNumBytesForUTF8(unsigned char leadByte) { return 1 + kTrailingBytesForUTF8[leadByte]; }

// Whether the length bytes at source form one legal UTF-8 sequence; any
// length outside 1 to 4 is illegal.
bool isLegalUTF8Sequence(const unsigned char* source, int length);

// The number of code points of a NUL-terminated text when it is all legal
// UTF-8; 0 when it is not, and 0 for the empty (or null) text.
std::size_t isLegalUTF8String(const char* text);

// Decodes UTF-8 from [source, sourceEnd) into [target, targetEnd) while
// input remains. On return both cursors stand after the last complete code
// point written; on an error the source cursor stands on the lead byte of the
// sequence that could not be converted.
ConversionResult convertUTF8toUTF32(const unsigned char*& source, const unsigned char* sourceEnd, char32_t*& target,
                                    char32_t* targetEnd, ConversionFlags flags);

} // namespace tern
