// Where a download may write: storage paths resolved inside the directory
// that the downloader's owner named, never outside it (internal header).
//
//     std::string why;
//     std::string full = resolveStoragePath("/home/me/.local/share/tern/", "levels/7.plist", &why);
//     if (full.empty() || !createParentDirectories(root, full, &why)) fail(why);
#pragma once

#include <string>

namespace tern::network {

// The full path of storagePath inside root: a relative path is taken below
// root, an absolute one must already lie inside it. Empty (with the reason)
// for a path with a ".." part, one outside root, a "file://" URL, or one
// that names root itself.
std::string resolveStoragePath(const std::string& root, const std::string& storagePath, std::string* why);

// Creates the directories above fullPath, then checks that their real
// location (links followed) is still inside root's.
bool createParentDirectories(const std::string& root, const std::string& fullPath, std::string* why);

} // namespace tern::network
