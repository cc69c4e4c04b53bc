// LanguageType: the languages the engine can tell apart by their ISO 639-1 code.
//
//     tern::LanguageType lang = tern::utils::getLanguageTypeByISO2("fr-CA");
//     if (lang == tern::LanguageType::FRENCH) { ... }
//
// The application reports the user's language as one of these.
#pragma once

#include <cstdint>

namespace tern {

enum class LanguageType : int32_t {
    ENGLISH = 0,
    CHINESE,
    FRENCH,
    ITALIAN,
    GERMAN,
    SPANISH,
    DUTCH,
    RUSSIAN,
    KOREAN,
    JAPANESE,
    HUNGARIAN,
    PORTUGUESE,
    ARABIC,
    NORWEGIAN,
    POLISH,
    TURKISH,
    UKRAINIAN,
    ROMANIAN,
    BULGARIAN,
    BELARUSIAN,
};

} // namespace tern
