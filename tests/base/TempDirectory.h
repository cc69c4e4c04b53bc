// A fresh directory under /tmp for one test, removed with everything in it
// when the object goes.
#pragma once

#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace tern::test {

class TempDirectory {
public:
    TempDirectory()
    {
        char pattern[] = "/tmp/tern-files-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        _path = made ? std::string(made) + "/" : std::string();
    }
    ~TempDirectory()
    {
        if (!_path.empty())
            ::nftw(
                _path.c_str(), [](const char* p, const struct stat*, int, struct FTW*) { return std::remove(p); }, 16,
                FTW_DEPTH | FTW_PHYS);
    }
    TempDirectory(const TempDirectory&) = delete;
    TempDirectory& operator=(const TempDirectory&) = delete;

    // The directory, ending with "/".
    const std::string& path() const { return _path; }
    // path() + relative.
    std::string operator/(const std::string& relative) const { return _path + relative; }

    // Writes a file (creating its parent directories) and returns its full path.
    std::string write(const std::string& relative, const std::string& contents) const
    {
        for (size_t pos = relative.find('/'); pos != std::string::npos; pos = relative.find('/', pos + 1))
            ::mkdir((_path + relative.substr(0, pos)).c_str(), 0755);
        const std::string full = _path + relative;
        std::ofstream(full, std::ios::binary) << contents;
        return full;
    }
    // Creates a directory (and its parents) and returns its full path with "/".
    std::string mkdir(const std::string& relative) const
    {
        const std::string withSlash = relative + "/";
        for (size_t pos = withSlash.find('/'); pos != std::string::npos; pos = withSlash.find('/', pos + 1))
            ::mkdir((_path + withSlash.substr(0, pos)).c_str(), 0755);
        return _path + withSlash;
    }

private:
    std::string _path;
};

// The whole contents of a file ("" when it can't be read).
inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace tern::test
