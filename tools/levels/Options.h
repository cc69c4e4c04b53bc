// Command-line options of the level tool: --name value pairs and flags.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace levelrun {

class Options {
public:
    // Reads argv[first..]; false (with a message) on a stray word or an option it does not know.
    bool parse(int argc, char** argv, int first, const std::vector<std::string>& valued,
               const std::vector<std::string>& flags);
    bool has(const std::string& name) const { return _values.count(name) > 0; }
    std::string text(const std::string& name, const std::string& fallback) const;
    int number(const std::string& name, int fallback) const;
    double real(const std::string& name, double fallback) const;

private:
    std::map<std::string, std::string> _values;
};

// "2-70", "5" or "3,7,12-14" as a list of numbers.
std::vector<int> numberSpan(const std::string& text);

} // namespace levelrun
