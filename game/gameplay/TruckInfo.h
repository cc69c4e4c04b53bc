// TruckInfo: the recording of a run, one pose of the chassis and both wheels
// every 5 frames (at most 2047 samples), and its file "/TruckInfo_%d"
// (downloaded or uploaded, challenge mode) or "/TruckInfoL_%d" (local best).
//
//     auto* run = new TruckInfo();
//     run->addSample(sampleOf(truck));                  // every 5th frame
//     run->writeFile(level, timeValue, false);           // the new local best
//
//     auto* ghost = new TruckInfo();
//     ghost->setValidArea(levelBounds);                  // what a file may hold
//     if (ghost->readFile(level, false)) ... ghost->getSample(i, &pose);
//
// File: a 16-byte header (int32 count, int32 time value, int32 version 1,
// int32 0) and 48 bytes per sample (x, y, angle as float32 and an int32 0 for
// the chassis, then the rear and the front wheel), little-endian. A file is
// read only when it is whole and plausible: a known version, a count of
// 2..2047 matching its length, every value finite and inside the valid area.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tern/math/Geometry.h"
#include "tern/math/Vec2.h"

struct TruckInfoSample {
    tern::Vec2 chassisPosition; // pixels
    float chassisAngle = 0.0f;  // degrees, as the node's rotation
    tern::Vec2 rearPosition;
    float rearAngle = 0.0f;
    tern::Vec2 frontPosition;
    float frontAngle = 0.0f;
};

class TruckInfo {
public:
    static constexpr int kCapacity = 2048;
    static constexpr int kMaxSamples = 2047;
    // A file holds a run only with at least this many samples.
    static constexpr int kMinSamples = 2;
    static constexpr int kFramesPerSample = 5;
    static constexpr size_t kHeaderSize = 16;
    static constexpr size_t kSampleSize = 48;
    static constexpr int32_t kVersion = 1;
    static constexpr int32_t kNoTime = 0xffff;
    // loadStatus values besides the bridge's download statuses.
    static constexpr int32_t kIdle = -10;
    static constexpr int32_t kBadFile = -3;

    TruckInfo();

    // The time value of a recording of n samples: int(float(n x 5) x (1/60) x 9).
    static int timeValueOf(int samples);
    // "/TruckInfo_%d" (downloaded) or "/TruckInfoL_%d" in the writable directory.
    static std::string filePath(int level, bool downloaded);

    // Appends while fewer than 2047 samples are stored.
    bool addSample(const TruckInfoSample& sample);
    // Copies sample index when index < count - 1 (the last one is never handed out).
    bool getSample(int index, TruckInfoSample* out) const;

    // Writes the recording with the time value; true (saveStatus 1) only when the file was written.
    bool writeFile(int level, int timeValue, bool downloaded);
    // Reads a recording; false (no recording, timeValue 0xffff) for a missing or bad file.
    bool readFile(int level, bool downloaded);
    // Writes "/TruckInfo_%d" and asks the backend to upload it.
    void upload(int level, int timeValue);
    // 0 pending, 1 uploaded, -1 failed.
    int getUploadStatus();
    // Asks the backend for a run of the level to race.
    void requestDownload(int level);
    // The download's status; reads the file once the backend has written it.
    int pollDownload(int level);
    void resetLoadStatus() { loadStatus = kIdle; }

    // Where recorded positions may lie, pixels (default: a generous box).
    void setValidArea(const tern::Rect& area) { validArea = area; }

    // The file image of the recording.
    std::vector<uint8_t> encode(int timeValue) const;
    // Takes a file image when it is valid; false (nothing changed) otherwise, with the reason.
    bool decode(const uint8_t* bytes, size_t size, std::string* reason = nullptr);

    int32_t count = 0;
    TruckInfoSample samples[kCapacity];
    int32_t ghostTruckType = 0;
    int32_t ghostWheelType = 0;
    int32_t timeValue = kNoTime;
    int32_t loadStatus = kIdle;
    int32_t saveStatus = 0;
    int32_t ownRecord = 0;

private:
    tern::Rect validArea;
};
