/*
 * Tests Value, a variant that holds one kind of data at a time, where the container kinds hold
 * further Values and so form trees. The tests go from converting scalars to copying, moving and
 * replacing whole trees, then to equality and the printed form. A conversion with nothing sensible
 * to return gives zero or an empty string instead of failing.
 */
#include <gtest/gtest.h>

#include <string>

#include "tern/base/Value.h"

using tern::Value;
using tern::ValueMap;
using tern::ValueMapIntKey;
using tern::ValueVector;

namespace {

// One value with the result expected from each accessor. Rows are filled by position, so the order
// of the fields has to match the order of the columns.
struct ConversionCase {
    const char* name;
    Value value;
    unsigned char asByte;
    int asInt;
    unsigned int asUnsigned;
    float asFloat;
    double asDouble;
    bool asBool;
    const char* asString;
};

} // namespace

// Every scalar kind converted to every other, including the wrap-arounds.
TEST(Value, ConvertsBetweenKinds)
{
    // A byte keeps the low eight bits: 300.75 becomes 300, then 300 - 256 = 44. The largest
    // unsigned rounds up to 4294967296 as a float, which has too few digits to hold it. A byte
    // prints as its character, so 65 gives "A".
    const ConversionCase cases[] = {
        {"byte", Value(static_cast<unsigned char>(65)), 65, 65, 65u, 65.0f, 65.0, true, "A"},
        {"int -1", Value(-1), 255, -1, 4294967295u, -1.0f, -1.0, true, "-1"},
        {"int 0", Value(0), 0, 0, 0u, 0.0f, 0.0, false, "0"},
        {"unsigned max", Value(4294967295u), 255, -1, 4294967295u, 4294967296.0f, 4294967295.0, true, "4294967295"},
        {"float 3.99", Value(3.99f), 3, 3, 3u, 3.99f, static_cast<double>(3.99f), true, "3.9900000"},
        {"float 0.1", Value(0.1f), 0, 0, 0u, 0.1f, static_cast<double>(0.1f), true, "0.1000000"},
        {"double 2.5", Value(2.5), 2, 2, 2u, 2.5f, 2.5, true, "2.5000000000000000"},
        {"double 300.75", Value(300.75), 44, 300, 300u, 300.75f, 300.75, true, "300.7500000000000000"},
        {"bool true", Value(true), 1, 1, 1u, 1.0f, 1.0, true, "true"},
        {"bool false", Value(false), 0, 0, 0u, 0.0f, 0.0, false, "false"},
        {"string 300", Value("300"), 44, 300, 300u, 300.0f, 300.0, true, "300"},
        {"string decimals", Value("3.141592653589"), 3, 3, 3u, 3.1415926f, 3.1415926, true, "3.141592653589"},
        {"string exponent", Value(std::string("1.5e-05")), 1, 1, 1u, 1.5e-05f, 1.5e-05, true, "1.5e-05"},
        {"string junk", Value("abc"), 0, 0, 0u, 0.0f, 0.0, true, "abc"},
        {"null C string", Value(static_cast<const char*>(nullptr)), 0, 0, 0u, 0.0f, 0.0, true, ""},
        {"none", Value(), 0, 0, 0u, 0.0f, 0.0, false, ""},
        {"vector", Value(ValueVector{Value(1)}), 0, 0, 0u, 0.0f, 0.0, false, ""},
        {"map", Value(ValueMap{{"a", Value(1)}}), 0, 0, 0u, 0.0f, 0.0, false, ""},
    };
    // For strings, asInt stops at the dot, so "1.5e-05" is 1 while asFloat reads the whole number.
    // asDouble drops decimals after the seventh, yet asString returns the text untouched. A null C
    // string becomes an empty string and is therefore true, unlike a Value of kind NONE.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.asByte(), c.asByte);
        EXPECT_EQ(c.value.asInt(), c.asInt);
        EXPECT_EQ(c.value.asUnsignedInt(), c.asUnsigned);
        EXPECT_EQ(c.value.asFloat(), c.asFloat);
        EXPECT_EQ(c.value.asDouble(), c.asDouble);
        EXPECT_EQ(c.value.asBool(), c.asBool);
        EXPECT_EQ(c.value.asString(), c.asString);
    }
}

// Only "0" and "false" are false among strings; the empty one is true.
TEST(Value, StringTruth)
{
    // The text is compared, not its numeric value, so "00" is true even though it would read as
    // the number 0.
    const std::pair<const char*, bool> cases[] = {
        {"false", false}, {"0", false}, {"", true}, {"no", true}, {"00", true}, {"FALSE", true},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(Value(text).asBool(), expected) << '"' << text << '"';
}

TEST(Value, TypesAndReset)
{
    EXPECT_EQ(Value().getType(), Value::Type::NONE);
    EXPECT_TRUE(Value::Null.isNull());
    EXPECT_EQ(Value(ValueMapIntKey{{3, Value(true)}}).getType(), Value::Type::INT_KEY_MAP);

    Value v(ValueVector{Value(1), Value(2)});
    v.reset(Value::Type::VECTOR); // same type: contents kept
    EXPECT_EQ(v.asValueVector().size(), 2u);
    // A different type discards the vector and starts with an empty map.
    v.reset(Value::Type::MAP);
    EXPECT_EQ(v.getType(), Value::Type::MAP);
    EXPECT_TRUE(v.asValueMap().empty());
    v.clear();
    EXPECT_TRUE(v.isNull());
}

// Copies are deep; moves leave a NONE source behind.
TEST(Value, CopyAndMoveOwnership)
{
    Value original(ValueMap{{"list", Value(ValueVector{Value("x")})}});
    Value copy = original;
    // The change is made two levels down, so a container shared at either level would show up in
    // the original.
    copy.asValueMap()["list"].asValueVector().push_back(Value(2));
    EXPECT_EQ(original.asValueMap()["list"].asValueVector().size(), 1u);
    EXPECT_NE(copy, original);

    Value target("old text");
    target = Value("new");
    EXPECT_EQ(target.asString(), "new");
    target = original; // string replaced by a map
    EXPECT_EQ(target, original);

    Value moved = std::move(copy);
    EXPECT_TRUE(copy.isNull()); // NOLINT(bugprone-use-after-move)
    // The two elements, "x" and the added 2, prove that the contents moved along and were not just
    // cleared from the source.
    EXPECT_EQ(moved.asValueMap()["list"].asValueVector().size(), 2u);

    Value assigned(5);
    assigned = std::move(moved);
    EXPECT_EQ(assigned.getType(), Value::Type::MAP);
    EXPECT_TRUE(moved.isNull()); // NOLINT(bugprone-use-after-move)
}

// Assigning a value from inside its own container must not read freed memory
// (the usual way to walk down a property list).
TEST(Value, AssignsFromInsideItself)
{
    Value tree(ValueMap{{"child", Value(ValueVector{Value("leaf"), Value(7)})}});
    // The source lives in the map that this assignment destroys, so it has to be secured before
    // the old contents go.
    tree = tree.asValueMap()["child"];
    ASSERT_EQ(tree.getType(), Value::Type::VECTOR);
    EXPECT_EQ(tree.asValueVector()[0].asString(), "leaf");

    Value list(ValueVector{Value(ValueVector{Value(1), Value(2)})});
    // Source and target are both vectors, and the source is an element of the target. Copying
    // straight into the target would destroy the elements still to be read.
    list = list.asValueVector()[0]; // same type: container kept
    EXPECT_EQ(list, Value(ValueVector{Value(1), Value(2)}));

    // Moving has the same hazard: the 2 sits in the vector that gives way to it.
    list = std::move(list.asValueVector()[1]);
    EXPECT_EQ(list, Value(2));

    Value named(ValueMap{{"name", Value("inner")}});
    named = named.asValueMap()["name"].asString();
    EXPECT_EQ(named, Value("inner"));

    Value nested(ValueVector{Value(ValueMap{{"k", Value(1.5)}})});
    // The right side is a bare map, not a Value, and it too belongs to the vector being replaced.
    nested = nested.asValueVector()[0].asValueMap();
    EXPECT_EQ(nested.asValueMap().at("k"), Value(1.5));
}

TEST(Value, Equality)
{
    EXPECT_EQ(Value(), Value());
    EXPECT_EQ(Value("a"), Value(std::string("a")));
    // The kind has to match as well as the number, so the same 1 stored as int and as unsigned is
    // not equal.
    EXPECT_NE(Value(1), Value(1u)); // different kinds
    EXPECT_NE(Value(1.0f), Value(1.0));
    // Containers compare by content: these two maps are built separately and still match.
    EXPECT_EQ(Value(ValueMapIntKey{{1, Value("x")}}), Value(ValueMapIntKey{{1, Value("x")}}));
    EXPECT_NE(Value(ValueVector{Value(1)}), Value(ValueVector{Value(2)}));
}

TEST(Value, Description)
{
    // The text starts and ends with a newline, and each nested level adds one tab. Every map here
    // has a single entry, so the expected text does not depend on iteration order.
    EXPECT_EQ(Value(ValueMap{{"a", Value(1)}}).getDescription(), "\n{\n\ta: 1\n}\n");
    EXPECT_EQ(Value(ValueMap{{"v", Value(ValueVector{Value(true)})}}).getDescription(),
              "\n{\n\tv: \n\t[\n\t\t0: true\n\t]\n}\n");
    // A nested container starts on the line after its key or index, while an empty Value prints
    // nothing after the colon and space.
    EXPECT_EQ(Value(ValueVector{Value("x"), Value(ValueMapIntKey{{7, Value()}})}).getDescription(),
              "\n[\n\t0: x\n\t1: \n\t{\n\t\t7: \n\t}\n]\n");
    EXPECT_EQ(Value(2).getDescription(), "\n2\n");
}
