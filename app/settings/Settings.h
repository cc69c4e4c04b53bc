// Settings: the program's configuration values (backend address and keys, ad
// identifiers, web page addresses). Defaults come from "settings.json" in the
// resources; a file of the same form in the user's configuration folder
// ($XDG_CONFIG_HOME/tern/settings.json, else ~/.config/tern/settings.json)
// overrides them key by key.
//
//     Settings& s = Settings::instance();
//     std::string server = s.get("backend.server");        // "" when unset
//     s.set("backend.server", "http://127.0.0.1:1337/parse"); // tests, local play
//
// Values are strings. Secrets (keys, signatures) are read here and handed to
// their client; nothing in this module logs a value.
#pragma once

#include <map>
#include <string>

class Settings {
public:
    static Settings& instance();

    // Reads the defaults from text (JSON object of strings), then the override
    // file if present. Later calls replace what was loaded. False when the
    // defaults could not be read.
    bool load(const std::string& defaultsJson, const std::string& overridePath);
    // load() with the resources' "settings.json" and the user's override file.
    bool loadDefaultFiles();
    // The user's override file path.
    static std::string userOverridePath();

    std::string get(const std::string& key, const std::string& fallback = "") const;
    void set(const std::string& key, const std::string& value);
    void clear();

private:
    bool merge(const std::string& json, const char* origin);
    std::map<std::string, std::string> _values;
};
