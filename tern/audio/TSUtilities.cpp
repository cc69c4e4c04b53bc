/*
 * Resolves relative sound paths through FileUtils; empty paths, absolute paths and names it cannot
 * find come back unchanged.
 */
#include "tern/audio/TSUtilities.h"

#include "tern/base/FileUtils.h"

namespace TernSound {

std::string fullPathFromRelativePath(const std::string& path)
{
    if (path.empty() || path[0] == '/') return path;
    tern::FileUtils* files = tern::FileUtils::getInstance();
    const std::string found = files ? files->fullPathForFilename(path) : std::string();
    return found.empty() ? path : found;
}

} // namespace TernSound
