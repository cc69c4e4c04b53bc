/*
 * Records a run as a list of truck poses, stores it in a file and exchanges it with the platform's
 * backend as a ghost. addSample fills a fixed array, and encode and decode turn it into bytes and
 * back. writeFile and readFile wrap these with a path and a status. Transfers are polled: upload
 * and requestDownload set their status to 0, and getUploadStatus and pollDownload ask the platform
 * until the answer is something else, then keep it.
 */
#include "gameplay/TruckInfo.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "gameplay/GameState.h"
#include "gameplay/WritableFile.h"
#include "platform/Platform.h"
#include "tern/base/AtomicFileWriter.h"
#include "tern/base/Log.h"

namespace {

// Far beyond any level (the longest is some hundred thousand pixels) yet finite.
constexpr float kFarAway = 1.0e7f;
// A wheel spinning flat out for the longest run turns some 300,000 degrees.
constexpr float kMaxAngle = 1.0e7f;

// Lowest byte first, whatever the machine's own order: 0x00000102 is stored as 02 01 00 00.
void putWord(std::vector<uint8_t>& out, uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(word >> (8 * i)));
}

void putFloat(std::vector<uint8_t>& out, float value)
{
    // Copies the bit pattern, so the float comes back exactly; a cast would convert the number
    // instead.
    uint32_t word;
    std::memcpy(&word, &value, 4);
    putWord(out, word);
}

uint32_t getWord(const uint8_t* at)
{
    // Widened before shifting: a byte of 0x80 or more moved up 24 bits would overflow a signed
    // int.
    return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
        static_cast<uint32_t>(at[3]) << 24;
}

float getFloat(const uint8_t* at)
{
    const uint32_t word = getWord(at);
    float value;
    std::memcpy(&value, &word, 4);
    return value;
}

bool readWholeFile(const std::string& path, std::vector<uint8_t>* bytes)
{
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    // One byte past the largest recording tells an oversized file apart.
    const size_t limit = TruckInfo::kHeaderSize + TruckInfo::kSampleSize * TruckInfo::kMaxSamples + 1;
    bytes->resize(limit);
    const size_t size = std::fread(bytes->data(), 1, limit, file);
    std::fclose(file);
    // Cut to what was really read; a short read is then refused by decode's length check.
    bytes->resize(size);
    return true;
}

} // namespace

// A square reaching 10 million pixels to either side of the origin, so decode accepts practically
// any position until a narrower area is set.
TruckInfo::TruckInfo() : validArea(-kFarAway, -kFarAway, 2 * kFarAway, 2 * kFarAway) {}

int TruckInfo::timeValueOf(int samples)
{
    // Single precision on purpose: the clock shows the same rounding.
    const float frames = static_cast<float>(samples * kFramesPerSample);
    const float seconds = frames * (1.0f / 60.0f);
    // The result counts ninths of a second, rounded down: 90 frames are 1.5 seconds, 13.5 ninths,
    // giving 13.
    return static_cast<int>(seconds * 9.0f);
}

std::string TruckInfo::filePath(int level, bool downloaded)
{
    char name[64];
    // Two names per level, such as /TruckInfo_7 and /TruckInfoL_7, keep a downloaded run from
    // overwriting the local one.
    std::snprintf(name, sizeof(name), downloaded ? "/TruckInfo_%d" : "/TruckInfoL_%d", level);
    return writableFilePath(name);
}

bool TruckInfo::addSample(const TruckInfoSample& sample)
{
    // A full recording keeps what it has and refuses further samples.
    if (count >= kMaxSamples) return false;
    samples[count++] = sample;
    return true;
}

bool TruckInfo::getSample(int index, TruckInfoSample* out) const
{
    // The last sample is held back: with a count of 5, indexes 0 to 3 answer.
    if (index < 0 || index >= count - 1) return false;
    *out = samples[index];
    return true;
}

// Layout: a header of four words (count, time value, version, zero), then 48 bytes per sample,
// being x, y, angle and a zero word for chassis, rear wheel and front wheel. Two samples make 16 +
// 96 = 112 bytes. decode reads the same offsets, so both must change together.
std::vector<uint8_t> TruckInfo::encode(int timeValue) const
{
    std::vector<uint8_t> out;
    out.reserve(kHeaderSize + kSampleSize * static_cast<size_t>(count));
    putWord(out, static_cast<uint32_t>(count));
    putWord(out, static_cast<uint32_t>(timeValue));
    putWord(out, kVersion);
    putWord(out, 0);
    for (int i = 0; i < count; ++i) {
        const TruckInfoSample& s = samples[i];
        const tern::Vec2* positions[3] = {&s.chassisPosition, &s.rearPosition, &s.frontPosition};
        const float angles[3] = {s.chassisAngle, s.rearAngle, s.frontAngle};
        for (int part = 0; part < 3; ++part) {
            putFloat(out, positions[part]->x);
            putFloat(out, positions[part]->y);
            putFloat(out, angles[part]);
            putWord(out, 0);
        }
    }
    return out;
}

bool TruckInfo::decode(const uint8_t* bytes, size_t size, std::string* reason)
{
    auto refuse = [&](const char* why) {
        if (reason) *reason = why;
        return false;
    };
    // Must come first, as the next checks read words from the header.
    if (size < kHeaderSize) return refuse("shorter than its header");
    const auto n = static_cast<int32_t>(getWord(bytes));
    if (static_cast<int32_t>(getWord(bytes + 8)) != kVersion) return refuse("unknown version");
    if (n < 0 || n > kMaxSamples) return refuse("sample count out of range");
    // Fewer than two samples would read as a run of time 0, which no run could
    // ever beat, and leave a ghost with no pose to show.
    if (n < kMinSamples) return refuse("too few samples for a run");
    // Together with the range check on n, this keeps the loops below inside both the bytes and the
    // samples array.
    if (size != kHeaderSize + kSampleSize * static_cast<size_t>(n))
        return refuse("length does not match the sample count");

    // Checked in full before anything is taken.
    for (int i = 0; i < n; ++i) {
        const uint8_t* record = bytes + kHeaderSize + kSampleSize * static_cast<size_t>(i);
        for (int part = 0; part < 3; ++part) {
            const float x = getFloat(record + 16 * part), y = getFloat(record + 16 * part + 4);
            const float angle = getFloat(record + 16 * part + 8);
            if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(angle))
                return refuse("a value is not a finite number");
            if (!validArea.containsPoint(tern::Vec2(x, y)) || std::fabs(angle) > kMaxAngle)
                return refuse("a pose lies outside the level");
        }
    }
    // Nothing can fail from here on. A refusal above leaves the samples, count and time value as
    // they were.
    for (int i = 0; i < n; ++i) {
        const uint8_t* record = bytes + kHeaderSize + kSampleSize * static_cast<size_t>(i);
        TruckInfoSample& s = samples[i];
        tern::Vec2* positions[3] = {&s.chassisPosition, &s.rearPosition, &s.frontPosition};
        float* angles[3] = {&s.chassisAngle, &s.rearAngle, &s.frontAngle};
        for (int part = 0; part < 3; ++part) {
            *positions[part] = tern::Vec2(getFloat(record + 16 * part), getFloat(record + 16 * part + 4));
            *angles[part] = getFloat(record + 16 * part + 8);
        }
    }
    count = n;
    // The stored time value is not trusted: the count gives it.
    timeValue = timeValueOf(n);
    return true;
}

// timeValue is the parameter and goes into the file; the field of that name is not changed.
bool TruckInfo::writeFile(int level, int timeValue, bool downloaded)
{
    const std::string path = filePath(level, downloaded);
    const std::vector<uint8_t> bytes = encode(timeValue);
    if (!tern::writeFileAtomically(path, bytes.data(), bytes.size())) {
        tern::log("can not write the recording %s", path.c_str());
        saveStatus = -1;
        return false;
    }
    saveStatus = 1;
    return true;
}

bool TruckInfo::readFile(int level, bool downloaded)
{
    const std::string path = filePath(level, downloaded);
    std::vector<uint8_t> bytes;
    if (!readWholeFile(path, &bytes)) {
        timeValue = kNoTime;
        return false;
    }
    std::string reason;
    if (!decode(bytes.data(), bytes.size(), &reason)) {
        tern::log("recording %s ignored: %s", path.c_str(), reason.c_str());
        // A refused decode leaves earlier samples in the array; a count of 0 keeps them from
        // passing for this level's run.
        count = 0;
        timeValue = kNoTime;
        return false;
    }
    loadStatus = 1;
    return true;
}

void TruckInfo::upload(int level, int timeValue)
{
    // Uses the downloaded name, so it replaces a ghost fetched earlier for this level.
    writeFile(level, timeValue, true);
    saveStatus = 0; // from here on the backend's answer counts
    const GameState* state = GameState::getInstance();
    platformCall(PlatformCode::SET_UPLOAD_TRUCK, state->selectedTruck, state->selectedWheel);
    platformCall(PlatformCode::UPLOAD_TRUCK_INFO, level, timeValue);
}

int TruckInfo::getUploadStatus()
{
    // 0 means no answer yet. Another value is kept and returned without asking the platform again,
    // until upload or writeFile sets a new one.
    if (saveStatus != 0) return saveStatus;
    saveStatus = platformCommand(PlatformCode::GET_UPLOAD_STATUS);
    return saveStatus;
}

void TruckInfo::requestDownload(int level)
{
    // Back to 0, otherwise pollDownload would go on returning the previous result.
    loadStatus = 0;
    platformCall(PlatformCode::DOWNLOAD_TRUCK_INFO, level, GameState::getInstance()->getLevelRecord(level));
}

int TruckInfo::pollDownload(int level)
{
    if (loadStatus != 0) return loadStatus;
    const int downloaded = platformCommand(PlatformCode::GET_DOWNLOAD_STATUS);
    int status = downloaded;
    // Values below 1 pass through unchanged, so 0 keeps the polling alive and a negative one ends
    // it. From 1 up the file must also be readable, or the status becomes kBadFile.
    if (downloaded >= 1) {
        if (readFile(level, true)) {
            // Three numbers packed in decimal: 1230405 gives own record 123, truck type 4 and
            // wheel type 5.
            const int info = platformCommand(PlatformCode::GET_GHOST_INFO);
            ghostTruckType = (info / 100) % 100;
            ghostWheelType = info % 100;
            ownRecord = info / 10000;
            status = 1;
        } else {
            status = kBadFile;
        }
    }
    loadStatus = status;
    return status;
}
