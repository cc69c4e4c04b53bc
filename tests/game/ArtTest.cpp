// The game's pictures: every name of the art manifest (tests/data) exists in
// both resource sets at its size, the 540x360 set at exactly half; the sprite
// sheets hold their frames inside their textures; the dirt spray names its
// texture; each truck picture covers its chassis outline and stays near it,
// so that what the player sees is what collides; and no cloud is cut at its edge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "gameplay/TruckShapes.h"
#include "support/PNGFile.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Value.h"

namespace {

// The default 0x0 doubles as pngSize's failure value, so a missing picture shows up as a size
// mismatch.
struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// Lets a failed comparison print sizes such as 540x360 instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const PixelSize& s) { return out << s.width << "x" << s.height; }

// One line of the manifest; the kind decides which of the other fields are filled. Width and
// height are those of the full-size set, and for a particle entry they describe its texture.
struct Entry {
    std::string kind;  // file, frame, root, particle
    std::string sheet; // frames only
    std::string name;
    std::string texture; // particle files only
    int width = 0;
    int height = 0;
    bool chinese = false;
};

// A resource set and the number its sizes are divided by. The division is between integers, so an
// odd 641 would be expected as 320 in the half-size set.
struct Folder {
    const char* name;
    int divisor;
};
constexpr Folder kFolders[] = {{"ipad", 1}, {"iphone", 2}};

// Returns the directory with its slash added, ready for a name to be appended. An unset variable
// gives an empty string, which the fixture uses to decide on skipping.
std::string envDir(const char* var)
{
    const char* v = std::getenv(var);
    return v ? std::string(v) + "/" : std::string();
}

std::string resources() { return envDir("TERN_RESOURCES"); }

// Width and height from a PNG's header; 0x0 when the file is missing or not a PNG.
PixelSize pngSize(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    unsigned char b[24] = {};
    // The 24 bytes are the 8-byte signature, the first chunk's length and type (4 each), then
    // width and height (4 each). A shorter file fails the read and gives 0x0.
    if (!in.read(reinterpret_cast<char*>(b), sizeof b)) return {};
    static const unsigned char sig[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if (std::memcmp(b, sig, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return {};
    // Joins four big-endian bytes: 00 00 02 1C is 540. The casts to unsigned come before the
    // shifts because a byte of 128 or more shifted by 24 does not fit a signed int.
    auto be = [&](int at) {
        return int(uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3]);
    };
    return {be(16), be(20)};
}

// Swaps the last four characters for the suffix, so the name must end in a four-character
// extension: sign.png becomes sign-cn.png.
std::string chineseTwin(const std::string& name) { return name.substr(0, name.size() - 4) + "-cn.png"; }

std::vector<std::string> variants(const Entry& e)
{
    std::vector<std::string> names{e.name};
    if (e.chinese) names.push_back(chineseTwin(e.name));
    return names;
}

// Words are read in an order set by the kind: a frame has its sheet before the name, a particle
// its texture after it, and width, height and flags close the line. An example is "frame
// sheet.plist a.png 64 32 cn". A file that can't be opened gives an empty list, which the fixture
// reports.
std::vector<Entry> readManifest()
{
    std::vector<Entry> entries;
    std::ifstream in(envDir("TERN_TEST_DATA") + "game_art_manifest.txt");
    std::string line;
    while (std::getline(in, line)) {
        // Without a '#', find returns npos and substr keeps the whole line. A line that is blank
        // or all comment then has no first word and is skipped below.
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        Entry e;
        if (!(words >> e.kind)) continue;
        if (e.kind == "frame") words >> e.sheet;
        words >> e.name;
        if (e.kind == "particle") words >> e.texture;
        words >> e.width >> e.height;
        // Flags may come in any number and order; words other than "cn" are ignored.
        std::string flag;
        while (words >> flag)
            e.chinese = e.chinese || flag == "cn";
        entries.push_back(e);
    }
    return entries;
}

const std::vector<Entry>& manifest()
{
    // Read on the first call and kept for the rest of the run, so references to its entries stay
    // valid across tests.
    static const std::vector<Entry> entries = readManifest();
    return entries;
}

// "{a,b}" or "{{a,b},{c,d}}" -> the numbers in order.
std::vector<int> numbersIn(const std::string& text)
{
    std::vector<int> out;
    std::string digits;
    // The added comma flushes a number that ends the text. "{{2,3},{40,50}}" gives 2, 3, 40, 50. A
    // decimal point also ends a number, so "1.5" would come out as 1 and 5; the input has to hold
    // integers.
    for (char c : text + ",") {
        if ((c >= '0' && c <= '9') || c == '-') {
            digits += c;
        } else if (!digits.empty()) {
            out.push_back(std::atoi(digits.c_str()));
            digits.clear();
        }
    }
    return out;
}

class ArtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A skip or a fatal failure in SetUp keeps the test body from running, so the tests may
        // rely on having both a resource directory and a filled manifest.
        if (resources().empty()) GTEST_SKIP() << "TERN_RESOURCES is not set";
        ASSERT_FALSE(manifest().empty()) << "no art manifest under TERN_TEST_DATA";
    }
};

TEST_F(ArtTest, EveryImageExistsInBothSetsAtItsSize)
{
    for (const Entry& e : manifest()) {
        // Root pictures lie directly in the resource directory and have one size, so neither the
        // set folders nor the divisors apply.
        if (e.kind == "root") {
            EXPECT_EQ(pngSize(resources() + e.name), (PixelSize{e.width, e.height})) << e.name;
            continue;
        }
        // Frames have no file of their own; the sheet test below looks them up.
        if (e.kind != "file" && e.kind != "particle") continue;
        // A particle entry's name is its settings file, so the picture to measure is its texture.
        const std::vector<std::string> names = e.kind == "file" ? variants(e) : std::vector<std::string>{e.texture};
        for (const Folder& f : kFolders)
            for (const std::string& name : names)
                EXPECT_EQ(pngSize(resources() + f.name + "/" + name),
                          (PixelSize{e.width / f.divisor, e.height / f.divisor}))
                    << f.name << "/" << name;
    }
}

TEST_F(ArtTest, SheetsHoldEveryFrameInsideTheirTexture)
{
    tern::FileUtils* files = tern::FileUtils::getInstance();
    ASSERT_NE(files, nullptr);
    for (const Folder& f : kFolders) {
        for (const Entry& e : manifest()) {
            if (e.kind != "frame") continue;
            const std::string sheetPath = resources() + f.name + "/" + e.sheet;
            const tern::ValueMap sheet = files->getValueMapFromFile(sheetPath);
            // Stops here with the sheet's path, because the at() calls below need both keys to be
            // present.
            ASSERT_TRUE(sheet.count("frames") && sheet.count("metadata")) << sheetPath;
            const tern::ValueMap& meta = sheet.at("metadata").asValueMap();
            const std::string texture = meta.at("textureFileName").asString();
            const PixelSize textureSize = pngSize(resources() + f.name + "/" + texture);
            // A texture that is missing or not a PNG measures 0x0, and every frame would then seem
            // to lie outside it.
            ASSERT_GT(textureSize.width, 0) << f.name << "/" << texture;
            const tern::ValueMap& frames = sheet.at("frames").asValueMap();
            // An entry flagged "cn" needs both its frames in the same sheet.
            for (const std::string& name : variants(e)) {
                auto it = frames.find(name);
                ASSERT_NE(it, frames.end()) << e.sheet << " lacks " << name << " in " << f.name;
                const tern::ValueMap& frame = it->second.asValueMap();
                const std::vector<int> source = numbersIn(frame.at("sourceSize").asString());
                const std::vector<int> rect = numbersIn(frame.at("frame").asString());
                // The counts are checked before indexing: sourceSize holds width and height, frame
                // holds x, y, width and height.
                ASSERT_EQ(source.size(), 2u);
                ASSERT_EQ(rect.size(), 4u);
                EXPECT_EQ((PixelSize{source[0], source[1]}), (PixelSize{e.width / f.divisor, e.height / f.divisor}))
                    << f.name << "/" << e.sheet << ": " << name;
                // Touching the border is allowed: a frame 64 wide at x = 960 just fits a 1024-wide
                // texture, since 960 + 64 = 1024.
                EXPECT_TRUE(rect[0] >= 0 && rect[1] >= 0 && rect[0] + rect[2] <= textureSize.width &&
                            rect[1] + rect[3] <= textureSize.height)
                    << f.name << "/" << e.sheet << ": " << name << " lies outside " << texture;
            }
        }
    }
}

TEST_F(ArtTest, ParticleFilesNameTheirTexture)
{
    tern::FileUtils* files = tern::FileUtils::getInstance();
    for (const Folder& f : kFolders) {
        for (const Entry& e : manifest()) {
            if (e.kind != "particle") continue;
            const tern::ValueMap dict = files->getValueMapFromFile(resources() + f.name + "/" + e.name);
            // Of maxParticles only the presence is checked, while the other keys are compared by
            // value.
            ASSERT_TRUE(dict.count("textureFileName") && dict.count("maxParticles")) << f.name << "/" << e.name;
            EXPECT_EQ(dict.at("textureFileName").asString(), e.texture);
            EXPECT_EQ(dict.at("emitterType").asInt(), 0) << "a gravity emitter";
            EXPECT_GT(dict.at("particleLifespan").asFloat(), 0.0f);
        }
    }
}

// Truck pictures are drawn centred on the chassis body's origin at 64 pixels a
// metre. Points inside each collision polygon must be opaque, and nothing may
// be drawn more than a few pixels beyond the polygons' extent (exhaust, lights).
TEST_F(ArtTest, CloudsAreNotCutAtTheirEdges)
{
    // Clouds float over the sky at any place and scale: a drawing that runs
    // off its picture shows as a cloud cut flat.
    for (const Folder& f : kFolders) {
        for (int k = 1; k <= 6; ++k) {
            const std::string name = std::string(f.name) + "/cloud" + std::to_string(k) + ".png";
            const tern::test::RGBAImage image = tern::test::readPNG(resources() + name);
            ASSERT_GT(image.width, 0) << name;
            // Edge pixels are counted, not checked one by one, so a cut cloud gives one message
            // instead of hundreds. Any alpha above zero counts, however faint.
            int opaqueEdge = 0;
            for (int y = 0; y < image.height; ++y)
                for (int x = 0; x < image.width; ++x)
                    if ((x == 0 || y == 0 || x == image.width - 1 || y == image.height - 1) &&
                        image.pixels[(size_t(y) * image.width + x) * 4 + 3] > 0)
                        ++opaqueEdge;
            EXPECT_EQ(opaqueEdge, 0) << name << " is cut at its edge";
        }
    }
}

TEST_F(ArtTest, TruckPicturesMatchTheirChassis)
{
    constexpr float kPixelsPerMetre = 64.0f;
    // Ten pixels at 64 a metre allow about 0.16 m of drawing beyond the outline.
    constexpr int kSlack = 10;
    for (int type = 0; type < 14; ++type) {
        // The first picture has no number and the rest are one ahead of the type: type 1 is
        // truck2.png and type 13 is truck14.png.
        const std::string name = type == 0 ? "truck.png" : "truck" + std::to_string(type + 1) + ".png";
        const tern::test::RGBAImage image = tern::test::readPNG(resources() + "ipad/" + name);
        ASSERT_GT(image.width, 0) << name;
        auto alphaAt = [&](int x, int y) {
            // Outside the picture counts as fully clear, so a picture too small for its chassis
            // fails the opacity check instead of reading past the pixels.
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) return 0;
            return int(image.pixels[(size_t(y) * image.width + x) * 4 + 3]);
        };
        const float cx = image.width * 0.5f;
        const float cy = image.height * 0.5f;
        // Each bound starts at the opposite extreme, so the first vertex replaces them all. They
        // gather over all three polygons.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        const TruckPolygon* polygons = truckChassis(productOfTruck(type));
        for (int p = 0; p < 3; ++p) {
            const TruckPolygon& poly = polygons[p];
            // The mean of the corners lies inside a convex polygon, and so does any point between
            // it and a corner.
            b2Vec2 centre(0.0f, 0.0f);
            for (int i = 0; i < poly.count; ++i)
                centre += poly.vertices[i];
            centre *= 1.0f / float(poly.count);
            for (int i = 0; i < poly.count; ++i) {
                const b2Vec2& v = poly.vertices[i];
                minX = std::min(minX, v.x), maxX = std::max(maxX, v.x);
                minY = std::min(minY, v.y), maxY = std::max(maxY, v.y);
                // a point a quarter of the way in from each corner, and the centre
                for (const b2Vec2& q : {v + 0.25f * (centre - v), centre}) {
                    // Metres become pixels from the picture's centre, with y subtracted because
                    // image rows run downwards. In a 200x100 picture, a corner at (1, 0.5) with
                    // its polygon's centre at (0, 0) gives the point (0.75, 0.375), which is pixel
                    // (148, 26).
                    const int x = int(cx + q.x * kPixelsPerMetre);
                    const int y = int(cy - q.y * kPixelsPerMetre);
                    // Asking for more than 200 of 255 tolerates slightly soft colour but not a
                    // half-transparent area.
                    EXPECT_GT(alphaAt(x, y), 200)
                        << name << " is clear inside polygon " << p << " at (" << q.x << ", " << q.y << ") m";
                }
            }
        }
        // The joint extent of the polygons in pixels, widened by the slack. The top row comes from
        // maxY, since the largest height has the smallest row.
        const int left = int(cx + minX * kPixelsPerMetre) - kSlack, right = int(cx + maxX * kPixelsPerMetre) + kSlack;
        const int top = int(cy - maxY * kPixelsPerMetre) - kSlack, bottom = int(cy - minY * kPixelsPerMetre) + kSlack;
        int stray = 0;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if ((x < left || x > right || y < top || y > bottom) && alphaAt(x, y) > 0) ++stray;
        EXPECT_EQ(stray, 0) << name << " draws beyond its chassis";
    }
}

} // namespace
