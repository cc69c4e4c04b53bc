/*
 * Makes a uniquely named temporary folder and swaps it in as the writable path. When that fails
 * _folder stays empty, which tells the destructor that there is nothing to undo.
 */
#include "app/TourProfile.h"

#include <cstdlib>
#include <filesystem>

#include "tern/base/FileUtils.h"
#include "tern/base/Log.h"

TourProfile::TourProfile()
{
    std::error_code error;
    const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
    std::string pattern = (error ? std::filesystem::path("/tmp") : temp) / "tern-tour-XXXXXX";
    // mkdtemp() fills in the six X's in place, so pattern then holds the real name.
    if (!::mkdtemp(pattern.data())) {
        tern::log("tour: no folder of its own could be made in %s", pattern.c_str());
        return;
    }
    _folder = pattern + "/";
    tern::FileUtils* files = tern::FileUtils::getInstance();
    _previous = files->getWritablePath();
    files->setWritablePath(_folder);
    tern::log("tour: playing as a new player in %s", _folder.c_str());
}

TourProfile::~TourProfile()
{
    if (_folder.empty()) return;
    // Restored before the removal, so the writable path never names a deleted folder.
    tern::FileUtils::getInstance()->setWritablePath(_previous);
    std::error_code ignored;
    std::filesystem::remove_all(_folder, ignored);
}
