/*
 * Checks the Base64 decoder against hand-written pairs, one failing input and random data sent
 * through a small encoder defined here. Each test goes through a wrapper that pairs the returned
 * length with the buffer the decoder allocates. The caller owns that buffer and must release it
 * with free.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

#include "tern/base/Base64.h"

namespace {

// A plain RFC 4648 encoder with "=" padding, wrapping lines like MIME does.
std::string encode(const std::string& bytes, size_t lineLength = 0)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // The casts to uint8_t keep bytes of 0x80 and above from being sign-extended over the rest
        // of the group. For "Ma" the group is 0x4D6100, whose 6-bit parts 19, 22 and 4 give "TWE",
        // and the missing third byte becomes "=".
        uint32_t group = static_cast<uint8_t>(bytes[i]) << 16;
        if (i + 1 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 1]) << 8;
        if (i + 2 < bytes.size()) group |= static_cast<uint8_t>(bytes[i + 2]);
        out += alphabet[group >> 18 & 63];
        out += alphabet[group >> 12 & 63];
        out += i + 1 < bytes.size() ? alphabet[group >> 6 & 63] : '=';
        out += i + 2 < bytes.size() ? alphabet[group & 63] : '=';
    }
    if (lineLength > 0) {
        // The extra 1 steps over the newline just inserted, so with 76 the breaks land at 76, 153
        // and so on. None is added at the very end.
        for (size_t at = lineLength; at < out.size(); at += lineLength + 1)
            out.insert(at, "\n");
    }
    return out;
}

struct Decoded {
    int length;
    unsigned char* bytes;
    // The explicit length keeps zero bytes inside the data.
    std::string text() const { return bytes ? std::string(reinterpret_cast<char*>(bytes), length) : "<null>"; }
};

Decoded decode(const std::string& text)
{
    Decoded d{0, nullptr};
    d.length = tern::base64Decode(reinterpret_cast<const unsigned char*>(text.data()),
                                  static_cast<unsigned int>(text.size()), &d.bytes);
    return d;
}

} // namespace

TEST(Base64, DecodesGroupsAndEndings)
{
    const std::pair<const char*, const char*> cases[] = {
        {"TWFu", "Man"},
        {"TWFuTWFu", "ManMan"},
        {"TWE=", "Ma"},     // three characters before "=": two bytes
        {"TQ==", "M"},      // two characters before "=": one byte
        {"TWFuTWE", "Man"}, // a final group without "=" is dropped
        {"TQ", ""},
        {"TW\r\nFu", "Man"}, // line breaks and spaces are skipped
        {" T W F u ", "Man"},
        {"TWFu=junk", "Man"}, // "=" ends the data
        {"", ""},
        {"!!!", ""},
    };
    for (const auto& [input, expected] : cases) {
        Decoded d = decode(input);
        // Input that decodes to nothing still yields a buffer, so null means failure only.
        ASSERT_NE(d.bytes, nullptr) << input;
        EXPECT_EQ(d.text(), expected) << input;
        free(d.bytes);
    }
}

// A single character before "=" leaves at least two bits missing.
TEST(Base64, IncompleteGroupFails)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // "TWFu" is a whole group, but the lone "T" carries 6 of the 8 bits a byte needs. The bytes
    // already decoded are given up too.
    Decoded d = decode("TWFuT=");
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(d.length, 0);
    EXPECT_EQ(d.bytes, nullptr);
    EXPECT_EQ(out, "Base64Utils: error decoding\n");
    EXPECT_EQ(err, "base64Decode: encoding incomplete: at least 2 bits missing\n");
}

TEST(Base64, RoundTripsEveryByte)
{
    // The fixed seed makes a failure repeatable. The sizes cover all three remainders modulo 3,
    // also for long data: 255, 256 and 100001 leave 0, 1 and 2.
    std::mt19937 random(7);
    for (size_t size :
         {size_t{0}, size_t{1}, size_t{2}, size_t{3}, size_t{4}, size_t{5}, size_t{255}, size_t{256}, size_t{100001}}) {
        std::string bytes(size, '\0');
        for (char& b : bytes)
            b = static_cast<char>(random());
        for (size_t lineLength : {size_t{0}, size_t{76}}) {
            Decoded d = decode(encode(bytes, lineLength));
            ASSERT_NE(d.bytes, nullptr);
            EXPECT_EQ(d.length, static_cast<int>(size));
            // Comparing inside EXPECT_TRUE keeps a mismatch from printing up to 100001 raw bytes.
            EXPECT_TRUE(d.text() == bytes) << size << " bytes, lines of " << lineLength;
            free(d.bytes);
        }
    }
}
