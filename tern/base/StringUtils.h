// StringUtils: printf-style formatting, UTF-8 to UTF-32 conversion, the
// Unicode character classes used by text layout, and a UTF-8 string kept as
// one entry per character (for text entry).
//
//     std::string s = tern::StringUtils::format("%d x %d", w, h);
//     std::u32string text;
//     if (tern::StringUtils::UTF8ToUTF32(u8string, text)) { ... }
//     tern::StringUtils::StringUTF8 chars("héllo");
//     chars.deleteChar(1);                   // "hllo"
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace tern {
namespace StringUtils {

// The formatted text; empty when the format cannot be applied.
std::string format(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Converts strict UTF-8 to UTF-32. On failure returns false and leaves out
// untouched; an empty input empties out and succeeds.
bool UTF8ToUTF32(const std::string& utf8, std::u32string& out);

// White space in the Unicode sense (line breaks included; U+200B is not).
bool isUnicodeSpace(char32_t ch);
// Characters of the CJK blocks that may break a line anywhere.
bool isCJKUnicode(char32_t ch);
// Spaces that must not break a line.
bool isUnicodeNonBreaking(char32_t ch);

// A UTF-8 text held as one byte string per character. Illegal UTF-8 is
// rejected as a whole: the string then stays empty.
class StringUTF8 {
public:
    using CharUTF8Store = std::vector<std::string>;

    StringUTF8() = default;
    StringUTF8(const std::string& text);

    // Replaces the contents with the characters of text.
    void replace(const std::string& text);
    // The number of characters.
    std::size_t length() const { return _chars.size(); }
    // The whole text as one byte string.
    std::string getAsCharSequence() const;
    // At most count characters from start, joined.
    std::string getAsCharSequence(std::size_t start, std::size_t count) const;
    // Removes the character at index; false when index is not below length().
    bool deleteChar(std::size_t index);
    // Inserts the characters of text before index; false when index is above length().
    bool insert(std::size_t index, const std::string& text);
    // The characters, one UTF-8 string each.
    const CharUTF8Store& getString() const { return _chars; }

private:
    CharUTF8Store _chars;
};

} // namespace StringUtils
} // namespace tern
