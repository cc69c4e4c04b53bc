#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tern/base/Data.h"
#include "tern/base/Log.h"

using tern::Data;

namespace {

std::string contents(const Data& d)
{
    return d.isNull() ? std::string() : std::string(reinterpret_cast<const char*>(d.getBytes()), d.getSize());
}

const unsigned char* bytesOf(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

} // namespace

TEST(Data, OwnershipAcrossCopyMoveAndTake)
{
    Data a;
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(Data::Null.isNull());
    EXPECT_EQ(a.copy(bytesOf("hello"), 5), 5);

    Data b(a); // deep copy
    EXPECT_NE(b.getBytes(), a.getBytes());
    EXPECT_EQ(contents(b), "hello");

    unsigned char* buffer = a.getBytes();
    Data c(std::move(a));
    EXPECT_EQ(c.getBytes(), buffer);
    EXPECT_TRUE(a.isNull()); // NOLINT(bugprone-use-after-move)

    b = c;
    EXPECT_EQ(contents(b), "hello");
    b = Data();
    EXPECT_TRUE(b.isNull());

    ssize_t size = 0;
    unsigned char* taken = c.takeBuffer(&size);
    EXPECT_EQ(taken, buffer);
    EXPECT_EQ(size, 5);
    EXPECT_TRUE(c.isNull());
    free(taken);

    auto* raw = static_cast<unsigned char*>(malloc(3));
    memcpy(raw, "abc", 3);
    Data d;
    d.fastSet(raw, 3);
    EXPECT_EQ(d.getBytes(), raw);
    d.move(d); // moving into itself keeps the buffer
    EXPECT_EQ(contents(d), "abc");
}

// copy() with nothing to copy keeps the old contents.
TEST(Data, CopyOfNothingKeepsContents)
{
    Data d;
    d.copy(bytesOf("abc"), 3);
    EXPECT_EQ(d.copy(bytesOf("xyz"), 0), 0);
    EXPECT_EQ(d.copy(bytesOf("xyz"), -4), 0);
    EXPECT_EQ(contents(d), "abc");
}

// copy() from the Data's own buffer, or from inside it, must read the source
// before the old buffer is freed.
TEST(Data, CopyFromItsOwnBuffer)
{
    Data d;
    d.copy(bytesOf("0123456789"), 10);
    EXPECT_EQ(d.copy(d.getBytes(), 4), 4); // shrink from the start
    EXPECT_EQ(contents(d), "0123");

    d.copy(bytesOf("0123456789"), 10);
    EXPECT_EQ(d.copy(d.getBytes() + 6, 3), 3); // a slice from the middle
    EXPECT_EQ(contents(d), "678");

    d.copy(d.getBytes(), d.getSize()); // the whole buffer onto itself
    EXPECT_EQ(contents(d), "678");
}

// A slice of the Data's own buffer that runs past its end is refused with a
// log line, and the contents stay as they were.
TEST(Data, CopyPastTheEndOfItsOwnBufferIsRefused)
{
    static std::vector<std::string> lines;
    lines.clear();
    tern::setLogSink([](const char* line) { lines.emplace_back(line); });
    Data d;
    d.copy(bytesOf("0123456789"), 10);
    EXPECT_EQ(d.copy(d.getBytes() + 6, 5), 0);
    EXPECT_EQ(d.copy(d.getBytes(), 11), 0);
    tern::setLogSink(nullptr);
    EXPECT_EQ(contents(d), "0123456789");
    EXPECT_EQ(lines.size(), 2u);
    EXPECT_EQ(d.copy(d.getBytes() + 6, 4), 4); // exactly to the end is fine
    EXPECT_EQ(contents(d), "6789");
}
