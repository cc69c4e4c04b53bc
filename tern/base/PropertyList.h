// PropertyList: property lists (XML or binary) to Value trees and back.
//
//     Value root;
//     if (propertyListToValue(bytes, size, root) && root.getType() == Value::Type::MAP) ...
//     std::string xml;
//     bool ok = valueToPropertyList(Value(map), xml);
//
// Reading refuses lists nested deeper than 512 containers (see
// PropertyListScan.h). A string keeps a NUL it holds and the bytes after it;
// writing stops a string at its first NUL.
//
// Reading: strings, booleans, integers (as 32-bit INTEGER), reals (as DOUBLE),
// dictionaries and arrays map to Value; dates and data become NONE. Writing
// maps every Value except NONE and INT_KEY_MAP, which a property list cannot
// hold.
#pragma once

#include <cstddef>
#include <string>

#include "tern/base/Value.h"

namespace tern {

// Parses an XML or binary property list; false when the bytes are not one.
bool propertyListToValue(const char* bytes, size_t size, Value& out);

// Renders value as an XML property list; false when some part has no
// property-list form (NONE or INT_KEY_MAP anywhere in the tree).
bool valueToPropertyList(const Value& value, std::string& xml);

// The same in the binary format.
bool valueToBinaryPropertyList(const Value& value, std::string& bytes);

} // namespace tern
