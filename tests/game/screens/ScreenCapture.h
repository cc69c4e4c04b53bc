// Headless screenshots of the screens: the next frame drawn into an
// off-screen buffer of the window's size, halved, and compared with a
// reviewed reference picture in tests/data/game/screens/ with a small
// tolerance (llvmpipe's rounding may differ by a count or two).
//
//     frames(30);
//     EXPECT_TRUE(screentest::matchesReference(screentest::captureFrame(director), "garage_start"));
//
// With TERN_UPDATE_SCREENSHOTS set the capture is written as the new reference
// (look at it before committing it); otherwise a failing capture is kept in
// the run's writable directory beside its name.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/PNGFile.h"

namespace tern {
class Director;
}

namespace screentest {

// Runs one frame of dt into a window-sized off-screen buffer; the picture at half size, top row first.
tern::test::RGBAImage captureFrame(tern::Director* director, float dt = 1.0f / 60.0f);
// The capture against "<name>.png" of the reference folder.
::testing::AssertionResult matchesReference(const tern::test::RGBAImage& capture, const std::string& name);

} // namespace screentest
