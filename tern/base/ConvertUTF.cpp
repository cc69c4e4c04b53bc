/*
 * Checks UTF-8 and decodes it to UTF-32, one sequence at a time. The lead byte alone gives the
 * sequence length through kTrailingBytesForUTF8; that length is held against the remaining input,
 * then isLegalUTF8Sequence judges the bytes, and only then is the sequence counted or decoded.
 * isLegalUTF8String and convertUTF8toUTF32 share this order, which keeps their reads inside the
 * input.
 */
#include "tern/base/ConvertUTF.h"

#include <cstring>

namespace tern {

namespace {

// What the byte accumulation below adds on top of the value, by trailing
// byte count: the lead byte's marker bits and each trailing byte's 0x80.
constexpr char32_t kOffsetsFromUTF8[6] = {0x00000000, 0x00003080, 0x000E2080, 0x03C82080, 0xFA082080, 0x82082080};

constexpr char32_t kSurrogateHighStart = 0xD800;
constexpr char32_t kSurrogateLowEnd = 0xDFFF;

} // namespace

// length must already match the lead byte, as it does for both callers here; the two are not
// compared.
bool isLegalUTF8Sequence(const unsigned char* source, int length)
{
    if (length < 1 || length > 4) return false;
    // Trailing bytes are 10xxxxxx.
    for (int i = 1; i < length; ++i)
        if (source[i] < 0x80 || source[i] > 0xBF) return false;
    const unsigned char lead = source[0];
    if (length >= 2) {
        // The second byte rules out overlong forms, surrogates and values
        // beyond U+10FFFF.
        const unsigned char second = source[1];
        // The loop above holds second to 0x80-0xBF, so each case needs just one bound. E0 9F BF
        // would give U+07FF, which fits two bytes; F4 90 80 80 would give U+110000.
        switch (lead) {
        case 0xE0:
            if (second < 0xA0) return false;
            break;
        case 0xED:
            if (second > 0x9F) return false;
            break;
        case 0xF0:
            if (second < 0x90) return false;
            break;
        case 0xF4:
            if (second > 0x8F) return false;
            break;
        default:
            break;
        }
    }
    // Bare trailing bytes, overlong two-byte leads and leads beyond U+10FFFF.
    if (lead >= 0x80 && lead < 0xC2) return false;
    if (lead > 0xF4) return false;
    return true;
}

std::size_t isLegalUTF8String(const char* text)
{
    if (!text) return 0;
    const auto* cursor = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = cursor + std::strlen(text);
    std::size_t count = 0;
    while (cursor < end) {
        const int length = getNumBytesForUTF8(*cursor);
        // The remaining length is tested first, so a sequence cut short by the NUL is not read
        // past it.
        if (end - cursor < length || !isLegalUTF8Sequence(cursor, length)) return 0;
        cursor += length;
        ++count;
    }
    return count;
}

ConversionResult convertUTF8toUTF32(const unsigned char*& source, const unsigned char* sourceEnd, char32_t*& target,
                                    char32_t* targetEnd, ConversionFlags flags)
{
    ConversionResult result = ConversionResult::Ok;
    const unsigned char* src = source;
    char32_t* dst = target;
    while (src < sourceEnd) {
        const int extra = kTrailingBytesForUTF8[*src];
        // extra leaves out the lead byte, hence >=: with 2 bytes left, an extra of 2 needs 3 and
        // stops here.
        if (extra >= sourceEnd - src) {
            result = ConversionResult::SourceExhausted;
            break;
        }
        if (!isLegalUTF8Sequence(src, extra + 1)) {
            result = ConversionResult::SourceIllegal;
            break;
        }
        const unsigned char* lead = src;
        char32_t ch = 0;
        // Marker bits are summed in and taken off together afterwards: E2 82 AC adds up to
        // 0xE412C, and less 0xE2080 that is 0x20AC.
        for (int i = 0; i <= extra; ++i) {
            ch += *src++;
            if (i < extra) ch <<= 6;
        }
        ch -= kOffsetsFromUTF8[extra];

        if (dst >= targetEnd) {
            // src has already passed this sequence; stepping back lets a later call with more room
            // decode it again.
            src = lead;
            result = ConversionResult::TargetExhausted;
            break;
        }
        if (ch <= kMaxLegalUTF32) {
            if (ch >= kSurrogateHighStart && ch <= kSurrogateLowEnd) {
                if (flags == ConversionFlags::Strict) {
                    src = lead;
                    result = ConversionResult::SourceIllegal;
                    break;
                }
                *dst++ = kReplacementChar;
            } else {
                *dst++ = ch;
            }
        } else {
            // Not reachable after the legality check; kept as a safe answer.
            result = ConversionResult::SourceIllegal;
            *dst++ = kReplacementChar;
        }
    }
    source = src;
    target = dst;
    return result;
}

} // namespace tern
