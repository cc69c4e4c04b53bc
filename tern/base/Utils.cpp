/*
 * Converts text to numbers and language codes, rounds sizes up to powers of two and reads the
 * clock. The functions are independent and keep no state of their own. Those taking text accept
 * null and return a neutral result. Value reads its strings as floating point through atof here,
 * and Touch stamps come from getTimeInMilliseconds.
 */
#include "tern/base/Utils.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/time.h>

namespace tern {

// For 300, 299 smears to 511 and steps up to 512; subtracting first keeps 256 at 256. Zero wraps
// to all ones and back to 0. Above 2^30 the result no longer fits a positive int.
int tnNextPOT(int x)
{
    // Smear the highest set bit of x - 1 to the right, then step up.
    uint32_t v = static_cast<uint32_t>(x) - 1u;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return static_cast<int>(v + 1u);
}

namespace utils {

namespace {
constexpr size_t kMaxNumberText = 255;
// A dot at the last searched index, 247, puts the cut at 247 + 1 + 7 = 255, still inside the
// 256-byte buffer.
constexpr size_t kDotSearchLimit = 248;
constexpr size_t kFractionDigits = 7;
} // namespace

double atof(const char* text)
{
    if (!text) return 0.0;

    char buffer[kMaxNumberText + 1];
    size_t length = strnlen(text, kMaxNumberText);
    memcpy(buffer, text, length);
    buffer[length] = '\0';

    const char* dot = static_cast<const char*>(memchr(buffer, '.', std::min(length, kDotSearchLimit)));
    if (dot) {
        size_t cut = static_cast<size_t>(dot - buffer) + 1 + kFractionDigits;
        if (cut < length) {
            // Skip the digits beyond the cut, but keep an exponent that follows
            // them: "1.23456789e-05" reads as 1.2345678e-05, not 1.2345678.
            size_t rest = cut;
            while (rest < length && isdigit(static_cast<unsigned char>(buffer[rest])))
                ++rest;
            size_t exponentEnd = rest;
            if (rest < length && (buffer[rest] == 'e' || buffer[rest] == 'E')) {
                size_t p = rest + 1;
                if (p < length && (buffer[p] == '+' || buffer[p] == '-')) ++p;
                size_t digits = p;
                while (p < length && isdigit(static_cast<unsigned char>(buffer[p])))
                    ++p;
                // An 'e' with no digit after it is not an exponent and is dropped with the surplus
                // digits.
                if (p > digits) exponentEnd = p;
            }
            // The ranges can overlap, so memmove is required. Without an exponent it moves nothing
            // and the text simply ends at the cut.
            memmove(buffer + cut, buffer + rest, exponentEnd - rest);
            buffer[cut + (exponentEnd - rest)] = '\0';
        }
    }
    return std::strtod(buffer, nullptr);
}

int64_t getTimeInMilliseconds()
{
    struct timeval tv;
    gettimeofday(&tv, nullptr);
    // Widening before the multiplication keeps the product from overflowing a 32-bit time_t.
    return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

LanguageType getLanguageTypeByISO2(const char* code)
{
    static const struct {
        const char* code;
        LanguageType type;
    } kCodes[] = {
        {"zh", LanguageType::CHINESE},    {"ja", LanguageType::JAPANESE}, {"fr", LanguageType::FRENCH},
        {"it", LanguageType::ITALIAN},    {"de", LanguageType::GERMAN},   {"es", LanguageType::SPANISH},
        {"nl", LanguageType::DUTCH},      {"ru", LanguageType::RUSSIAN},  {"hu", LanguageType::HUNGARIAN},
        {"pt", LanguageType::PORTUGUESE}, {"ko", LanguageType::KOREAN},   {"ar", LanguageType::ARABIC},
        {"nb", LanguageType::NORWEGIAN},  {"pl", LanguageType::POLISH},   {"tr", LanguageType::TURKISH},
        {"uk", LanguageType::UKRAINIAN},  {"ro", LanguageType::ROMANIAN}, {"bg", LanguageType::BULGARIAN},
        {"be", LanguageType::BELARUSIAN},
    };
    if (!code) return LanguageType::ENGLISH;
    for (const auto& entry : kCodes) {
        // Just two characters count and case matters: "zh-Hans" matches "zh", "ZH" falls through
        // to ENGLISH.
        if (strncmp(code, entry.code, 2) == 0) return entry.type;
    }
    return LanguageType::ENGLISH;
}

std::vector<int32_t> parseIntegerList(const char* text)
{
    std::vector<int32_t> result;
    if (!text) return result;
    const char* p = text;
    for (;;) {
        char* end = nullptr;
        errno = 0;
        long long value = std::strtoll(p, &end, 10);
        // No digits were consumed, at the end or at other text, so "1,2" yields only {1}.
        if (end == p) break;
        if (errno == ERANGE) errno = 0; // clamped by strtoll; keep the clamped value
        result.push_back(static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))));
        p = end;
    }
    return result;
}

} // namespace utils
} // namespace tern
