// FileUtilsLinux: FileUtils on Linux.
//
//     FileUtils::getInstance();          // resources/ beside the executable
//     FileUtilsLinux files("/tmp/res/"); // or any resource folder (tests)
//     files.init();
//
// The resource root is the program's resources/ folder, found next to the
// executable (never the working directory). The writable path is the XDG data
// directory of the program: $XDG_DATA_HOME/tern/ or ~/.local/share/tern/,
// created on first use, unless setWritablePath named another.
#pragma once

#include <string>

#include "tern/base/FileUtils.h"

namespace tern {

class FileUtilsLinux : public FileUtils {
public:
    // Uses the resources/ folder beside the running executable.
    FileUtilsLinux();
    // Uses resourceRoot (a "/" is appended when missing).
    explicit FileUtilsLinux(const std::string& resourceRoot);

    // The resources/ folder beside the running executable, ending with "/"; "" when unknown.
    static std::string executableResourceRoot();

    // The stored writable path, or the XDG data directory of the program.
    std::string getWritablePath() const override;
    // Something exists at the path; relative paths are taken under the resource root.
    bool isFileExistInternal(const std::string& path) const override;
};

} // namespace tern
