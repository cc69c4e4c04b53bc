/*
 * Logs strings of several lengths and checks that stdout and the installed sink each receive the
 * whole text followed by one newline.
 */
#include <gtest/gtest.h>

#include <string>

#include "tern/base/Log.h"

namespace {
std::string g_lastLine;
void captureLine(const char* line) { g_lastLine = line; }
} // namespace

// Long messages are printed whole, each with exactly one newline.
TEST(Log, PrintsLongMessagesWhole)
{
    tern::setLogSink(captureLine);
    for (size_t length : {size_t{0}, size_t{16381}, size_t{16382}, size_t{20000}}) {
        std::string text(length, 'x');
        testing::internal::CaptureStdout();
        tern::log("%s", text.c_str());
        std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(out, text + "\n") << length;
        EXPECT_EQ(g_lastLine, text + "\n") << length;
    }
    // Detaches captureLine, so that later tests in this process no longer write to g_lastLine.
    tern::setLogSink(nullptr);
}
