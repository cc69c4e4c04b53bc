// PropertyListScan: checks a property list's shape before the parser (which
// recurses, and frees recursively) or the converter sees it (internal header).
//
//     if (!checkPropertyListShape(bytes, size)) return false;   // logged
//
// Refused: nesting of arrays and dictionaries deeper than kMaxPropertyListDepth
// (in either form), a binary list whose objects refer to themselves, and a
// binary dictionary key that holds a NUL (the library aborts on reading one).
#pragma once

#include <cstddef>

namespace tern {

// Deepest nesting of containers accepted; the root container is depth 1.
constexpr int kMaxPropertyListDepth = 512;

// True when the bytes may be handed to the parser; logs the reason otherwise.
// Binary lists that cannot even be walked are refused too; anything that is
// not a binary list is scanned as XML.
bool checkPropertyListShape(const char* bytes, size_t size);

} // namespace tern
