// writableFilePath: a file of the game in the application's writable directory.
//
//     std::string path = writableFilePath("/profiledata");
//
// The game names its files with a leading "/"; the writable directory already
// ends with one, so the two are joined without doubling it.
#pragma once

#include <string>

std::string writableFilePath(const std::string& name);
