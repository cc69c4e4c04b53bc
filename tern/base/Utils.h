// utils: small stateless helpers for numbers, time and languages.
//
//     double x = tern::utils::atof("3.141592653589");    // 3.1415926
//     auto ids = tern::utils::parseIntegerList("1 -2 3"); // {1, -2, 3}
//     int side = tern::tnNextPOT(300);                    // 512
//     int64_t now = tern::utils::getTimeInMilliseconds();
#pragma once

#include <cstdint>
#include <vector>

#include "tern/base/LanguageType.h"

namespace tern {

// The smallest power of two not below x (0 gives 0).
int tnNextPOT(int x);

namespace utils {

// Parses a decimal number, keeping at most seven digits after the first '.'
// (an exponent that follows is kept); 0 for null.
double atof(const char* text);

// Wall-clock time in milliseconds.
int64_t getTimeInMilliseconds();

// The language whose two-letter code starts the given text; ENGLISH when none matches.
LanguageType getLanguageTypeByISO2(const char* code);

// Reads base-10 integers one after another until no number can be read;
// each is clamped to 64 bits and stored as its low 32 bits.
std::vector<int32_t> parseIntegerList(const char* text);

} // namespace utils
} // namespace tern
