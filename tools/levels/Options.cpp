/*
 * Turns command-line words into a name-to-text map that the typed getters read later. The caller
 * says which names take a value and which are flags; parse stops with a message at the first word
 * that fits neither, keeping what it stored before. Numbers are converted only when asked for.
 */
#include "Options.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace levelrun {

bool Options::parse(int argc, char** argv, int first, const std::vector<std::string>& valued,
                    const std::vector<std::string>& flags)
{
    for (int i = first; i < argc; ++i) {
        std::string word = argv[i];
        if (word.rfind("--", 0) != 0) {
            std::fprintf(stderr, "unexpected '%s'\n", word.c_str());
            return false;
        }
        word = word.substr(2);
        std::string value;
        if (const size_t eq = word.find('='); eq != std::string::npos) {
            value = word.substr(eq + 1);
            word = word.substr(0, eq);
        }
        // For a flag only its presence counts: text after an equals sign is dropped.
        if (std::find(flags.begin(), flags.end(), word) != flags.end()) {
            _values[word] = "1";
        } else if (std::find(valued.begin(), valued.end(), word) != valued.end()) {
            // An empty value, also from "--name=", takes the next argument whatever it looks like.
            // A repeated option keeps its last value.
            if (value.empty()) {
                if (i + 1 >= argc) {
                    std::fprintf(stderr, "--%s needs a value\n", word.c_str());
                    return false;
                }
                value = argv[++i];
            }
            _values[word] = value;
        } else {
            std::fprintf(stderr, "unknown option --%s\n", word.c_str());
            return false;
        }
    }
    return true;
}

std::string Options::text(const std::string& name, const std::string& fallback) const
{
    const auto it = _values.find(name);
    return it == _values.end() ? fallback : it->second;
}

// The fallback stands in for a missing option only; text that is no number gives 0.
int Options::number(const std::string& name, int fallback) const
{
    const auto it = _values.find(name);
    return it == _values.end() ? fallback : std::atoi(it->second.c_str());
}

double Options::real(const std::string& name, double fallback) const
{
    const auto it = _values.find(name);
    return it == _values.end() ? fallback : std::atof(it->second.c_str());
}

// Reads numbers and inclusive ranges in the order given, keeping duplicates: "3,7-9" gives 3, 7,
// 8, 9. A part that does not start with a number is skipped, and a reversed range such as "9-7"
// adds nothing.
std::vector<int> numberSpan(const std::string& text)
{
    std::vector<int> out;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        int a = 0, b = 0;
        const int n = std::sscanf(part.c_str(), "%d-%d", &a, &b);
        if (n < 1) continue;
        if (n < 2) b = a;
        for (int v = a; v <= b; ++v)
            out.push_back(v);
    }
    return out;
}

} // namespace levelrun
