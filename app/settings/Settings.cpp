/*
 * Keeps configuration as a map from key to text, filled in layers: load() empties the map, merges
 * the defaults and then the override file, so the later layer wins for each key it names.
 * loadDefaultFiles() finds both sources and hands them to load(). get() and set() use the same
 * map, so a value set before a load is lost with it.
 */
#include "app/settings/Settings.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"

Settings& Settings::instance()
{
    static Settings settings;
    return settings;
}

std::string Settings::userOverridePath()
{
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && *config)
        return std::string(config) + "/tern/settings.json";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/tern/settings.json";
    return {};
}

bool Settings::merge(const std::string& text, const char* origin)
{
    const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
    if (!json.is_object()) {
        tern::log("Settings: %s is not a JSON object; ignored", origin);
        return false;
    }
    for (const auto& [key, value] : json.items()) {
        // Numbers and booleans are kept as their JSON text: 8080 becomes "8080" and true becomes
        // "true". A null, array or object is skipped, which leaves an earlier layer's value in
        // place.
        if (value.is_string())
            _values[key] = value.get<std::string>();
        else if (value.is_number() || value.is_boolean())
            _values[key] = value.dump();
    }
    return true;
}

bool Settings::load(const std::string& defaultsJson, const std::string& overridePath)
{
    _values.clear();
    const bool ok = merge(defaultsJson, "the default settings");
    if (!overridePath.empty()) {
        std::ifstream file(overridePath);
        if (file) {
            std::ostringstream text;
            text << file.rdbuf();
            merge(text.str(), "the user's settings file");
        }
    }
    return ok;
}

bool Settings::loadDefaultFiles()
{
    const std::string defaults = tern::FileUtils::getInstance()->getStringFromFile("settings.json");
    // Without defaults, "{}" still lets the user's file load, but the result is false.
    return load(defaults.empty() ? "{}" : defaults, userOverridePath()) && !defaults.empty();
}

std::string Settings::get(const std::string& key, const std::string& fallback) const
{
    auto it = _values.find(key);
    return it == _values.end() ? fallback : it->second;
}

void Settings::set(const std::string& key, const std::string& value) { _values[key] = value; }
void Settings::clear() { _values.clear(); }
