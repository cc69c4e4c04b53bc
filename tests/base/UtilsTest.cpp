/*
 * Covers free helper functions that parse numbers, round up to a power of two, map language codes,
 * read integer lists and tell the time. Much of the input is cut short, malformed or null, and the
 * helpers answer it with a default or with what they read so far.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "tern/base/Utils.h"

using tern::LanguageType;

TEST(Utils, Atof)
{
    const std::pair<const char*, double> cases[] = {
        {"3.141592653589", 3.1415926},      // cut after seven decimals
        {"1.5e-05", 1.5e-05},               // short enough: read whole
        {"1.234567891e-05", 1.2345678e-05}, // digits cut, exponent kept
        {"-2.12345678E+3", -2.1234567e3},
        {"2.123456789e", 2.1234567}, // a bare 'e' is no exponent
        {"42", 42.0},
        {"  7.5xyz", 7.5},
        {"", 0.0},
        {"abc", 0.0},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_DOUBLE_EQ(tern::utils::atof(text), expected) << text;
    EXPECT_EQ(tern::utils::atof(nullptr), 0.0);

    // Only the first 255 characters count.
    std::string longInt(300, '1');
    EXPECT_DOUBLE_EQ(tern::utils::atof(longInt.c_str()), std::strtod(std::string(255, '1').c_str(), nullptr));
    // 245 zeros and "1.12345678" fill the 255 characters, so the final 9 and "e2" are never seen.
    // Cutting to seven decimals then gives 1.1234567, not 112.34567.
    std::string lateDot = std::string(245, '0') + "1.123456789e2";
    EXPECT_DOUBLE_EQ(tern::utils::atof(lateDot.c_str()), 1.1234567);
}

TEST(Utils, NextPowerOfTwo)
{
    // 0 stays 0 and exact powers stay as they are. 1 << 30 is the largest power of two a 32-bit
    // int can hold.
    const std::pair<int, int> cases[] = {{0, 0}, {1, 1},       {2, 2},       {3, 4},
                                         {5, 8}, {1024, 1024}, {1025, 2048}, {1 << 30, 1 << 30}};
    for (const auto& [x, expected] : cases)
        EXPECT_EQ(tern::tnNextPOT(x), expected) << x;
}

TEST(Utils, LanguageByCode)
{
    // The first two letters decide, so "ja_JP" counts as "ja"; unknown, too short and empty codes
    // fall back to English.
    const std::pair<const char*, LanguageType> cases[] = {
        {"zh-Hans", LanguageType::CHINESE}, {"en", LanguageType::ENGLISH},     {"xx", LanguageType::ENGLISH},
        {"nb", LanguageType::NORWEGIAN},    {"ja_JP", LanguageType::JAPANESE}, {"be", LanguageType::BELARUSIAN},
        {"z", LanguageType::ENGLISH},       {"", LanguageType::ENGLISH},
    };
    for (const auto& [code, expected] : cases)
        EXPECT_EQ(tern::utils::getLanguageTypeByISO2(code), expected) << code;
    EXPECT_EQ(tern::utils::getLanguageTypeByISO2(nullptr), LanguageType::ENGLISH);
}

TEST(Utils, ParseIntegerList)
{
    using List = std::vector<int32_t>;
    // Only whitespace separates numbers. A comma ends the reading after the 1, just as the x below
    // keeps the 7 but loses the 8.
    EXPECT_EQ(tern::utils::parseIntegerList("1,2,3"), List{1});
    EXPECT_EQ(tern::utils::parseIntegerList(" 4 -5\n+6 7x 8"), (List{4, -5, 6, 7}));
    EXPECT_EQ(tern::utils::parseIntegerList(""), List{});
    // 2^32 + 3 keeps its low 32 bits; an out-of-range number clamps to INT64_MAX
    // (low 32 bits: -1) and reading goes on.
    EXPECT_EQ(tern::utils::parseIntegerList("4294967299 99999999999999999999 2"), (List{3, -1, 2}));
}

TEST(Utils, TimeInMilliseconds)
{
    int64_t a = tern::utils::getTimeInMilliseconds();
    int64_t b = tern::utils::getTimeInMilliseconds();
    EXPECT_GT(a, int64_t{1600000000000}); // after 2020
    // Both calls can fall within the same millisecond, so equal times have to pass.
    EXPECT_GE(b, a);
}
