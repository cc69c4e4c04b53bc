/*
 * Keeps file paths inside a root directory in two stages. resolveStoragePath judges the path as
 * text and gives an absolute path, or an empty string on refusal; createParentDirectories then
 * takes that result, makes its directories and checks where they really lie on disk. Both put the
 * reason in why unless it is null.
 */
#include "tern/network/StoragePath.h"

#include <filesystem>
#include <system_error>

namespace tern::network {

namespace fs = std::filesystem;

namespace {

// Whether path lies strictly below dir (both lexically normal and absolute).
bool isBelow(const fs::path& dir, const fs::path& path)
{
    auto d = dir.begin(), p = path.begin();
    // Compares whole elements, so "/data" does not contain "/data2/x" as a string prefix would.
    // The empty element left by a trailing slash ends the root.
    for (; d != dir.end() && !d->empty(); ++d, ++p)
        if (p == path.end() || *d != *p) return false;
    return p != path.end() && !p->empty();
}

fs::path normalRoot(const std::string& root) { return fs::path(root).lexically_normal(); }

} // namespace

std::string resolveStoragePath(const std::string& root, const std::string& storagePath, std::string* why)
{
    auto refuse = [&](const char* reason) {
        if (why) *why = reason;
        return std::string();
    };
    if (root.empty() || !fs::path(root).is_absolute()) return refuse("the downloader has no storage directory");
    if (storagePath.empty()) return refuse("the storage path is empty");
    if (storagePath.rfind("file://", 0) == 0) return refuse("a storage path in URL form is not a file path");
    const fs::path asked(storagePath);
    // Runs before normalising, which would erase the evidence: even "a/../b" is refused.
    for (const auto& part : asked)
        if (part == "..") return refuse("a storage path may not climb with \"..\"");
    const fs::path dir = normalRoot(root);
    const fs::path full = (asked.is_absolute() ? asked : dir / asked).lexically_normal();
    if (!isBelow(dir, full)) return refuse("the storage path lies outside the storage directory");
    return full.string();
}

bool createParentDirectories(const std::string& root, const std::string& fullPath, std::string* why)
{
    std::error_code error;
    const fs::path parent = fs::path(fullPath).parent_path();
    fs::create_directories(parent, error);
    if (error) {
        if (why) *why = error.message();
        return false;
    }
    // Resolves symbolic links, which needs existing directories, hence after creation. If
    // root/levels links to /tmp, the parent becomes /tmp and is refused.
    const fs::path realRoot = fs::canonical(normalRoot(root), error);
    const fs::path realParent = error ? fs::path() : fs::canonical(parent, error);
    // A parent equal to the root is fine: the file lies directly in it.
    if (error || (realParent != realRoot && !isBelow(realRoot, realParent))) {
        if (why) *why = error ? error.message() : "the storage path leads outside the storage directory";
        return false;
    }
    return true;
}

} // namespace tern::network
