/*
 * Converts between property-list bytes and Value trees by way of libplist's node trees. Reading
 * checks the nesting first, parses, then copies the nodes recursively into Values; writing builds
 * a node tree recursively and lets the library render it as XML or binary. A PlistPtr owns each
 * tree while work goes on, so an early return frees what was built so far.
 */
#include "tern/base/PropertyList.h"

#include <plist/plist.h>

#include "tern/base/PropertyListScan.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>

namespace tern {

namespace {

// Frees a node together with everything below it, so only a root or a container not yet attached
// to a parent may be owned this way.
struct PlistDeleter {
    void operator()(void* node) const { plist_free(static_cast<plist_t>(node)); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

// Recurses once per container level; checkPropertyListShape has bounded that depth before parsing.
// The result copies all it needs, and the node stays with the caller.
Value valueFromNode(plist_t node)
{
    switch (plist_get_node_type(node)) {
    case PLIST_STRING: {
        // Read through the pointer and length: a string may hold a NUL, which
        // the copying accessor aborts on. The NUL and what follows it are kept.
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return Value(text ? std::string(text, static_cast<size_t>(length)) : std::string());
    }
    case PLIST_BOOLEAN: {
        uint8_t flag = 0;
        plist_get_bool_val(node, &flag);
        return Value(flag != 0);
    }
    case PLIST_REAL: {
        // Every real of a property-list file is double precision.
        double real = 0;
        plist_get_real_val(node, &real);
        return Value(real);
    }
    case PLIST_UINT: {
        // Integers keep their low 32 bits, read as signed.
        uint64_t raw = 0;
        plist_get_uint_val(node, &raw);
        // For example, 4294967295 becomes -1 and 4294967296 becomes 0.
        return Value(static_cast<int>(static_cast<uint32_t>(raw)));
    }
    case PLIST_DICT: {
        ValueMap map;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        for (;;) {
            char* key = nullptr;
            plist_t item = nullptr;
            plist_dict_next_item(node, it, &key, &item);
            // A null item marks the end of the dictionary; free accepts a null key.
            if (!item) {
                std::free(key);
                break;
            }
            // The map copies the key, so the library's allocation can be freed right after.
            map[key ? std::string(key) : std::string()] = valueFromNode(item);
            std::free(key);
        }
        std::free(it);
        return Value(std::move(map));
    }
    case PLIST_ARRAY: {
        // The iterator walks the items in order; indexing would start from
        // the front for each item.
        ValueVector vector;
        vector.reserve(plist_array_get_size(node));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item) break;
            vector.push_back(valueFromNode(item));
        }
        std::free(it);
        return Value(std::move(vector));
    }
    // An item with no Value form does not fail the read: it becomes NONE in its place, so the
    // items after it in an array keep their positions.
    default:
        return Value();
    }
}

// Null when the value (or a part of it) has no property-list form.
plist_t nodeFromValue(const Value& value)
{
    switch (value.getType()) {
    case Value::Type::BYTE:
        return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(value.asByte()))));
    case Value::Type::INTEGER:
        // Sign-extended to 64 bits: -1 goes in as 0xFFFFFFFFFFFFFFFF, whose low 32 bits
        // valueFromNode reads back as -1.
        return plist_new_uint(static_cast<uint64_t>(static_cast<int64_t>(value.asInt())));
    case Value::Type::UNSIGNED:
        return plist_new_uint(value.asUnsignedInt());
    case Value::Type::FLOAT:
        return plist_new_real(value.asFloat());
    case Value::Type::DOUBLE:
        return plist_new_real(value.asDouble());
    case Value::Type::BOOLEAN:
        return plist_new_bool(value.asBool() ? 1 : 0);
    case Value::Type::STRING:
        return plist_new_string(value.asString().c_str());
    case Value::Type::VECTOR: {
        // Owned here until release(): when an element has no form, the return frees the array and
        // the items already appended.
        PlistPtr array(plist_new_array());
        for (const Value& element : value.asValueVector()) {
            plist_t item = nodeFromValue(element);
            if (!item) return nullptr;
            // The array takes ownership of the item, so it must not be freed separately.
            plist_array_append_item(array.get(), item);
        }
        return array.release();
    }
    case Value::Type::MAP: {
        PlistPtr dict(plist_new_dict());
        for (const auto& [key, element] : value.asValueMap()) {
            plist_t item = nodeFromValue(element);
            if (!item) return nullptr;
            plist_dict_set_item(dict.get(), key.c_str(), item);
        }
        return dict.release();
    }
    default:
        return nullptr;
    }
}

} // namespace

bool propertyListToValue(const char* bytes, size_t size, Value& out)
{
    // The parser takes a 32-bit length; a larger size would be cut short by the cast below.
    if (!bytes || size == 0 || size > std::numeric_limits<uint32_t>::max()) return false;
    // The parser and the conversion below recurse: check the nesting first.
    if (!checkPropertyListShape(bytes, size)) return false;
    plist_t root = nullptr;
    plist_from_memory(bytes, static_cast<uint32_t>(size), &root);
    // The root stays null when parsing fails, so it serves as the test; out is then left
    // untouched.
    if (!root) return false;
    PlistPtr owner(root);
    out = valueFromNode(root);
    return true;
}

bool valueToPropertyList(const Value& value, std::string& xml)
{
    PlistPtr root(nodeFromValue(value));
    if (!root) return false;
    char* text = nullptr;
    uint32_t length = 0;
    plist_to_xml(root.get(), &text, &length);
    if (!text) return false;
    // The string is written only on success and copies the text, since the library's buffer is
    // freed next.
    xml.assign(text, length);
    plist_to_xml_free(text);
    return true;
}

bool valueToBinaryPropertyList(const Value& value, std::string& bytes)
{
    PlistPtr root(nodeFromValue(value));
    if (!root) return false;
    char* data = nullptr;
    uint32_t length = 0;
    plist_to_bin(root.get(), &data, &length);
    if (!data) return false;
    // The explicit length matters: binary data holds zero bytes, at which a plain C string would
    // end.
    bytes.assign(data, length);
    plist_to_bin_free(data);
    return true;
}

} // namespace tern
