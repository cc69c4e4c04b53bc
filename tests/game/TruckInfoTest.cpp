// Run recordings: the sample limits, the time value, the file bytes, files
// from elsewhere that are refused, and uploads and downloads through the
// command bridge.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <memory>

#include "app/bridge/CommandBridge.h"
#include "game/GameTestSupport.h"
#include "gameplay/GameState.h"
#include "gameplay/TruckInfo.h"
#include "tern/base/FileUtils.h"

namespace {

using gametest::hex;
using gametest::readFileBytes;

// The wheels sit 80 pixels behind and ahead of the chassis and 32 below it, and their angles are
// two and three times its own, so no two parts of a sample are mixed up unnoticed. For example (1,
// 2, 3) gives the rear wheel (-79, -30) at 6 and the front wheel (81, -30) at 9.
TruckInfoSample sample(float x, float y, float angle)
{
    TruckInfoSample s;
    s.chassisPosition = tern::Vec2(x, y);
    s.chassisAngle = angle;
    s.rearPosition = tern::Vec2(x - 80, y - 32);
    s.rearAngle = angle * 2;
    s.frontPosition = tern::Vec2(x + 80, y - 32);
    s.frontAngle = angle * 3;
    return s;
}

// Sample i has chassis x 100 + i and angle i, so a test can tell from the value which sample it
// got back. With 0 the recording stays empty.
std::unique_ptr<TruckInfo> recording(int samples)
{
    auto info = std::make_unique<TruckInfo>();
    for (int i = 0; i < samples; ++i)
        info->addSample(sample(100.0f + i, 200.0f, 1.0f * i));
    return info;
}

// Truncation lets a loop reuse one path without leftovers of a longer file, and an empty vector
// leaves a file of 0 bytes.
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

class TruckInfoTest : public testing::Test {
protected:
    // The tests write to shared state such as the selected truck and the level records, so it is
    // reset before each of them.
    void SetUp() override { gametest::resetGameSingletons(); }
    // As a fixture member it exists before SetUp runs and records the uploads and downloads of one
    // test only.
    gametest::FakeBackend backend;
};

TEST_F(TruckInfoTest, HoldsAtMost2047SamplesAndNeverHandsOutTheLast)
{
    // One below the limit, so the next two calls test both of its sides.
    auto info = recording(2046);
    EXPECT_TRUE(info->addSample(sample(1, 2, 3))); // the 2047th
    EXPECT_FALSE(info->addSample(sample(1, 2, 3)));
    EXPECT_EQ(info->count, 2047);

    // Of three samples only indexes 0 and 1 can be read; x 101 is sample 1. A recording of one
    // sample therefore hands out nothing.
    auto three = recording(3);
    TruckInfoSample out;
    EXPECT_TRUE(three->getSample(0, &out));
    EXPECT_TRUE(three->getSample(1, &out));
    EXPECT_EQ(out.chassisPosition.x, 101.0f);
    EXPECT_FALSE(three->getSample(2, &out));
    EXPECT_FALSE(three->getSample(-1, &out));
    EXPECT_FALSE(recording(1)->getSample(0, &out));

    // Three quarters of the sample count, rounded down: 2047 * 3 / 4 is 1535.25 and gives 1535.
    EXPECT_EQ(TruckInfo::timeValueOf(100), 75);
    EXPECT_EQ(TruckInfo::timeValueOf(2047), 1535);
    EXPECT_EQ(TruckInfo::timeValueOf(0), 0);
    // These two values mean that nothing is loaded; a missing or refused file must lead back to
    // them.
    EXPECT_EQ(TruckInfo().timeValue, 0xffff);
    EXPECT_EQ(TruckInfo().loadStatus, -10);
}

TEST_F(TruckInfoTest, TheFileHasAHeaderAnd48BytesPerSample)
{
    TruckInfo info;
    TruckInfoSample s;
    s.chassisPosition = tern::Vec2(1.5f, -2.0f);
    s.chassisAngle = 90.0f;
    s.rearPosition = tern::Vec2(3.0f, 4.0f);
    s.rearAngle = 0.5f;
    s.frontPosition = tern::Vec2(10.0f, 64.0f);
    s.frontAngle = -45.0f;
    info.addSample(s);
    info.addSample(TruckInfoSample());
    ASSERT_TRUE(info.writeFile(7, 123, false));
    EXPECT_EQ(info.saveStatus, 1);

    // Words are little-endian: 123 is 0x7b and becomes 7b000000, and 1.5f is 0x3fc00000 and
    // becomes 0000c03f. Chassis, rear and front take x, y, angle and a zero word each, 16 bytes a
    // part and 48 a sample.
    const std::string expected = "02000000"
                                 "7b000000"
                                 "01000000"
                                 "00000000" // count 2, time value 123, version 1, reserved
                                 "0000c03f"
                                 "000000c0"
                                 "0000b442"
                                 "00000000" // chassis 1.5, -2, 90
                                 "00004040"
                                 "00008040"
                                 "0000003f"
                                 "00000000" // rear 3, 4, 0.5
                                 "00002041"
                                 "00008042"
                                 "000034c2"
                                 "00000000" // front 10, 64, -45
        + std::string(96, '0');             // the second sample: all zero
    EXPECT_EQ(hex(readFileBytes(gametest::writableDir() + "TruckInfoL_7")), expected);

    // The last argument picks the file name: true writes TruckInfo_7, false TruckInfoL_7, so both
    // can exist side by side.
    ASSERT_TRUE(info.writeFile(7, 123, true));
    EXPECT_EQ(readFileBytes(gametest::writableDir() + "TruckInfo_7").size(), 16u + 2 * 48);
    EXPECT_EQ(TruckInfo::filePath(70, false), gametest::writableDir() + "TruckInfoL_70");
}

TEST_F(TruckInfoTest, AReadRecordingComesBackWithItsTimeFromTheCount)
{
    auto saved = recording(200);
    ASSERT_TRUE(saved->writeFile(3, 100, false)); // the stored 100 is not believed
    TruckInfo read;
    ASSERT_TRUE(read.readFile(3, false));
    EXPECT_EQ(read.count, 200);
    EXPECT_EQ(read.timeValue, 150);
    EXPECT_EQ(read.loadStatus, 1);
    // Both sides are encoded with the same time value, so the differing times cannot hide or cause
    // a mismatch in the samples.
    EXPECT_EQ(hex(read.encode(1)), hex(saved->encode(1)));

    TruckInfo missing;
    EXPECT_FALSE(missing.readFile(4, false));
    EXPECT_EQ(missing.timeValue, 0xffff);
    EXPECT_EQ(missing.loadStatus, -10);
}

TEST_F(TruckInfoTest, BadFilesAreIgnored)
{
    // Four samples make 16 + 4 * 48 = 208 bytes, from which the cases below are made by one
    // change.
    const auto good = recording(4)->encode(10);
    // Replaces the four bytes at an offset, low byte first as in the file. Offset 0 is the count
    // and 8 the version.
    auto with = [&](size_t offset, uint32_t word) {
        auto bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[offset + i] = static_cast<uint8_t>(word >> (8 * i));
        return bytes;
    };
    // Copies the bits of the float; a cast would convert the number instead.
    auto floatWord = [](float f) {
        uint32_t w;
        std::memcpy(&w, &f, 4);
        return w;
    };
    auto resized = [&](size_t size) {
        auto bytes = good;
        bytes.resize(size, 0);
        return bytes;
    };
    // Sample k starts at 16 + 48 * k. So 16 + 48 is the chassis x of sample 1, 16 + 8 the chassis
    // angle of sample 0, and 16 + 48 * 2 + 20 the rear wheel's y of sample 2.
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"version 2", with(8, 2)},
        {"negative count", with(0, 0xffffffffu)},
        {"count 2048", with(0, 2048)},
        {"count beyond the records", with(0, 5)},
        {"count short of the records", with(0, 3)},
        {"a byte too many", resized(good.size() + 1)},
        {"cut in a record", resized(good.size() - 10)},
        {"cut in the header", resized(12)},
        {"empty", {}},
        // A run of time 0 that no later run could beat.
        {"no samples", recording(0)->encode(0)},
        {"one sample", recording(1)->encode(0)},
        {"NaN position", with(16 + 48, floatWord(std::numeric_limits<float>::quiet_NaN()))},
        {"infinite angle", with(16 + 8, floatWord(std::numeric_limits<float>::infinity()))},
        {"far outside the level", with(16 + 48 * 2 + 20, floatWord(-50000.0f))},
    };
    for (const auto& c : cases) {
        writeBytes(gametest::writableDir() + "TruckInfoL_9", c.bytes);
        // Starting with two samples shows that a refused read also clears what the object held
        // before.
        auto info = recording(2); // what a bad file must not disturb into a ghost
        info->setValidArea(tern::Rect(-1000, -1000, 20000, 5000));
        EXPECT_FALSE(info->readFile(9, false)) << c.what;
        EXPECT_EQ(info->count, 0) << c.what;
        EXPECT_EQ(info->timeValue, 0xffff) << c.what;
        EXPECT_EQ(info->loadStatus, -10) << c.what;
    }
    // The unchanged bytes pass under the same area, so the refusals above come from the changes
    // and not from the area.
    writeBytes(gametest::writableDir() + "TruckInfoL_9", good);
    TruckInfo info;
    info.setValidArea(tern::Rect(-1000, -1000, 20000, 5000));
    EXPECT_TRUE(info.readFile(9, false));
}

TEST_F(TruckInfoTest, UploadsReportTheBackendsAnswer)
{
    // The selection has to be made before the upload, which passes it on to the bridge.
    GameState::getInstance()->selectedTruck = 11;
    GameState::getInstance()->selectedWheel = 4;
    auto run = recording(10);
    run->upload(5, 300);
    EXPECT_EQ(readFileBytes(gametest::writableDir() + "TruckInfo_5").size(), 16u + 10 * 48);
    EXPECT_EQ(bridgeState().uploadTruck, 11);
    EXPECT_EQ(bridgeState().uploadWheel, 4);
    ASSERT_EQ(backend.uploads.size(), 1u);
    EXPECT_EQ(backend.uploads[0], std::make_pair(5, 300));
    // It stays 0 until the bridge holds an answer.
    EXPECT_EQ(run->getUploadStatus(), 0);
    bridgeState().uploadStatus = 1;
    EXPECT_EQ(run->getUploadStatus(), 1);
    bridgeState().uploadStatus = -1;
    EXPECT_EQ(run->getUploadStatus(), 1); // the answer sticks
}

TEST_F(TruckInfoTest, ADownloadIsPolledUntilItsFileIsRead)
{
    // Records are indexed from 0, levels from 1: entry 8 belongs to level 9, and its 480 goes out
    // with the request.
    GameState::getInstance()->levelRecords[8] = 480;
    TruckInfo ghost;
    ghost.requestDownload(9);
    ASSERT_EQ(backend.downloads.size(), 1u);
    EXPECT_EQ(backend.downloads[0], std::make_pair(9, 480));
    EXPECT_EQ(ghost.pollDownload(9), 0);

    // This file takes the place of the downloaded one. It must exist before the status turns 1,
    // because the next poll then reads it.
    ASSERT_TRUE(recording(40)->writeFile(9, 0, true));
    bridgeState().downloadStatus = 1;
    bridgeState().ghostOwn = true;
    bridgeState().ghostTruck = 5;
    bridgeState().ghostWheel = 3;
    EXPECT_EQ(ghost.pollDownload(9), 1);
    EXPECT_EQ(ghost.count, 40);
    EXPECT_EQ(ghost.ghostTruckType, 5);
    EXPECT_EQ(ghost.ghostWheelType, 3);
    EXPECT_EQ(ghost.ownRecord, 1);
    bridgeState().downloadStatus = -1;
    EXPECT_EQ(ghost.pollDownload(9), 1); // settled

    // The first ghost has settled and ignores new answers, so the case of another player's record
    // needs a fresh object.
    TruckInfo other;
    other.requestDownload(9);
    bridgeState().downloadStatus = 1;
    bridgeState().ghostOwn = false;
    bridgeState().ghostTruck = 12;
    bridgeState().ghostWheel = 7;
    EXPECT_EQ(other.pollDownload(9), 1);
    EXPECT_EQ(other.ghostTruckType, 12);
    EXPECT_EQ(other.ghostWheelType, 7);
    EXPECT_EQ(other.ownRecord, 0);

    for (int failure : {-1, -2}) {
        TruckInfo failed;
        failed.requestDownload(9);
        bridgeState().downloadStatus = failure;
        EXPECT_EQ(failed.pollDownload(9), failure);
        // After the reset a poll returns -10 although the bridge still holds the failure.
        failed.resetLoadStatus();
        EXPECT_EQ(failed.pollDownload(9), -10);
    }

    // The bridge reports success here but the file is refused, being shorter than the header or
    // holding a single sample. The code -3 keeps this apart from the bridge's own -1 and -2.
    for (const auto& bytes : {std::vector<uint8_t>{1, 2, 3}, recording(1)->encode(0)}) {
        writeBytes(gametest::writableDir() + "TruckInfo_9", bytes);
        TruckInfo broken;
        broken.requestDownload(9);
        bridgeState().downloadStatus = 1;
        EXPECT_EQ(broken.pollDownload(9), -3) << bytes.size() << " bytes";
        EXPECT_EQ(broken.count, 0);
        EXPECT_EQ(broken.timeValue, 0xffff);
    }
}

TEST_F(TruckInfoTest, AFailedWriteIsReported)
{
    // The folder is not created here, so the file cannot be opened.
    tern::FileUtils::getInstance()->setWritablePath(gametest::writableDir() + "missing/");
    auto run = recording(3);
    EXPECT_FALSE(run->writeFile(2, 10, false));
    EXPECT_NE(run->saveStatus, 1);
    // FileUtils is a shared instance, so the path is put back for the tests that follow.
    tern::FileUtils::getInstance()->setWritablePath(gametest::writableDir());
}

} // namespace
