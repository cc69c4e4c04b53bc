// writeFileAtomically: replaces a file's contents as one step.
//
//     if (!writeFileAtomically("/home/me/.local/share/tern/save.plist", xml.data(), xml.size()))
//         log("could not save");
//
// The bytes go to a new temporary file in the same directory, which is
// flushed, synced and closed, and only then renamed over the target. A crash
// or a full disk leaves either the old file or the new one, never a part.
// A writer killed mid-way leaves its temporary file behind:
// removeStaleTemporaryFiles clears those of a directory at start.
#pragma once

#include <cstddef>
#include <string>

namespace tern {

// Writes size bytes to path; true only when every step succeeded.
bool writeFileAtomically(const std::string& path, const void* bytes, size_t size);

// Removes the temporary files that writers of directory left behind when they
// were killed (those whose process no longer runs); answers how many went.
int removeStaleTemporaryFiles(const std::string& directory);

} // namespace tern
