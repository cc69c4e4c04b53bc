// TSUtilities: where the sound layer finds files.
#pragma once

#include <string>

namespace TernSound {

// A path starting with "/" as it is; otherwise the file found through the
// engine's resource search paths, or the path itself when none exists.
std::string fullPathFromRelativePath(const std::string& path);

} // namespace TernSound
