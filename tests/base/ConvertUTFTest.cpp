#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tern/base/ConvertUTF.h"

using namespace tern;

namespace {

using Bytes = std::vector<unsigned char>;

struct Decoded {
    ConversionResult result;
    std::u32string out;
    std::ptrdiff_t consumed; // bytes the source cursor moved
};

Decoded decode(const Bytes& in, std::size_t room, ConversionFlags flags = ConversionFlags::Strict)
{
    std::u32string out(room, U'\0');
    const unsigned char* src = in.data();
    char32_t* dst = out.data();
    ConversionResult result = convertUTF8toUTF32(src, in.data() + in.size(), dst, out.data() + room, flags);
    out.resize(static_cast<std::size_t>(dst - out.data()));
    return {result, out, src - in.data()};
}

} // namespace

TEST(ConvertUTF, SequenceLengthByLeadByte)
{
    const struct {
        unsigned lead;
        int bytes;
    } cases[] = {
        {0x00, 1}, {0x7F, 1}, {0x80, 1}, {0xBF, 1}, {0xC0, 2}, {0xDF, 2}, {0xE0, 3},
        {0xEF, 3}, {0xF0, 4}, {0xF7, 4}, {0xF8, 5}, {0xFB, 5}, {0xFC, 6}, {0xFF, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(getNumBytesForUTF8(static_cast<unsigned char>(c.lead)), c.bytes) << std::hex << c.lead;
}

TEST(ConvertUTF, SequenceLegality)
{
    const struct {
        Bytes bytes;
        bool legal;
    } cases[] = {
        {{0x41}, true},
        {{0x80}, false},       // bare trailing byte
        {{0xC1, 0xBF}, false}, // overlong two-byte form
        {{0xC2, 0x80}, true},
        {{0xC3, 0x28}, false},       // second byte not a trailing byte
        {{0xE0, 0x9F, 0xBF}, false}, // overlong three-byte form
        {{0xE0, 0xA0, 0x80}, true},
        {{0xE2, 0x82, 0xAC}, true},        // euro sign
        {{0xED, 0x9F, 0xBF}, true},        // U+D7FF
        {{0xED, 0xA0, 0x80}, false},       // encoded surrogate
        {{0xEF, 0xBF, 0xC0}, false},       // third byte out of range
        {{0xF0, 0x8F, 0xBF, 0xBF}, false}, // overlong four-byte form
        {{0xF0, 0x9F, 0x98, 0x80}, true},
        {{0xF4, 0x8F, 0xBF, 0xBF}, true},  // U+10FFFF
        {{0xF4, 0x90, 0x80, 0x80}, false}, // above U+10FFFF
        {{0xF5, 0x80, 0x80, 0x80}, false},
        {{0xF0, 0x9F, 0x98, 0x7F}, false}, // fourth byte out of range
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isLegalUTF8Sequence(c.bytes.data(), static_cast<int>(c.bytes.size())), c.legal)
            << std::hex << int(c.bytes[0]) << " length " << c.bytes.size();
    }
    const unsigned char five[] = {0xF8, 0x88, 0x80, 0x80, 0x80};
    EXPECT_FALSE(isLegalUTF8Sequence(five, 5));
    EXPECT_FALSE(isLegalUTF8Sequence(five, 0));
}

TEST(ConvertUTF, StringLegalityCountsCodePoints)
{
    const struct {
        const char* text;
        std::size_t count;
    } cases[] = {
        {"abc", 3},
        {"\xE2\x82\xAC", 1},
        {"a\xC3\xA9\xF0\x9F\x98\x80z", 4},
        {"\xC0\x80", 0}, // overlong NUL
        {"\x80", 0},     // lone trailing byte
        {"", 0},
        {"ab\xE2\x82", 0},           // ends inside a sequence
        {"\xF8\x88\x80\x80\x80", 0}, // five-byte form
    };
    for (const auto& c : cases)
        EXPECT_EQ(isLegalUTF8String(c.text), c.count) << c.text;
    EXPECT_EQ(isLegalUTF8String(nullptr), 0u);
}

TEST(ConvertUTF, DecodesEveryLength)
{
    const Bytes in = {'a', 0xC3, 0xA9, 0xE2, 0x82, 0xAC, 0xF0, 0x9F, 0x98, 0x80, 0xF4, 0x8F, 0xBF, 0xBF};
    for (ConversionFlags flags : {ConversionFlags::Strict, ConversionFlags::Lenient}) {
        Decoded d = decode(in, 8, flags);
        EXPECT_EQ(d.result, ConversionResult::Ok);
        EXPECT_EQ(d.out, U"a\u00E9\u20AC\U0001F600\U0010FFFF");
        EXPECT_EQ(d.consumed, static_cast<std::ptrdiff_t>(in.size()));
    }
}

TEST(ConvertUTF, StopsWithCursorsOnTheFailingSequence)
{
    // Input ends inside a sequence: nothing of it is written.
    Decoded d = decode({0xE2, 0x82}, 4);
    EXPECT_EQ(d.result, ConversionResult::SourceExhausted);
    EXPECT_EQ(d.out, U"");
    EXPECT_EQ(d.consumed, 0);

    // Target full: "a" is written and the source stops on C3.
    d = decode({'a', 0xC3, 0xA9}, 1);
    EXPECT_EQ(d.result, ConversionResult::TargetExhausted);
    EXPECT_EQ(d.out, U"a");
    EXPECT_EQ(d.consumed, 1);

    // An illegal sequence after good input, in either mode.
    for (ConversionFlags flags : {ConversionFlags::Strict, ConversionFlags::Lenient}) {
        d = decode({'x', 'y', 0xED, 0xA0, 0x80, 'z'}, 8, flags);
        EXPECT_EQ(d.result, ConversionResult::SourceIllegal);
        EXPECT_EQ(d.out, U"xy");
        EXPECT_EQ(d.consumed, 2);
    }

    // A lead byte whose sequence would run past the end counts as exhausted,
    // even when the lead byte itself could never be legal.
    d = decode({'q', 0xF8, 0x88}, 4);
    EXPECT_EQ(d.result, ConversionResult::SourceExhausted);
    EXPECT_EQ(d.consumed, 1);
}
