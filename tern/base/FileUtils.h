// FileUtils: the engine's single file and path service.
//
//     auto* files = FileUtils::getInstance();
//     files->setSearchPaths({"ipad"});
//     std::string path = files->fullPathForFilename("fonts/title.fnt");
//     Data bytes = files->getDataFromFile("title.png");
//
// Relative names are resolved through the search paths (outer loop), the
// resolution directories (inner loop) and the filename lookup dictionary;
// every hit is cached until the search state changes. Relative search paths
// live under the resource root (the program's resources/ folder). Resolution
// state is guarded by one recursive mutex; file work itself runs unlocked.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "tern/base/Data.h"
#include "tern/base/ResizableBuffer.h"
#include "tern/base/Value.h"

namespace tern {

class FileUtils {
public:
    // Result of getContents.
    enum class Status : int32_t {
        OK = 0,
        NotExists = 1,
        OpenFailed = 2,
        ReadFailed = 3,
        NotRegularFileType = 7,
    };

    // The bytes that the resource tool writes over the first four bytes of a
    // PNG signature; getDataFromFile restores them for relative names.
    static constexpr unsigned char RESOURCE_TAG[4] = {0x8A, 'T', 'R', 'N'};

    // The singleton, created on first use; null when it cannot be created.
    static FileUtils* getInstance();
    // Deletes the singleton.
    static void destroyInstance();

    virtual ~FileUtils();
    FileUtils(const FileUtils&) = delete;
    FileUtils& operator=(const FileUtils&) = delete;

    // Puts the resource root on the search paths and the empty resolution directory in place.
    virtual bool init();

    // ---- resolution --------------------------------------------------------

    // Empties the file and directory caches.
    virtual void purgeCachedEntries();
    // The full path of a file, or "" when no candidate exists.
    virtual std::string fullPathForFilename(const std::string& filename) const;
    // A path next to relativeFile (no search, no existence test).
    virtual std::string fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile);
    // The full path of a directory, or "".
    virtual std::string fullPathForDirectory(const std::string& dirPath) const;

    // Installs the filename lookup dictionary from a property-list file.
    virtual void loadFilenameLookupDictionaryFromFile(const std::string& filename);
    // Replaces the filename lookup dictionary (empties the caches).
    virtual void setFilenameLookupDictionary(const ValueMap& filenameLookupDict);
    // The substitute name from the lookup dictionary, or filename itself.
    virtual std::string getNewFilename(const std::string& filename) const;

    // Replaces the resolution directories (a non-empty entry gets a trailing "/").
    virtual void setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder);
    // Adds one resolution directory at the front or the back.
    virtual void addSearchResolutionsOrder(const std::string& order, bool front = false);
    // A copy of the resolution directories.
    virtual std::vector<std::string> getSearchResolutionsOrder() const;

    // Replaces the search paths (relative ones go under the resource root).
    virtual void setSearchPaths(const std::vector<std::string>& searchPaths);
    // A copy of the effective search paths.
    virtual std::vector<std::string> getSearchPaths() const;
    // A copy of the search paths as last requested.
    virtual std::vector<std::string> getOriginalSearchPaths() const;
    // A copy of the file cache (requested name to full path), taken under the lock.
    std::unordered_map<std::string, std::string> getFullPathCache() const;

    // The directory where the program may write.
    virtual std::string getWritablePath() const = 0;
    // Overrides the writable directory (stored as given).
    virtual void setWritablePath(const std::string& writablePath);

    // The process-wide flag consulted when a name cannot be resolved.
    virtual void setPopupNotify(bool notify);
    virtual bool isPopupNotify() const;

    // ---- existence ---------------------------------------------------------

    // Whether a file exists (relative names are resolved and cached).
    virtual bool isFileExist(const std::string& filename) const;
    // Whether a directory exists.
    virtual bool isDirectoryExist(const std::string& dirPath) const;
    // Whether path begins with "/".
    virtual bool isAbsolutePath(const std::string& path) const;
    // The raw per-path tests; no search, no lock.
    virtual bool isFileExistInternal(const std::string& path) const = 0;
    virtual bool isDirectoryExistInternal(const std::string& dirPath) const;

    // The per-candidate steps of resolution; "" when the candidate is missing.
    virtual std::string getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                           const std::string& searchPath) const;
    virtual std::string getFullPathForDirectoryAndFilename(const std::string& directory,
                                                           const std::string& filename) const;

    // ---- reading -----------------------------------------------------------

    // Reads a whole file (resolved by name) into buffer.
    virtual Status getContents(const std::string& filename, ResizableBuffer* buffer) const;
    // The file's bytes as a string; "" (or what was read) on failure.
    virtual std::string getStringFromFile(const std::string& filename) const;
    // The file's bytes; relative names get the resource tag turned back into PNG bytes.
    virtual Data getDataFromFile(const std::string& filename) const;
    // A malloc-ed copy of the file that the caller frees, or null (size 0).
    virtual unsigned char* getFileData(const std::string& filename, const char* mode, ssize_t* size) const;
    // A malloc-ed copy of one zip member that the caller frees, or null (size 0).
    virtual unsigned char* getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                              ssize_t* size) const;

    // A property-list dictionary read from a file; empty on any failure.
    virtual ValueMap getValueMapFromFile(const std::string& filename) const;
    // A property-list dictionary (XML or binary) parsed from bytes.
    virtual ValueMap getValueMapFromData(const char* filedata, int filesize) const;
    // A property-list array read from a file; empty on any failure.
    virtual ValueVector getValueVectorFromFile(const std::string& filename) const;

    // The size of a file in bytes: 0 when a relative name does not resolve, -1 when it can't be queried.
    virtual long getFileSize(const std::string& filepath) const;
    // From the last "." on, lower-cased; "" without a ".".
    virtual std::string getFileExtension(const std::string& filePath) const;
    // The path to hand to the C file interface.
    virtual std::string getSuitableFOpen(const std::string& filenameUtf8) const;

    // ---- writing (each file is replaced whole, through a temporary file) ----

    virtual bool writeStringToFile(const std::string& dataStr, const std::string& fullPath) const;
    virtual bool writeDataToFile(const Data& data, const std::string& fullPath) const;
    // Same as writeValueMapToFile.
    virtual bool writeToFile(const ValueMap& dict, const std::string& fullPath) const;
    // Writes an XML property list; NONE values are left out.
    virtual bool writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const;
    // Writes an XML property list; false when an element has no property-list form.
    virtual bool writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) const;
    // Erase NONE values in place, recursively.
    virtual void valueMapCompact(ValueMap& valueMap) const;
    virtual void valueVectorCompact(ValueVector& valueVector) const;

    // ---- files and directories ----------------------------------------------

    // Creates the directory and any missing parents.
    virtual bool createDirectory(const std::string& dirPath) const;
    // Removes the directory and everything under it.
    virtual bool removeDirectory(const std::string& dirPath) const;
    virtual bool removeFile(const std::string& filepath) const;
    // Renames path + oldname to path + name (joined as given).
    virtual bool renameFile(const std::string& path, const std::string& oldname, const std::string& name) const;
    virtual bool renameFile(const std::string& oldfullpath, const std::string& newfullpath) const;
    // The directory's entries, "." and ".." included; directories end with "/".
    virtual std::vector<std::string> listFiles(const std::string& dirPath) const;
    // Appends every entry below dirPath, each directory before its contents.
    virtual void listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const;

    // ---- asynchronous forms: the work runs on the task pool's I/O worker,
    //      the callback on the main thread at the end of a Scheduler update ----

    virtual void getStringFromFile(const std::string& path, std::function<void(std::string)> callback) const;
    virtual void getDataFromFile(const std::string& filename, std::function<void(Data)> callback) const;
    virtual void writeStringToFile(std::string dataStr, const std::string& fullPath,
                                   std::function<void(bool)> callback) const;
    virtual void writeDataToFile(Data data, const std::string& fullPath, std::function<void(bool)> callback) const;
    virtual void writeValueMapToFile(ValueMap dict, const std::string& fullPath,
                                     std::function<void(bool)> callback) const;
    virtual void writeValueVectorToFile(ValueVector vecData, const std::string& fullPath,
                                        std::function<void(bool)> callback) const;
    virtual void isFileExist(const std::string& filename, std::function<void(bool)> callback) const;
    virtual void isDirectoryExist(const std::string& fullPath, std::function<void(bool)> callback) const;
    virtual void createDirectory(const std::string& dirPath, std::function<void(bool)> callback) const;
    virtual void removeDirectory(const std::string& dirPath, std::function<void(bool)> callback) const;
    virtual void removeFile(const std::string& filepath, std::function<void(bool)> callback) const;
    virtual void renameFile(const std::string& path, const std::string& oldname, const std::string& name,
                            std::function<void(bool)> callback) const;
    virtual void renameFile(const std::string& oldfullpath, const std::string& newfullpath,
                            std::function<void(bool)> callback) const;
    virtual void getFileSize(const std::string& filepath, std::function<void(long)> callback) const;
    virtual void listFilesAsync(const std::string& dirPath,
                                std::function<void(std::vector<std::string>)> callback) const;
    virtual void listFilesRecursivelyAsync(const std::string& dirPath,
                                           std::function<void(std::vector<std::string>)> callback) const;

protected:
    FileUtils();

    // Puts the PNG signature's first bytes back over a leading resource tag (data longer than 4 bytes).
    static void restoreResourceTag(Data& data);

    // Guards every member below.
    mutable std::recursive_mutex _mutex;
    ValueMap _filenameLookupDict;
    std::vector<std::string> _searchResolutionsOrderArray;
    std::vector<std::string> _searchPathArray;
    std::vector<std::string> _originalSearchPaths;
    // Put in front of relative search paths.
    std::string _defaultResRootPath;
    mutable std::unordered_map<std::string, std::string> _fullPathCache;
    mutable std::unordered_map<std::string, std::string> _fullPathCacheDir;
    std::string _writablePath;

    static FileUtils* s_sharedFileUtils;
};

} // namespace tern
