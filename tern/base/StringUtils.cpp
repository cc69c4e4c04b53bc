/*
 * Formats text, converts and classifies characters, and edits UTF-8 by character. The free
 * functions keep no state between calls. StringUTF8 splits its input in replace into one byte
 * string per character, so deletion and insertion work on whole entries and do not cut a
 * multi-byte sequence; the joining methods rebuild the text from those entries.
 */
#include "tern/base/StringUtils.h"

#include <cstdarg>
#include <cstdio>

#include "tern/base/ConvertUTF.h"

namespace tern {
namespace StringUtils {

namespace {

constexpr size_t kFormatStart = 512;
// A formatter error (an unencodable wide string, say) does not go away with a
// larger buffer: give up after this many enlargements.
constexpr int kFormatRetries = 8;

} // namespace

std::string format(const char* fmt, ...)
{
    std::string text(kFormatStart, '\0');
    va_list args;
    va_start(args, fmt);

    int retries = 0;
    for (;;) {
        // vsnprintf uses up the va_list it is given, so each attempt needs its own copy of args.
        va_list attempt;
        va_copy(attempt, args);
        int written = vsnprintf(text.data(), text.size() + 1, fmt, attempt);
        va_end(attempt);

        if (written >= 0) {
            // The result is the full length needed: 100 shrinks the 512-character buffer, 512 fits
            // exactly, and 600 enlarges it and formats once more.
            if (static_cast<size_t>(written) < text.size()) {
                text.resize(static_cast<size_t>(written));
            } else if (static_cast<size_t>(written) > text.size()) {
                text.resize(static_cast<size_t>(written));
                va_copy(attempt, args);
                vsnprintf(text.data(), text.size() + 1, fmt, attempt);
                va_end(attempt);
            }
            break;
        }
        // Failures enlarge the buffer by half, 512 to 768 to 1152 and so on; the ninth one gives
        // up with an empty string.
        if (++retries > kFormatRetries) {
            text.clear();
            break;
        }
        text.resize(text.size() + text.size() / 2);
    }
    va_end(args);
    return text;
}

bool UTF8ToUTF32(const std::string& utf8, std::u32string& out)
{
    if (utf8.empty()) {
        out.clear();
        return true;
    }
    // A code point takes at least one byte, so the byte count is room enough; the resize after
    // conversion trims the rest.
    std::u32string work(utf8.size(), U'\0');
    auto* source = reinterpret_cast<const unsigned char*>(utf8.data());
    char32_t* target = work.data();
    ConversionResult result =
        convertUTF8toUTF32(source, source + utf8.size(), target, target + work.size(), ConversionFlags::Strict);
    if (result != ConversionResult::Ok) return false;
    work.resize(static_cast<size_t>(target - work.data()));
    out = std::move(work);
    return true;
}

// Overlaps isUnicodeNonBreaking at U+00A0, U+2007 and U+202F, so a true result alone does not
// permit a line break.
bool isUnicodeSpace(char32_t ch)
{
    return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
        (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F || ch == 0x205F || ch == 0x3000;
}

bool isCJKUnicode(char32_t ch)
{
    return (ch >= 0x2E80 && ch <= 0x2FDF) || (ch >= 0x2FF0 && ch <= 0x9FBF) || (ch >= 0xAC00 && ch <= 0xD7AF) ||
        (ch >= 0xF900 && ch <= 0xFAFF) || (ch >= 0xFE30 && ch <= 0xFE4F) || (ch >= 0x1F004 && ch <= 0x1F682);
}

bool isUnicodeNonBreaking(char32_t ch) { return ch == 0xA0 || ch == 0x2007 || ch == 0x202F || ch == 0x2060; }

StringUTF8::StringUTF8(const std::string& text) { replace(text); }

void StringUTF8::replace(const std::string& text)
{
    _chars.clear();
    // Only the text up to its first zero byte counts, and only when all of it is legal.
    const char* bytes = text.c_str();
    // The walk below trusts each lead byte for its length, so legality must be settled first.
    // "héllo" is six bytes and splits in steps of 1, 2, 1, 1, 1.
    if (isLegalUTF8String(bytes) == 0) return;
    for (size_t i = 0; bytes[i] != '\0';) {
        size_t n = static_cast<size_t>(getNumBytesForUTF8(static_cast<unsigned char>(bytes[i])));
        _chars.emplace_back(bytes + i, n);
        i += n;
    }
}

std::string StringUTF8::getAsCharSequence() const { return getAsCharSequence(0, _chars.size()); }

std::string StringUTF8::getAsCharSequence(size_t start, size_t count) const
{
    std::string joined;
    // Comparing i - start with count, not i with start + count, keeps a very large count from
    // overflowing. A start past the end gives an empty string.
    for (size_t i = start; i < _chars.size() && i - start < count; ++i)
        joined += _chars[i];
    return joined;
}

bool StringUTF8::deleteChar(size_t index)
{
    if (index >= _chars.size()) return false;
    _chars.erase(_chars.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

bool StringUTF8::insert(size_t index, const std::string& text)
{
    if (index > _chars.size()) return false;
    // Illegal or empty text yields no entries, so nothing is inserted and the result is still
    // true.
    StringUTF8 added(text);
    _chars.insert(_chars.begin() + static_cast<std::ptrdiff_t>(index), added._chars.begin(), added._chars.end());
    return true;
}

} // namespace StringUtils
} // namespace tern
