/*
 * Writes go through a temporary file beside the target, and the clean-up reads the writer's
 * process id back out of such names. temporaryName and writerOfTemporary mirror each other, so a
 * change of the name format belongs in both. After the open, a failed step skips the ones that
 * follow except the close, and the temporary file is unlinked.
 */
#include "tern/base/AtomicFileWriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace tern {

namespace {

// Keeps the names of threads in one process apart; the process id separates processes.
std::atomic<unsigned> s_tempCounter{0};

bool writeAll(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        // write may take fewer bytes than asked, so the loop goes on with the rest. A result of 0
        // counts as failure, as retrying it could loop forever.
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return false;
        bytes += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

constexpr const char* kTempSuffix = ".tmp";

// The temporary name of a write: ".<name>.<pid>.<counter>.tmp" beside the target.
std::string temporaryName(const std::string& name, long pid, unsigned counter)
{
    return "." + name + "." + std::to_string(pid) + "." + std::to_string(counter) + kTempSuffix;
}

// The writer's process id of a temporary name, or 0 when the name is not one.
long writerOfTemporary(const std::string& file)
{
    const std::string suffix = kTempSuffix;
    if (file.size() <= 1 + suffix.size() || file[0] != '.' ||
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) != 0)
        return 0;
    // ... "." pid "." counter, read from the end: the target's name may hold dots.
    const std::string stem = file.substr(0, file.size() - suffix.size());
    // For ".save.plist.812.3.tmp" the stem is ".save.plist.812.3": the last dot precedes counter
    // 3, the one before it precedes process id 812.
    const size_t counterDot = stem.rfind('.');
    if (counterDot == std::string::npos || counterDot == 0) return 0;
    const size_t pidDot = stem.rfind('.', counterDot - 1);
    if (pidDot == std::string::npos || pidDot == 0) return 0;
    auto digits = [](const std::string& text) {
        return !text.empty() && text.size() < 12 && text.find_first_not_of("0123456789") == std::string::npos;
    };
    const std::string pid = stem.substr(pidDot + 1, counterDot - pidDot - 1);
    if (!digits(pid) || !digits(stem.substr(counterDot + 1))) return 0;
    return std::stol(pid);
}

// Signal 0 delivers nothing and just tests that the process exists. EPERM means it exists under
// another user, so its file is kept.
bool processRuns(long pid) { return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM; }

} // namespace

int removeStaleTemporaryFiles(const std::string& directory)
{
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return 0;
    std::string prefix = directory;
    if (!prefix.empty() && prefix.back() != '/') prefix += '/';
    int removed = 0;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string file = entry->d_name;
        const long pid = writerOfTemporary(file);
        // The 0 of a foreign name must not reach kill, where it would address the caller's own
        // process group.
        if (pid <= 0 || processRuns(pid)) continue;
        if (::unlink((prefix + file).c_str()) == 0) ++removed;
    }
    ::closedir(dir);
    return removed;
}

bool writeFileAtomically(const std::string& path, const void* bytes, size_t size)
{
    if (path.empty() || path.back() == '/') return false;
    size_t slash = path.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);

    // A fresh name next to the target, so the rename stays on one file system.
    std::string tempPath;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = dir + temporaryName(name, ::getpid(), s_tempCounter.fetch_add(1));
        // O_EXCL makes a taken name fail with EEXIST, and the next attempt draws a new counter.
        // Other errors give up at once.
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;

    // An existing file keeps its permissions.
    struct stat st;
    bool ok = true;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ok = ::fchmod(fd, st.st_mode & 07777) == 0;

    ok = ok && writeAll(fd, static_cast<const char*>(bytes), size);
    // Syncing before the rename keeps a crash from leaving the target's name on data that never
    // reached the disk.
    ok = ok && ::fsync(fd) == 0;
    // close stands first in the expression so that the descriptor is closed even after an earlier
    // failure.
    ok = (::close(fd) == 0) && ok;
    ok = ok && std::rename(tempPath.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(tempPath.c_str());
    return ok;
}

} // namespace tern
