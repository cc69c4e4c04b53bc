/*
 * Joins the writable directory and a file name, dropping one slash where both sides have one.
 */
#include "gameplay/WritableFile.h"

#include "tern/base/FileUtils.h"

std::string writableFilePath(const std::string& name)
{
    std::string dir = tern::FileUtils::getInstance()->getWritablePath();
    if (!dir.empty() && dir.back() == '/' && !name.empty() && name.front() == '/') dir.pop_back();
    return dir + name;
}
