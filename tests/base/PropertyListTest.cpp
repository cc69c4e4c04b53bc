// Property lists to Value and back, XML and binary, through FileUtils.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "TempDirectory.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"
#include "tern/base/PropertyList.h"

namespace tern {
namespace {

using test::TempDirectory;

const char* const kEveryKind = R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
	<key>name</key><string>caf&#233; &lt;1&gt;</string>
	<key>yes</key><true/>
	<key>no</key><false/>
	<key>count</key><integer>7</integer>
	<key>negative</key><integer>-3</integer>
	<key>wide</key><integer>4294967297</integer>
	<key>ratio</key><real>1.5</real>
	<key>when</key><date>2020-01-02T03:04:05Z</date>
	<key>blob</key><data>AAEC</data>
	<key>list</key><array><integer>1</integer><string>two</string><dict/></array>
	<key>nested</key><dict><key>deep</key><real>0.25</real></dict>
</dict>
</plist>
)";

void expectEveryKind(const ValueMap& map)
{
    // Dates and data blobs come back as NONE, yet their keys stay in the map, so they count
    // towards the 11.
    ASSERT_EQ(map.size(), 11u);
    const std::pair<const char*, Value::Type> types[] = {
        {"name", Value::Type::STRING},   {"yes", Value::Type::BOOLEAN},      {"no", Value::Type::BOOLEAN},
        {"count", Value::Type::INTEGER}, {"negative", Value::Type::INTEGER}, {"wide", Value::Type::INTEGER},
        {"ratio", Value::Type::DOUBLE},  {"when", Value::Type::NONE},        {"blob", Value::Type::NONE},
        {"list", Value::Type::VECTOR},   {"nested", Value::Type::MAP},
    };
    for (const auto& [key, type] : types)
        EXPECT_EQ(map.at(key).getType(), type) << key;
    // Character reference 233 is U+00E9, which is C3 A9 in UTF-8, and the escaped angle brackets
    // come back as plain ones.
    EXPECT_EQ(map.at("name").asString(), "caf\xc3\xa9 <1>");
    EXPECT_TRUE(map.at("yes").asBool());
    EXPECT_FALSE(map.at("no").asBool());
    EXPECT_EQ(map.at("count").asInt(), 7);
    EXPECT_EQ(map.at("negative").asInt(), -3);
    // 4294967297 is 2^32 + 1, so cutting it to 32 bits leaves 1.
    EXPECT_EQ(map.at("wide").asInt(), 1) << "integers keep their low 32 bits";
    EXPECT_EQ(map.at("ratio").asDouble(), 1.5);
    const ValueVector& list = map.at("list").asValueVector();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].asInt(), 1);
    EXPECT_EQ(list[1].asString(), "two");
    EXPECT_EQ(list[2].getType(), Value::Type::MAP);
    EXPECT_EQ(map.at("nested").asValueMap().at("deep").getType(), Value::Type::DOUBLE);
}

TEST(PropertyList, ReadsEveryKindFromXmlAndBinary)
{
    FileUtils* files = FileUtils::getInstance();
    const std::string xml = kEveryKind;
    expectEveryKind(files->getValueMapFromData(xml.data(), static_cast<int>(xml.size())));

    // The same tree in the binary format (NONE entries can't be written, so
    // they are dropped first and the two NONE kinds checked above).
    ValueMap map = files->getValueMapFromData(xml.data(), static_cast<int>(xml.size()));
    map.erase("when");
    map.erase("blob");
    std::string binary;
    ASSERT_TRUE(valueToBinaryPropertyList(Value(map), binary));
    // The reader takes both formats through one call, so the round trip alone would also pass if
    // the writer had produced XML.
    ASSERT_EQ(binary.compare(0, 6, "bplist"), 0);
    ValueMap fromBinary = files->getValueMapFromData(binary.data(), static_cast<int>(binary.size()));
    EXPECT_TRUE(Value(fromBinary) == Value(map));
    FileUtils::destroyInstance();
}

TEST(PropertyList, WritesEachValueTypeAsSpecified)
{
    ValueMap inner{{"x", Value(1)}};
    // 200 needs the eighth bit of a byte, and 4000000000 lies above the largest signed 32-bit int,
    // 2147483647, so a signed reading at either width would come back negative.
    ValueMap map{
        {"byte", Value(static_cast<unsigned char>(200))},
        {"int", Value(-12)},
        {"unsigned", Value(4000000000u)},
        {"float", Value(0.5f)},
        {"double", Value(0.1)},
        {"bool", Value(true)},
        {"string", Value("h\xc3\xa9llo & <tags>")},
        {"vector", Value(ValueVector{Value(1), Value("a")})},
        {"map", Value(inner)},
    };
    // Both writers get the same map and share the expectations below, so the two formats must lose
    // the same type detail: bytes come back as INTEGER and floats as DOUBLE.
    for (bool binaryFormat : {false, true}) {
        SCOPED_TRACE(binaryFormat ? "binary" : "xml");
        std::string bytes;
        ASSERT_TRUE(binaryFormat ? valueToBinaryPropertyList(Value(map), bytes)
                                 : valueToPropertyList(Value(map), bytes));
        Value back;
        ASSERT_TRUE(propertyListToValue(bytes.data(), bytes.size(), back));
        const ValueMap& read = back.asValueMap();
        EXPECT_EQ(read.at("byte").getType(), Value::Type::INTEGER);
        EXPECT_EQ(read.at("byte").asInt(), 200);
        EXPECT_EQ(read.at("int").asInt(), -12);
        EXPECT_EQ(read.at("unsigned").asUnsignedInt(), 4000000000u);
        EXPECT_EQ(read.at("float").getType(), Value::Type::DOUBLE);
        EXPECT_EQ(read.at("float").asDouble(), 0.5);
        // 0.1 has no exact binary form, so the XML text must carry enough digits, up to 17
        // significant ones, to parse back to the same double.
        EXPECT_EQ(read.at("double").asDouble(), 0.1) << "doubles survive exactly";
        EXPECT_EQ(read.at("bool").getType(), Value::Type::BOOLEAN);
        EXPECT_EQ(read.at("string").asString(), "h\xc3\xa9llo & <tags>");
        EXPECT_EQ(read.at("vector").asValueVector()[1].asString(), "a");
        EXPECT_EQ(read.at("map").asValueMap().at("x").asInt(), 1);
    }

    // NONE and INT_KEY_MAP have no property-list form, however deep.
    std::string out;
    // The value that can't be written sits one level down in both calls, so a writer that tested
    // just the top-level type would accept it.
    EXPECT_FALSE(valueToPropertyList(Value(ValueVector{Value(1), Value()}), out));
    EXPECT_FALSE(valueToPropertyList(Value(ValueMap{{"m", Value(ValueMapIntKey{{1, Value(2)}})}}), out));
    Value ignored;
    EXPECT_FALSE(propertyListToValue("not a property list", 19, ignored));
    EXPECT_FALSE(propertyListToValue("", 0, ignored));
}

TEST(PropertyList, FileUtilsReadsAndWritesFiles)
{
    TempDirectory dir;
    FileUtils* files = FileUtils::getInstance();
    files->setSearchPaths({dir.path()});

    // Maps: NONE values are left out of the file, not out of the caller's map.
    ValueMap map{{"keep", Value(1)}, {"drop", Value()}, {"sub", Value(ValueMap{{"gone", Value()}})}};
    ASSERT_TRUE(files->writeValueMapToFile(map, dir / "map.plist"));
    EXPECT_EQ(map.size(), 3u);
    ValueMap read = files->getValueMapFromFile("map.plist");
    // The key sub keeps its place though its one entry was NONE, so two of the three keys remain.
    EXPECT_EQ(read.size(), 2u);
    EXPECT_EQ(read.count("drop"), 0u);
    EXPECT_TRUE(read.at("sub").asValueMap().empty());
    EXPECT_TRUE(files->writeToFile(map, dir / "same.plist"));
    EXPECT_EQ(test::readFile(dir / "same.plist"), test::readFile(dir / "map.plist"));

    // Dropping covers NONE but not a map with integer keys: that fails the write, and the check
    // below finds no file left behind.
    EXPECT_FALSE(files->writeValueMapToFile({{"ints", Value(ValueMapIntKey{{1, Value(1)}})}}, dir / "bad.plist"));
    EXPECT_FALSE(files->writeValueMapToFile(map, dir / "no/dir/map.plist"));
    EXPECT_FALSE(files->isFileExist("bad.plist"));

    // Vectors: the real result is reported.
    ValueVector vector{Value("a"), Value(2.5)};
    ASSERT_TRUE(files->writeValueVectorToFile(vector, dir / "list.plist"));
    // A vector is not compacted on writing as a map is, so one NONE element fails the whole write.
    // Callers that want it dropped call valueVectorCompact first.
    EXPECT_FALSE(files->writeValueVectorToFile({Value("a"), Value()}, dir / "list2.plist"));
    EXPECT_FALSE(files->writeValueVectorToFile(vector, dir / "no/dir/list.plist"));

    // A top level of the other kind reads as empty.
    ValueVector list = files->getValueVectorFromFile("list.plist");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].asDouble(), 2.5);
    EXPECT_TRUE(files->getValueMapFromFile("list.plist").empty());
    EXPECT_TRUE(files->getValueVectorFromFile("map.plist").empty());
    EXPECT_TRUE(files->getValueVectorFromFile("missing.plist").empty());
    // The XML breaks off inside the dict, and nothing from before the break is handed out.
    dir.write("junk.plist", "<plist><dict><key>x</key>");
    EXPECT_TRUE(files->getValueMapFromFile("junk.plist").empty());

    // Compaction in place.
    ValueVector nested{Value(), Value(ValueVector{Value(), Value(1)}), Value(ValueMap{{"n", Value()}})};
    // Works on nested containers too: the leading NONE goes, the inner vector shrinks from 2
    // elements to 1, and the map loses n but stays, so 3 elements become 2 and the old index 1 is
    // now index 0.
    files->valueVectorCompact(nested);
    ASSERT_EQ(nested.size(), 2u);
    EXPECT_EQ(nested[0].asValueVector().size(), 1u);
    EXPECT_TRUE(nested[1].asValueMap().empty());
    FileUtils::destroyInstance();
}

// Builds root/plists/name, with root taken from TERN_TEST_DATA. Without that variable it is
// tests/data relative to the working directory, so the tests then have to run from the directory
// that holds tests.
std::string plistFixture(const std::string& name)
{
    const char* root = std::getenv("TERN_TEST_DATA");
    return std::string(root ? root : "tests/data") + "/plists/" + name;
}

// Collects log lines while it lives.
struct LogLines {
    // The sink below captures nothing, so it reaches the collected lines through this function
    // static instead of a member.
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> collected;
        return collected;
    }
    // Clears what an earlier instance left before taking over the sink. Two instances must not
    // overlap: they share the lines, and the first to end removes the sink for both.
    LogLines()
    {
        lines().clear();
        setLogSink([](const char* line) { lines().emplace_back(line); });
    }
    // Runs after a failed ASSERT as well, since that returns from the test.
    ~LogLines() { setLogSink(nullptr); }
};

// Strings holding a NUL (a CDATA section, a binary UTF-16 string) are read
// whole: the NUL and the bytes after it stay in the string.
TEST(PropertyList, AStringKeepsItsNulAndWhatFollows)
{
    FileUtils* files = FileUtils::getInstance();
    const ValueMap xml = files->getValueMapFromFile(plistFixture("nul_string.plist"));
    ASSERT_EQ(xml.count("text"), 1u);
    // The length is given because the literal alone would end at its NUL and compare as just the
    // letter a.
    EXPECT_EQ(xml.at("text").asString(), std::string("a\0b", 3));
    const ValueMap binary = files->getValueMapFromFile(plistFixture("nul_string_binary.plist"));
    ASSERT_EQ(binary.count("text"), 1u);
    // Four bytes: the letter a, the NUL, and C3 A9, the UTF-8 form of the single UTF-16 unit 00E9.
    EXPECT_EQ(binary.at("text").asString(), std::string("a\0\xC3\xA9", 4));
    FileUtils::destroyInstance();
}

// Whole files that would overflow the stack or abort inside the library are
// refused with one log line each, before anything recurses on them.
TEST(PropertyList, HostileShapesAreRefusedWithALogLine)
{
    // The second string is matched as a substring of the log line, so the wording in the reader
    // and here must change together.
    const std::pair<const char*, const char*> cases[] = {
        {"deep_arrays.plist", "nesting deeper than 512"},
        {"deep_arrays_binary.plist", "nesting deeper than 512"},
        {"shared_deep_binary.plist", "nesting deeper than 512"},
        {"cycle_binary.plist", "contains itself"},
        {"nul_key_binary.plist", "key holds a NUL"},
        {"nul_key_in_header_binary.plist", "key holds a NUL"},
    };
    FileUtils* files = FileUtils::getInstance();
    for (const auto& [file, reason] : cases) {
        SCOPED_TRACE(file);
        LogLines log;
        EXPECT_TRUE(files->getValueVectorFromFile(plistFixture(file)).empty());
        ASSERT_EQ(LogLines::lines().size(), 1u);
        EXPECT_NE(LogLines::lines()[0].find(reason), std::string::npos) << LogLines::lines()[0];
    }
    // The hand-built binary writer of the fixtures agrees with a real one.
    EXPECT_EQ(files->getValueMapFromFile(plistFixture("plain_binary.plist")).at("list").asValueVector().size(), 3u);
    FileUtils::destroyInstance();
}

// 512 nested containers are read, 513 are not, in both forms.
TEST(PropertyList, NestingLimitIsFiveHundredTwelve)
{
    for (int depth : {512, 513}) {
        Value nested(ValueMap{{"leaf", Value(1)}});
        // The innermost map counts as a level, so the loop starts at 1 and adds depth - 1 vectors:
        // 511 around the map for 512, and 512 for 513.
        for (int i = 1; i < depth; ++i)
            nested = Value(ValueVector{nested});
        std::string xml, binary;
        // The limit belongs to the reader; both writers accept 513 levels.
        ASSERT_TRUE(valueToPropertyList(nested, xml));
        ASSERT_TRUE(valueToBinaryPropertyList(nested, binary));
        for (const std::string* bytes : {&xml, &binary}) {
            LogLines log;
            Value read;
            EXPECT_EQ(propertyListToValue(bytes->data(), bytes->size(), read), depth == 512) << depth;
            if (depth == 512) EXPECT_TRUE(read == nested);
        }
    }
}

} // namespace
} // namespace tern
