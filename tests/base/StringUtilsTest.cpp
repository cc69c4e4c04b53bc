#include <gtest/gtest.h>

#include <string>

#include "tern/base/StringUtils.h"

namespace su = tern::StringUtils;

// The formatter's first buffer holds 512 characters; longer results are
// formatted a second time, and errors give up with an empty string.
TEST(StringUtils, Format)
{
    EXPECT_EQ(su::format("%d x %s", 3, "four"), "3 x four");
    EXPECT_EQ(su::format("%s", ""), "");
    for (size_t length : {size_t{511}, size_t{512}, size_t{513}, size_t{600}, size_t{5000}}) {
        std::string text(length, 'q');
        text.back() = 'z';
        EXPECT_EQ(su::format("%s", text.c_str()), text) << length;
    }
    // glibc cannot encode U+00E9 in the C locale: vsnprintf reports an error
    // however large the buffer is.
    EXPECT_EQ(su::format("%ls", L"\u00e9"), "");
}

TEST(StringUtils, UTF8ToUTF32)
{
    const std::pair<std::string, std::u32string> legal[] = {
        {"abc", U"abc"},
        {"h\xC3\xA9", U"h\u00E9"},
        {"\xE2\x82\xAC", U"\u20AC"},
        {"\xF0\x9F\x98\x80!", U"\U0001F600!"},
        {std::string("a\0b", 3), std::u32string(U"a\0b", 3)},
        {"\xF4\x8F\xBF\xBF", U"\U0010FFFF"},
    };
    for (const auto& [utf8, expected] : legal) {
        std::u32string out = U"old";
        EXPECT_TRUE(su::UTF8ToUTF32(utf8, out)) << utf8;
        EXPECT_EQ(out, expected) << utf8;
    }

    const char* illegal[] = {
        "\xED\xA0\x80",         // an encoded surrogate
        "ok\xE2\x82",           // ends inside a sequence
        "\xC0\x80",             // overlong NUL
        "\x80",                 // a lone continuation byte
        "\xF4\x90\x80\x80",     // above U+10FFFF
        "\xF8\x88\x80\x80\x80", // five-byte form
        "a\xC3(",               // bad continuation
    };
    for (const char* utf8 : illegal) {
        std::u32string out = U"keep";
        EXPECT_FALSE(su::UTF8ToUTF32(utf8, out)) << utf8;
        EXPECT_EQ(out, U"keep") << utf8;
    }

    std::u32string out = U"x";
    EXPECT_TRUE(su::UTF8ToUTF32("", out));
    EXPECT_TRUE(out.empty());
}

TEST(StringUtils, CharacterClasses)
{
    struct Case {
        char32_t ch;
        bool space, cjk, nonBreaking;
    };
    const Case cases[] = {
        {0x41, false, false, false},   {0x20, true, false, false},     {0x09, true, false, false},
        {0x0D, true, false, false},    {0x0E, false, false, false},    {0xA0, true, false, true},
        {0x2007, true, false, true},   {0x200B, false, false, false},  {0x202F, true, false, true},
        {0x2060, false, false, true},  {0x3000, true, true, false},    {0x2E80, false, true, false},
        {0x2FE0, false, false, false}, {0x2FF0, false, true, false},   {0x3042, false, true, false},
        {0x4E2D, false, true, false},  {0x9FC0, false, false, false},  {0xAC00, false, true, false},
        {0x1F004, false, true, false}, {0x1F683, false, false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(su::isUnicodeSpace(c.ch), c.space) << std::hex << static_cast<uint32_t>(c.ch);
        EXPECT_EQ(su::isCJKUnicode(c.ch), c.cjk) << std::hex << static_cast<uint32_t>(c.ch);
        EXPECT_EQ(su::isUnicodeNonBreaking(c.ch), c.nonBreaking) << std::hex << static_cast<uint32_t>(c.ch);
    }
}

TEST(StringUtils, StringUTF8Editing)
{
    su::StringUTF8 text("h\xC3\xA9llo"); // second character takes two bytes
    ASSERT_EQ(text.length(), 5u);
    EXPECT_EQ(text.getString()[1], "\xC3\xA9");

    EXPECT_FALSE(text.deleteChar(5));
    EXPECT_TRUE(text.deleteChar(1));
    EXPECT_EQ(text.getAsCharSequence(), "hllo");

    EXPECT_TRUE(text.insert(1, "\xE2\x82\xAC\xF0\x9F\x98\x80"));
    EXPECT_EQ(text.length(), 6u);
    EXPECT_EQ(text.getAsCharSequence(), "h\xE2\x82\xAC\xF0\x9F\x98\x80llo");
    EXPECT_EQ(text.getAsCharSequence(1, 2), "\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(text.getAsCharSequence(5, 10), "o");

    EXPECT_TRUE(text.insert(6, "!")); // at the end: appends
    EXPECT_EQ(text.getAsCharSequence(), "h\xE2\x82\xAC\xF0\x9F\x98\x80llo!");
    EXPECT_FALSE(text.insert(8, "?"));
    EXPECT_TRUE(text.insert(0, "\xC3")); // illegal text inserts nothing
    EXPECT_EQ(text.length(), 7u);
}

// Illegal UTF-8 leaves the string empty; only the text before a zero byte counts.
TEST(StringUtils, StringUTF8RejectsIllegalText)
{
    const std::pair<std::string, size_t> cases[] = {
        {"abc\xC3", 0},      // ends with a lone lead byte
        {"\xED\xA0\x80", 0}, // encoded surrogate
        {"", 0},
        {std::string("ab\0\xFF", 4), 2},
        {std::string("\0abc", 4), 0},
    };
    for (const auto& [input, length] : cases) {
        su::StringUTF8 text("previous");
        text.replace(input);
        EXPECT_EQ(text.length(), length) << input;
    }
}
