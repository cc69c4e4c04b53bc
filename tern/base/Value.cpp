/*
 * Stores one value of a changeable type: _type tells which member of _field is in use, and strings
 * and containers are heap objects the Value owns. Constructors start at NONE and then assign.
 * Assignments mostly go through reset, which frees the old payload and creates an empty one of the
 * new type, while move assignment takes over the source's payload directly. Because a container
 * holds further Values, a source may lie inside the target, so its data is secured before anything
 * is freed. The conversions and the text dump switch on _type and leave the value unchanged.
 */
#include "tern/base/Value.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "tern/base/Utils.h"

namespace tern {

const ValueVector ValueVectorNull;
const ValueMap ValueMapNull;
const ValueMapIntKey ValueMapIntKeyNull;
const Value Value::Null;

namespace {

// These types own nested Values, so assigning to one of them can destroy the source of the
// assignment. A string holds no Values and needs no such care.
bool holdsContainer(Value::Type type)
{
    return type == Value::Type::VECTOR || type == Value::Type::MAP || type == Value::Type::INT_KEY_MAP;
}

} // namespace

// The other constructors delegate here first, because assignment reads _type and would otherwise
// try to free an uninitialised pointer.
Value::Value() : _type(Type::NONE)
{
    _field.doubleVal = 0;
    _field.strVal = nullptr;
}
Value::Value(unsigned char v) : Value() { *this = v; }
Value::Value(int v) : Value() { *this = v; }
Value::Value(unsigned int v) : Value() { *this = v; }
Value::Value(float v) : Value() { *this = v; }
Value::Value(double v) : Value() { *this = v; }
Value::Value(bool v) : Value() { *this = v; }
Value::Value(const char* v) : Value() { *this = v; }
Value::Value(const std::string& v) : Value() { *this = v; }
Value::Value(const ValueVector& v) : Value() { *this = v; }
Value::Value(ValueVector&& v) : Value() { *this = std::move(v); }
Value::Value(const ValueMap& v) : Value() { *this = v; }
Value::Value(ValueMap&& v) : Value() { *this = std::move(v); }
Value::Value(const ValueMapIntKey& v) : Value() { *this = v; }
Value::Value(ValueMapIntKey&& v) : Value() { *this = std::move(v); }
Value::Value(const Value& other) : Value() { *this = other; }
// Takes over the payload without allocating and leaves other as NONE. Being noexcept lets a
// std::vector move its Values, not copy them, when it grows.
Value::Value(Value&& other) noexcept : Value() { *this = std::move(other); }
Value::~Value() { clear(); }

// Makes a deep copy. A target that holds a container goes through a temporary; any other target
// cannot contain the source and is filled directly.
Value& Value::operator=(const Value& other)
{
    if (this == &other) return *this;

    if (holdsContainer(_type)) {
        // The source may live inside the container we are about to replace
        // (v = v.asValueMap()["child"]): copy it out before touching ours.
        Value copy(other);
        // With equal types the copy's contents move into the existing container object, so
        // references from asValueMap() and its siblings still refer to this value's container.
        // Differing types select NONE, which lands in default and replaces the payload by move
        // assignment.
        switch (_type == copy._type ? _type : Type::NONE) {
        case Type::VECTOR:
            *_field.vectorVal = std::move(*copy._field.vectorVal);
            break;
        case Type::MAP:
            *_field.mapVal = std::move(*copy._field.mapVal);
            break;
        case Type::INT_KEY_MAP:
            *_field.intKeyMapVal = std::move(*copy._field.intKeyMapVal);
            break;
        default:
            *this = std::move(copy);
            break;
        }
        return *this;
    }

    // After this the string and container pointers below are non-null: either the old object of
    // the same type is reused or a new empty one exists.
    reset(other._type);
    switch (other._type) {
    case Type::BYTE:
        _field.byteVal = other._field.byteVal;
        break;
    case Type::INTEGER:
        _field.intVal = other._field.intVal;
        break;
    case Type::UNSIGNED:
        _field.unsignedVal = other._field.unsignedVal;
        break;
    case Type::FLOAT:
        _field.floatVal = other._field.floatVal;
        break;
    case Type::DOUBLE:
        _field.doubleVal = other._field.doubleVal;
        break;
    case Type::BOOLEAN:
        _field.boolVal = other._field.boolVal;
        break;
    case Type::STRING:
        *_field.strVal = *other._field.strVal;
        break;
    case Type::VECTOR:
        *_field.vectorVal = *other._field.vectorVal;
        break;
    case Type::MAP:
        *_field.mapVal = *other._field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        *_field.intKeyMapVal = *other._field.intKeyMapVal;
        break;
    // reset has already released the old payload.
    case Type::NONE:
        break;
    }
    return *this;
}

Value& Value::operator=(Value&& other) noexcept
{
    if (this == &other) return *this;
    // Take the source's payload before freeing ours: the source may live
    // inside our own container.
    Field taken = other._field;
    Type takenType = other._type;
    // The source must be NONE before clear() runs. If it sits inside our container, clear()
    // destroys it, and its destructor would otherwise free the payload just taken.
    other._field.doubleVal = 0;
    other._field.strVal = nullptr;
    other._type = Type::NONE;
    clear();
    _field = taken;
    _type = takenType;
    return *this;
}

// The scalar assignments take v by value, so it survives reset even when it was read from an
// element of our own container.
Value& Value::operator=(unsigned char v)
{
    reset(Type::BYTE);
    _field.byteVal = v;
    return *this;
}
Value& Value::operator=(int v)
{
    reset(Type::INTEGER);
    _field.intVal = v;
    return *this;
}
Value& Value::operator=(unsigned int v)
{
    reset(Type::UNSIGNED);
    _field.unsignedVal = v;
    return *this;
}
Value& Value::operator=(float v)
{
    reset(Type::FLOAT);
    _field.floatVal = v;
    return *this;
}
Value& Value::operator=(double v)
{
    reset(Type::DOUBLE);
    _field.doubleVal = v;
    return *this;
}
Value& Value::operator=(bool v)
{
    reset(Type::BOOLEAN);
    _field.boolVal = v;
    return *this;
}

// Null is stored as a STRING, not as NONE.
Value& Value::operator=(const char* v)
{
    // A copy first: v may point into a string inside our container.
    return *this = std::string(v ? v : "");
}

Value& Value::operator=(const std::string& v)
{
    if (holdsContainer(_type)) {
        // v may be a string held by an element of our container, which reset is about to delete.
        std::string text(v);
        reset(Type::STRING);
        *_field.strVal = std::move(text);
    } else {
        // If v is our own string, the type already matches, so reset keeps it and the assignment
        // is a harmless self-assignment.
        reset(Type::STRING);
        *_field.strVal = v;
    }
    return *this;
}

// The full copy exists before the move overload frees anything, so v may come from inside this
// value.
Value& Value::operator=(const ValueVector& v) { return *this = ValueVector(v); }
Value& Value::operator=(ValueVector&& v)
{
    ValueVector taken(std::move(v)); // v may be, or live inside, our own container
    // If v is our own vector, its contents were moved out above, reset does nothing as the type
    // matches, and they move back in. If v is nested deeper, reset may keep the outer vector,
    // whose old elements go when taken replaces them.
    reset(Type::VECTOR);
    *_field.vectorVal = std::move(taken);
    return *this;
}

Value& Value::operator=(const ValueMap& v) { return *this = ValueMap(v); }
// Emptying v into a local first matters as it does for vectors: v may be a map nested in the
// container that reset deletes.
Value& Value::operator=(ValueMap&& v)
{
    ValueMap taken(std::move(v));
    reset(Type::MAP);
    *_field.mapVal = std::move(taken);
    return *this;
}

Value& Value::operator=(const ValueMapIntKey& v) { return *this = ValueMapIntKey(v); }
Value& Value::operator=(ValueMapIntKey&& v)
{
    ValueMapIntKey taken(std::move(v));
    reset(Type::INT_KEY_MAP);
    *_field.intKeyMapVal = std::move(taken);
    return *this;
}

// Types are never converted for the comparison: INTEGER 1 differs from UNSIGNED 1 and from BOOLEAN
// true. Containers compare their elements, in turn through this operator. A NaN equals itself only
// by the identity test; two separate NaN values differ.
bool Value::operator==(const Value& other) const
{
    if (this == &other) return true;
    if (_type != other._type) return false;
    switch (_type) {
    case Type::NONE:
        return true;
    case Type::BYTE:
        return _field.byteVal == other._field.byteVal;
    case Type::INTEGER:
        return _field.intVal == other._field.intVal;
    case Type::UNSIGNED:
        return _field.unsignedVal == other._field.unsignedVal;
    case Type::FLOAT:
        return _field.floatVal == other._field.floatVal;
    case Type::DOUBLE:
        return _field.doubleVal == other._field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal == other._field.boolVal;
    case Type::STRING:
        return *_field.strVal == *other._field.strVal;
    case Type::VECTOR:
        return *_field.vectorVal == *other._field.vectorVal;
    case Type::MAP:
        return *_field.mapVal == *other._field.mapVal;
    case Type::INT_KEY_MAP:
        return *_field.intKeyMapVal == *other._field.intKeyMapVal;
    }
    return false;
}

// Keeps the low eight bits, so INTEGER 300 and STRING "300" both give 44. NONE and containers give
// 0.
unsigned char Value::asByte() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return static_cast<unsigned char>(_field.intVal);
    case Type::UNSIGNED:
        return static_cast<unsigned char>(_field.unsignedVal);
    case Type::FLOAT:
        // Going through int makes negative values wrap predictably: -1.0 becomes -1 and then 255.
        // The truncated value must fit an int.
        return static_cast<unsigned char>(static_cast<int>(_field.floatVal));
    case Type::DOUBLE:
        return static_cast<unsigned char>(static_cast<int>(_field.doubleVal));
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        return static_cast<unsigned char>(std::atoi(_field.strVal->c_str()));
    default:
        return 0;
    }
}

// Fractions are cut toward zero, so 2.9 gives 2 and -2.9 gives -2. A string is read up to its
// first non-digit: "12px" gives 12, and text with no leading number gives 0.
int Value::asInt() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return _field.intVal;
    case Type::UNSIGNED:
        return static_cast<int>(_field.unsignedVal);
    case Type::FLOAT:
        return static_cast<int>(_field.floatVal);
    case Type::DOUBLE:
        return static_cast<int>(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1 : 0;
    case Type::STRING:
        return std::atoi(_field.strVal->c_str());
    default:
        return 0;
    }
}

// Negative integers wrap, so INTEGER -1 gives 4294967295. Floating-point values must be above -1
// and within range once truncated.
unsigned int Value::asUnsignedInt() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal;
    case Type::INTEGER:
        return static_cast<unsigned int>(_field.intVal);
    case Type::UNSIGNED:
        return _field.unsignedVal;
    case Type::FLOAT:
        return static_cast<unsigned int>(_field.floatVal);
    case Type::DOUBLE:
        return static_cast<unsigned int>(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1u : 0u;
    case Type::STRING:
        // strtoul reads numbers beyond the int range, such as "3000000000", which atoi cannot
        // represent.
        return static_cast<unsigned int>(std::strtoul(_field.strVal->c_str(), nullptr, 10));
    default:
        return 0;
    }
}

// Integers beyond 2^24 may round: 16777217 becomes 16777216.
float Value::asFloat() const
{
    switch (_type) {
    case Type::BYTE:
        return static_cast<float>(_field.byteVal);
    case Type::INTEGER:
        return static_cast<float>(_field.intVal);
    case Type::UNSIGNED:
        return static_cast<float>(_field.unsignedVal);
    case Type::FLOAT:
        return _field.floatVal;
    case Type::DOUBLE:
        return static_cast<float>(_field.doubleVal);
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0f : 0.0f;
    case Type::STRING:
        return static_cast<float>(utils::atof(_field.strVal->c_str()));
    default:
        return 0.0f;
    }
}

// Strings keep at most seven decimals, as utils::atof cuts the rest: "0.123456789" gives
// 0.1234567. A DOUBLE written by asString and read back here can therefore lose precision.
double Value::asDouble() const
{
    switch (_type) {
    case Type::BYTE:
        return static_cast<double>(_field.byteVal);
    case Type::INTEGER:
        return static_cast<double>(_field.intVal);
    case Type::UNSIGNED:
        return static_cast<double>(_field.unsignedVal);
    case Type::FLOAT:
        return static_cast<double>(_field.floatVal);
    case Type::DOUBLE:
        return _field.doubleVal;
    case Type::BOOLEAN:
        return _field.boolVal ? 1.0 : 0.0;
    case Type::STRING:
        return utils::atof(_field.strVal->c_str());
    default:
        return 0.0;
    }
}

bool Value::asBool() const
{
    switch (_type) {
    case Type::BYTE:
        return _field.byteVal != 0;
    case Type::INTEGER:
        return _field.intVal != 0;
    case Type::UNSIGNED:
        return _field.unsignedVal != 0;
    case Type::FLOAT:
        return _field.floatVal != 0.0f;
    case Type::DOUBLE:
        return _field.doubleVal != 0.0;
    case Type::BOOLEAN:
        return _field.boolVal;
    case Type::STRING:
        // Just these two exact spellings are false; "False", "0.0" and a string with no characters
        // are true.
        return !(*_field.strVal == "0" || *_field.strVal == "false");
    default:
        return false;
    }
}

// NONE and containers give an empty string; getDescription is the way to print their contents.
std::string Value::asString() const
{
    char buffer[512];
    switch (_type) {
    case Type::BYTE:
        // A byte becomes one character, not digits: BYTE 65 gives "A", while INTEGER 65 gives
        // "65".
        return std::string(1, static_cast<char>(_field.byteVal));
    case Type::INTEGER:
        return std::to_string(_field.intVal);
    case Type::UNSIGNED:
        return std::to_string(_field.unsignedVal);
    case Type::FLOAT:
        // The largest float has 39 digits before the point, so sign, point and seven decimals fit
        // the buffer easily.
        snprintf(buffer, sizeof buffer, "%.7f", static_cast<double>(_field.floatVal));
        return buffer;
    case Type::DOUBLE: {
        // Large doubles need more than a fixed buffer in fixed notation.
        int needed = snprintf(nullptr, 0, "%.16f", _field.doubleVal);
        std::string text(static_cast<size_t>(needed), '\0');
        // The needed length excludes the terminator, so the size passed is one larger; the final
        // null lands on the string's own terminator.
        snprintf(text.data(), text.size() + 1, "%.16f", _field.doubleVal);
        return text;
    }
    case Type::BOOLEAN:
        return _field.boolVal ? "true" : "false";
    case Type::STRING:
        return *_field.strVal;
    default:
        return std::string();
    }
}

// The container accessors neither check nor convert: getType() must already match. The reference
// is to this value's own container and stays so until the value changes type, is moved to or from,
// or is destroyed.
ValueVector& Value::asValueVector() { return *_field.vectorVal; }
const ValueVector& Value::asValueVector() const { return *_field.vectorVal; }
ValueMap& Value::asValueMap() { return *_field.mapVal; }
const ValueMap& Value::asValueMap() const { return *_field.mapVal; }
ValueMapIntKey& Value::asIntKeyMap() { return *_field.intKeyMapVal; }
const ValueMapIntKey& Value::asIntKeyMap() const { return *_field.intKeyMapVal; }

namespace {

// Declared ahead because dumpMap and dump call each other for nested containers.
void dump(const Value& value, int depth, std::string& out);

// Serves both map types, with keyText turning a key into text. A top-level map of a to 1 prints
// "{", then a tab and "a: 1", then "}", each on its own line. Entries follow the map's iteration
// order.
template <typename Map, typename KeyText> void dumpMap(const Map& map, int depth, std::string& out, KeyText keyText)
{
    // A nested container follows its "key: " label, so the bracket is moved to a line of its own.
    if (depth > 0) out += '\n';
    out.append(static_cast<size_t>(depth), '\t');
    out += "{\n";
    for (const auto& [key, element] : map) {
        out.append(static_cast<size_t>(depth + 1), '\t');
        out += keyText(key);
        out += ": ";
        dump(element, depth + 1, out);
    }
    out.append(static_cast<size_t>(depth), '\t');
    out += "}\n";
}

// Each branch ends its output with a newline, so callers add none after an element. The vector [5,
// 7] prints its elements as "0: 5" and "1: 7" between bracket lines.
void dump(const Value& value, int depth, std::string& out)
{
    switch (value.getType()) {
    case Value::Type::VECTOR: {
        if (depth > 0) out += '\n';
        out.append(static_cast<size_t>(depth), '\t');
        out += "[\n";
        size_t index = 0;
        for (const Value& element : value.asValueVector()) {
            out.append(static_cast<size_t>(depth + 1), '\t');
            out += std::to_string(index++);
            out += ": ";
            // The child's brackets are indented by depth + 1 tabs, which lines them up with this
            // element's index.
            dump(element, depth + 1, out);
        }
        out.append(static_cast<size_t>(depth), '\t');
        out += "]\n";
        break;
    }
    case Value::Type::MAP:
        dumpMap(value.asValueMap(), depth, out, [](const std::string& key) { return key; });
        break;
    case Value::Type::INT_KEY_MAP:
        dumpMap(value.asIntKeyMap(), depth, out, [](int key) { return std::to_string(key); });
        break;
    default:
        // Strings appear without quotes, and NONE leaves just the line break.
        out += value.asString();
        out += '\n';
        break;
    }
}

} // namespace

// The text begins and ends with a newline: INTEGER 5 gives a newline, "5" and another newline.
std::string Value::getDescription() const
{
    std::string out = "\n";
    dump(*this, 0, out);
    return out;
}

// Deleting a container runs the destructors of its elements, which call clear in turn, so a whole
// tree is released. Ending at NONE makes a second call harmless.
void Value::clear()
{
    switch (_type) {
    case Type::STRING:
        delete _field.strVal;
        break;
    case Type::VECTOR:
        delete _field.vectorVal;
        break;
    case Type::MAP:
        delete _field.mapVal;
        break;
    case Type::INT_KEY_MAP:
        delete _field.intKeyMapVal;
        break;
    default:
        break;
    }
    _field.doubleVal = 0;
    _field.strVal = nullptr;
    _type = Type::NONE;
}

// Prepares the payload for type. When the type is unchanged the old contents stay, so the caller
// must overwrite them.
void Value::reset(Type type)
{
    if (_type == type) return;
    clear();
    switch (type) {
    case Type::STRING:
        _field.strVal = new std::string();
        break;
    case Type::VECTOR:
        _field.vectorVal = new ValueVector();
        break;
    case Type::MAP:
        _field.mapVal = new ValueMap();
        break;
    case Type::INT_KEY_MAP:
        _field.intKeyMapVal = new ValueMapIntKey();
        break;
    default:
        break;
    }
    // Set last, so if an allocation throws, the value is still the NONE that clear left and does
    // not claim a payload it lacks.
    _type = type;
}

} // namespace tern
