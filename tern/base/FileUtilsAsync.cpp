// The asynchronous forms of FileUtils: names are resolved on the calling
// thread, the file work runs on the task pool's I/O worker, and the result is
// handed to the callback on the main thread through the Scheduler.
#include <utility>

#include "tern/base/AsyncTaskPool.h"
#include "tern/base/FileUtils.h"
#include "tern/base/Scheduler.h"

namespace tern {

namespace {

// Shared path of the asynchronous forms. Callers name Result explicitly and Action is deduced from
// their lambda. Each lambda captures its arguments by value, because the caller's references may
// be gone by the time the worker runs.
template <typename Result, typename Action>
void performOperationOffthread(Action action, std::function<void(Result)> callback)
{
    // The pool's own completion callback is left empty; the result travels in the nested closure
    // below instead, so it arrives typed.
    AsyncTaskPool::getInstance()->enqueue(AsyncTaskPool::TaskType::TASK_IO, AsyncTaskPool::TaskCallBack(), nullptr,
                                          [action = std::move(action), callback = std::move(callback)] {
                                              // The action runs before the scheduler is looked up,
                                              // so without a scheduler the file work is still done
                                              // but the callback is dropped.
                                              Result result = action();
                                              if (Scheduler* scheduler = AsyncTaskPool::getScheduler()) {
                                                  scheduler->performFunctionInEngineThread(
                                                      [callback, result = std::move(result)] {
                                                          // An empty callback is allowed and makes the call
                                                          // fire-and-forget; invoking an empty std::function
                                                          // would throw.
                                                          if (callback) callback(result);
                                                      });
                                              }
                                          });
}

} // namespace

void FileUtils::getStringFromFile(const std::string& path, std::function<void(std::string)> callback) const
{
    // Resolving here pins the file: a later change of search paths does not redirect a queued
    // read. The one-argument call on the worker picks the synchronous overload, so this does not
    // recurse.
    const std::string fullPath = fullPathForFilename(path);
    performOperationOffthread<std::string>([fullPath] { return FileUtils::getInstance()->getStringFromFile(fullPath); },
                                           std::move(callback));
}

void FileUtils::getDataFromFile(const std::string& filename, std::function<void(Data)> callback) const
{
    // The worker reads the resolved path; the resource tag is still undone
    // when the caller asked by a relative name, as the synchronous form does.
    const std::string fullPath = fullPathForFilename(filename);
    // Must be judged from the requested name, since the resolved path can be absolute even for a
    // relative request. For example, "title.png" gives true, while "/data/title.png" and "" give
    // false.
    const bool relative = !filename.empty() && !isAbsolutePath(filename);
    performOperationOffthread<Data>(
        [fullPath, relative] {
            Data data = FileUtils::getInstance()->getDataFromFile(fullPath);
            // Harmless if the synchronous read has already restored the bytes: the data then
            // starts with 0x89, not the tag's 0x8A, and no longer matches.
            if (relative) restoreResourceTag(data);
            return data;
        },
        std::move(callback));
}

// The target path is used as given. Looking it up first would turn a file that does not exist yet
// into "".
void FileUtils::writeStringToFile(std::string dataStr, const std::string& fullPath,
                                  std::function<void(bool)> callback) const
{
    performOperationOffthread<bool>(
        [data = std::move(dataStr), fullPath] { return FileUtils::getInstance()->writeStringToFile(data, fullPath); },
        std::move(callback));
}

// Data is taken by value and moved into the closure, which keeps it alive until the worker has
// written it.
void FileUtils::writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback) const
{
    performOperationOffthread<bool>(
        [data = std::move(data), fullPath] { return FileUtils::getInstance()->writeDataToFile(data, fullPath); },
        std::move(callback));
}

// The closure holds its own map, so entries the caller adds or removes after this call do not
// reach the file.
void FileUtils::writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                    std::function<void(bool)> callback) const
{
    performOperationOffthread<bool>(
        [dict = std::move(dict), fullPath] { return FileUtils::getInstance()->writeValueMapToFile(dict, fullPath); },
        std::move(callback));
}

void FileUtils::writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                       std::function<void(bool)> callback) const
{
    // An element without a property-list form shows up as false in the callback, not at the call.
    performOperationOffthread<bool>(
        [vecData = std::move(vecData), fullPath] {
            return FileUtils::getInstance()->writeValueVectorToFile(vecData, fullPath);
        },
        std::move(callback));
}

void FileUtils::isFileExist(const std::string& filename, std::function<void(bool)> callback) const
{
    // A name not yet cached is searched for on the calling thread; the worker then tests just the
    // resolved path.
    const std::string fullPath = fullPathForFilename(filename);
    performOperationOffthread<bool>([fullPath] { return FileUtils::getInstance()->isFileExist(fullPath); },
                                    std::move(callback));
}

// Unlike the file test, the path goes to the worker unresolved, so any search for a relative name
// happens there, with the search state of that moment.
void FileUtils::isDirectoryExist(const std::string& fullPath, std::function<void(bool)> callback) const
{
    performOperationOffthread<bool>([fullPath] { return FileUtils::getInstance()->isDirectoryExist(fullPath); },
                                    std::move(callback));
}

void FileUtils::createDirectory(const std::string& dirPath, std::function<void(bool)> callback) const
{
    // Passed unresolved, because a directory still to be created would resolve to "".
    performOperationOffthread<bool>([dirPath] { return FileUtils::getInstance()->createDirectory(dirPath); },
                                    std::move(callback));
}

// The path is not looked up here, unlike in listFilesAsync; pass the exact directory, as its whole
// contents go too.
void FileUtils::removeDirectory(const std::string& dirPath, std::function<void(bool)> callback) const
{
    performOperationOffthread<bool>([dirPath] { return FileUtils::getInstance()->removeDirectory(dirPath); },
                                    std::move(callback));
}

void FileUtils::removeFile(const std::string& filepath, std::function<void(bool)> callback) const
{
    // A relative name removes the first match in search order: if search paths A and B both hold
    // "a.txt", A's copy is the one deleted.
    const std::string fullPath = fullPathForFilename(filepath);
    performOperationOffthread<bool>([fullPath] { return FileUtils::getInstance()->removeFile(fullPath); },
                                    std::move(callback));
}

// The strings are joined without a separator, so path needs its trailing "/": "/tmp/" and "a" give
// "/tmp/a", but "/tmp" gives "/tmpa".
void FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                           std::function<void(bool)> callback) const
{
    performOperationOffthread<bool>(
        [path, oldname, name] { return FileUtils::getInstance()->renameFile(path, oldname, name); },
        std::move(callback));
}

void FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                           std::function<void(bool)> callback) const
{
    // Both paths are used as given, with no search; the two-argument call selects the synchronous
    // overload.
    performOperationOffthread<bool>(
        [oldfullpath, newfullpath] { return FileUtils::getInstance()->renameFile(oldfullpath, newfullpath); },
        std::move(callback));
}

void FileUtils::getFileSize(const std::string& filepath, std::function<void(long)> callback) const
{
    // An unresolved name becomes "", whose size is 0.
    const std::string fullPath = fullPathForFilename(filepath);
    // The callback can also receive -1, for instance when the file resolved but was gone before
    // the worker queried it.
    performOperationOffthread<long>([fullPath] { return FileUtils::getInstance()->getFileSize(fullPath); },
                                    std::move(callback));
}

void FileUtils::listFilesAsync(const std::string& dirPath, std::function<void(std::vector<std::string>)> callback) const
{
    // Uses the directory lookup and its separate cache; a directory that is not found reaches
    // listFiles as "".
    const std::string fullPath = fullPathForDirectory(dirPath);
    performOperationOffthread<std::vector<std::string>>(
        [fullPath] { return FileUtils::getInstance()->listFiles(fullPath); }, std::move(callback));
}

void FileUtils::listFilesRecursivelyAsync(const std::string& dirPath,
                                          std::function<void(std::vector<std::string>)> callback) const
{
    const std::string fullPath = fullPathForDirectory(dirPath);
    performOperationOffthread<std::vector<std::string>>(
        [fullPath] {
            // The synchronous form appends to its output, so a fresh vector on the worker makes
            // the result hold this listing alone.
            std::vector<std::string> files;
            FileUtils::getInstance()->listFilesRecursively(fullPath, &files);
            return files;
        },
        std::move(callback));
}

} // namespace tern
