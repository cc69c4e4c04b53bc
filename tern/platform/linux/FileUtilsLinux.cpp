/*
 * Locates the program's resource and writable folders and checks whether paths exist. The
 * constructor leaves the resource root either empty or ending in a slash, so a relative path can
 * simply be appended. The writable folder is worked out and created on request.
 */
#include "tern/platform/linux/FileUtilsLinux.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <vector>

#include "tern/base/Log.h"

namespace tern {

namespace {

// The folder below the data home that belongs to this program.
constexpr const char* kProgramFolder = "tern/";

std::string dataHome()
{
    // XDG_DATA_HOME counts only when it is absolute.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return xdg;
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        // Without an absolute HOME, the user database supplies the home directory.
        struct passwd* pw = ::getpwuid(::getuid());
        home = pw ? pw->pw_dir : nullptr;
    }
    if (!home || home[0] != '/') return "";
    return std::string(home) + "/.local/share";
}

// mkdir -p; true when the directory exists afterwards.
bool makeDirectories(const std::string& path)
{
    // Starting at index 1 skips the leading slash. For /home/a/x the loop makes /home, then
    // /home/a; the last part follows below.
    for (size_t pos = path.find('/', 1); pos != std::string::npos; pos = path.find('/', pos + 1)) {
        const std::string prefix = path.substr(0, pos);
        if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return false;
    struct stat st;
    // A plain file at this path also gives EEXIST, so stat confirms a directory.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

} // namespace

FileUtilsLinux::FileUtilsLinux() : FileUtilsLinux(executableResourceRoot()) {}

FileUtilsLinux::FileUtilsLinux(const std::string& resourceRoot)
{
    _defaultResRootPath = resourceRoot;
    if (!_defaultResRootPath.empty() && _defaultResRootPath.back() != '/') _defaultResRootPath += '/';
}

std::string FileUtilsLinux::executableResourceRoot()
{
    std::vector<char> buffer(PATH_MAX);
    ssize_t length = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink cuts a long result silently, so a completely filled buffer counts as failure.
    if (length <= 0 || static_cast<size_t>(length) >= buffer.size()) {
        log("FileUtils: cannot find the executable; no resource folder");
        return "";
    }
    std::string exe(buffer.data(), static_cast<size_t>(length));
    size_t slash = exe.rfind('/');
    if (slash == std::string::npos) return "";
    return exe.substr(0, slash + 1) + "resources/";
}

std::string FileUtilsLinux::getWritablePath() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (!_writablePath.empty()) return _writablePath;
    // The result is not stored: each such call reads the environment again, and existing folders
    // pass as EEXIST.
    const std::string home = dataHome();
    if (home.empty()) return "";
    std::string path = home;
    if (path.back() != '/') path += '/';
    path += kProgramFolder;
    if (!makeDirectories(path.substr(0, path.size() - 1)))
        log("FileUtils: cannot create the writable directory %s", path.c_str());
    return path;
}

bool FileUtilsLinux::isFileExistInternal(const std::string& path) const
{
    if (path.empty()) return false;
    std::string probe = path;
    if (!isAbsolutePath(path)) {
        if (_defaultResRootPath.empty()) return false;
        probe = _defaultResRootPath + path;
    }
    struct stat st;
    // stat follows links and accepts directories, so a folder counts as existing and a dangling
    // link does not.
    return ::stat(probe.c_str(), &st) == 0;
}

} // namespace tern
