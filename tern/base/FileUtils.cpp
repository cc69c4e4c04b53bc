/*
 * Turns file names into full paths and reads, writes, lists and removes files. A relative name
 * goes through the lookup dictionary, then through each search path combined with each resolution
 * directory, and the first hit is cached. The search lists, the dictionary and both caches are
 * guarded by one recursive mutex, because locked methods call each other. Reads funnel through
 * getContents(), which reports a Status, while the wrappers around it reduce that to an empty or
 * null result. File writes go through writeFileAtomically().
 */
#include "tern/base/FileUtils.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

#include "tern/base/AtomicFileWriter.h"
#include "tern/base/Log.h"
#include "tern/base/PropertyList.h"
#include "tern/platform/linux/FileUtilsLinux.h"

namespace tern {

FileUtils* FileUtils::s_sharedFileUtils = nullptr;

namespace {

// Atomic because it is read and written without the mutex. It is not part of the instance, so its
// value survives destroyInstance().
std::atomic<bool> s_popupNotify{true};

bool endsWithSlash(const std::string& s) { return !s.empty() && s.back() == '/'; }

} // namespace

// ---- singleton ------------------------------------------------------------

FileUtils* FileUtils::getInstance()
{
    // The pointer is not guarded by a lock, so the first call must not run at the same time as
    // another call or destroyInstance().
    if (s_sharedFileUtils) return s_sharedFileUtils;
    // Stored before init() runs, so a getInstance() call made from inside init() returns this
    // object and doesn't create a second one.
    s_sharedFileUtils = new (std::nothrow) FileUtilsLinux();
    if (!s_sharedFileUtils) return nullptr;
    // After a failed init() the pointer is null again and the next call starts over with a new
    // object.
    if (!s_sharedFileUtils->init()) {
        delete s_sharedFileUtils;
        s_sharedFileUtils = nullptr;
    }
    return s_sharedFileUtils;
}

// Pointers obtained earlier dangle after this. The next getInstance() builds a new object, without
// the search paths, dictionary and caches set on the old one.
void FileUtils::destroyInstance()
{
    delete s_sharedFileUtils;
    s_sharedFileUtils = nullptr;
}

FileUtils::FileUtils() = default;
FileUtils::~FileUtils() = default;

bool FileUtils::init()
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // Copies the root's current value, so _defaultResRootPath must be set before this runs.
    _searchPathArray.push_back(_defaultResRootPath);
    // The lookups loop over both lists, so each needs at least one entry or no relative name would
    // be found.
    _searchResolutionsOrderArray.push_back("");
    return true;
}

// ---- resolution -------------------------------------------------------------

void FileUtils::purgeCachedEntries()
{
    // Needed after files were moved or deleted, since fullPathForFilename() and
    // fullPathForDirectory() return a cached path without looking at the disk again.
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _fullPathCache.clear();
    _fullPathCacheDir.clear();
}

std::unordered_map<std::string, std::string> FileUtils::getFullPathCache() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // Returns a copy, so the caller can walk it without holding the lock.
    return _fullPathCache;
}

// Resolves a name to the first existing match, or gives an empty string. Search paths form the
// outer loop, so with paths /a/ and /b/ and resolutions hd/ and none, the order is /a/hd/, /a/,
// /b/hd/, /b/: any match in an earlier search path beats a better resolution in a later one.
std::string FileUtils::fullPathForFilename(const std::string& filename) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (filename.empty()) return "";
    // An absolute path comes back unchanged, whether or not the file exists.
    if (isAbsolutePath(filename)) return filename;

    auto cached = _fullPathCache.find(filename);
    if (cached != _fullPathCache.end()) return cached->second;

    const std::string newFilename = getNewFilename(filename);
    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string fullPath = getPathForFilename(newFilename, resolution, searchPath);
            if (!fullPath.empty()) {
                // The key is the name as asked for, not the dictionary's replacement, because the
                // cache is checked before the dictionary.
                _fullPathCache.emplace(filename, fullPath);
                return fullPath;
            }
        }
    }
    // A miss is not cached, so a file created later is found; the popup flag
    // is where a platform would report it.
    (void)isPopupNotify();
    return "";
}

// Puts the resolution directory between the name's own directory and the file. With search path
// /res/, resolution hd/ and name ui/button.png it tests /res/ui/hd/button.png.
std::string FileUtils::getPathForFilename(const std::string& filename, const std::string& resolutionDirectory,
                                          const std::string& searchPath) const
{
    std::string file = filename;
    std::string filePath;
    size_t slash = filename.find_last_of('/');
    if (slash != std::string::npos) {
        filePath = filename.substr(0, slash + 1);
        file = filename.substr(slash + 1);
    }
    return getFullPathForDirectoryAndFilename(searchPath + filePath + resolutionDirectory, file);
}

std::string FileUtils::getFullPathForDirectoryAndFilename(const std::string& directory,
                                                          const std::string& filename) const
{
    std::string path = directory;
    if (!directory.empty() && !endsWithSlash(directory)) path += '/';
    path += filename;
    // An empty result tells the caller to try the next candidate.
    return isFileExistInternal(path) ? path : "";
}

// Places filename in the directory of relativeFile: tiles.png relative to maps/level.tmx gives
// maps/tiles.png. The result is not checked for existence, and without a slash in relativeFile it
// is just the mapped name.
std::string FileUtils::fullPathFromRelativeFile(const std::string& filename, const std::string& relativeFile)
{
    size_t slash = relativeFile.rfind('/');
    std::string dir = slash == std::string::npos ? std::string() : relativeFile.substr(0, slash + 1);
    return dir + getNewFilename(filename);
}

// Resolves a directory in the same order as fullPathForFilename(), but without the lookup
// dictionary. Here the resolution goes last: /res/, ui and hd/ give /res/ui/hd/.
std::string FileUtils::fullPathForDirectory(const std::string& dirPath) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (dirPath.empty()) return "";
    if (isAbsolutePath(dirPath)) return dirPath;

    auto cached = _fullPathCacheDir.find(dirPath);
    if (cached != _fullPathCacheDir.end()) return cached->second;

    std::string longDirPath = dirPath;
    // The slash separates the name from the resolution directory appended in the loop.
    if (!endsWithSlash(longDirPath)) longDirPath += '/';

    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string candidate = searchPath + longDirPath + resolution;
            if (!candidate.empty() && isDirectoryExistInternal(candidate)) {
                _fullPathCacheDir.emplace(dirPath, candidate);
                return candidate;
            }
        }
    }
    (void)isPopupNotify();
    return "";
}

// Accepts only a property list with a metadata map whose version is 1 and a filenames map. If any
// check fails, the current dictionary and the caches stay as they were.
void FileUtils::loadFilenameLookupDictionaryFromFile(const std::string& filename)
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return;
    ValueMap dict = FileUtils::getInstance()->getValueMapFromFile(fullPath);
    if (dict.empty()) return;
    auto metadata = dict.find("metadata");
    if (metadata == dict.end() || metadata->second.getType() != Value::Type::MAP) return;
    const ValueMap& meta = metadata->second.asValueMap();
    auto version = meta.find("version");
    if (version == meta.end() || version->second.asInt() != 1) return;
    auto filenames = dict.find("filenames");
    if (filenames == dict.end() || filenames->second.getType() != Value::Type::MAP) return;
    setFilenameLookupDictionary(filenames->second.asValueMap());
}

void FileUtils::setFilenameLookupDictionary(const ValueMap& filenameLookupDict)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // Cached paths were resolved through the old dictionary and would hide the new one.
    _fullPathCache.clear();
    _fullPathCacheDir.clear();
    // Skips the copy when the caller passes the member itself.
    if (&filenameLookupDict != &_filenameLookupDict) _filenameLookupDict = filenameLookupDict;
}

// Looks up the whole string, directories included, and only once: a replacement that is itself a
// key is not mapped again.
std::string FileUtils::getNewFilename(const std::string& filename) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    auto it = _filenameLookupDict.find(filename);
    return it == _filenameLookupDict.end() ? filename : it->second.asString();
}

void FileUtils::setSearchResolutionsOrder(const std::vector<std::string>& searchResolutionsOrder)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // Compares with the stored, normalised list. Passing hd when hd/ is stored therefore counts as
    // a change and rebuilds the list.
    if (searchResolutionsOrder == _searchResolutionsOrderArray) return;
    const std::vector<std::string> given = searchResolutionsOrder; // may alias the member
    _fullPathCache.clear();
    _fullPathCacheDir.clear();
    _searchResolutionsOrderArray.clear();
    bool hasEmpty = false;
    // Iterates by value because the slash is added to the entry. A given list of just hd is stored
    // as hd/ followed by an empty entry.
    for (std::string order : given) {
        if (order.empty())
            hasEmpty = true;
        else if (!endsWithSlash(order))
            order += '/';
        _searchResolutionsOrderArray.push_back(std::move(order));
    }
    // The empty entry makes the search fall back to the file without a resolution directory. It
    // goes last unless the caller placed one elsewhere.
    if (!hasEmpty) _searchResolutionsOrderArray.push_back("");
}

void FileUtils::addSearchResolutionsOrder(const std::string& order, bool front)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    std::string entry = order;
    // An empty entry stays empty; a slash would turn it into a directory name of its own.
    if (!entry.empty() && !endsWithSlash(entry)) entry += '/';
    if (front)
        _searchResolutionsOrderArray.insert(_searchResolutionsOrderArray.begin(), std::move(entry));
    else
        _searchResolutionsOrderArray.push_back(std::move(entry));
}

std::vector<std::string> FileUtils::getSearchResolutionsOrder() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _searchResolutionsOrderArray;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& searchPaths)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // Copied before _searchPathArray is cleared, and the loop below reads the copy, so an argument
    // that refers to _searchPathArray still works.
    if (&searchPaths != &_originalSearchPaths) _originalSearchPaths = searchPaths;
    _fullPathCache.clear();
    _fullPathCacheDir.clear();
    _searchPathArray.clear();

    bool rootPresent = false;
    for (const auto& path : _originalSearchPaths) {
        // Relative paths are taken from the default root. With root /res/, the list ui, /opt/x
        // becomes /res/ui/, /opt/x/, /res/.
        std::string full = isAbsolutePath(path) ? path : _defaultResRootPath + path;
        if (!path.empty() && !endsWithSlash(full)) full += '/';
        if (path == _defaultResRootPath) rootPresent = true;
        _searchPathArray.push_back(std::move(full));
    }
    // The default root stays searchable as the last resort. If the caller listed it, its position
    // there is kept.
    if (!rootPresent) _searchPathArray.push_back(_defaultResRootPath);
}

std::vector<std::string> FileUtils::getSearchPaths() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    // The expanded paths that lookups use; getOriginalSearchPaths() returns them as they were
    // given.
    return _searchPathArray;
}

std::vector<std::string> FileUtils::getOriginalSearchPaths() const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    return _originalSearchPaths;
}

void FileUtils::setWritablePath(const std::string& writablePath)
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    _writablePath = writablePath;
}

void FileUtils::setPopupNotify(bool notify) { s_popupNotify = notify; }

bool FileUtils::isPopupNotify() const { return s_popupNotify; }

// ---- existence ------------------------------------------------------------------

bool FileUtils::isAbsolutePath(const std::string& path) const { return !path.empty() && path[0] == '/'; }

bool FileUtils::isFileExist(const std::string& filename) const
{
    // An absolute path is checked on disk each time, while a relative name may be answered from
    // the cache.
    if (isAbsolutePath(filename)) return isFileExistInternal(filename);
    return !fullPathForFilename(filename).empty();
}

bool FileUtils::isDirectoryExistInternal(const std::string& dirPath) const
{
    struct stat st;
    // stat follows symbolic links, so a link to a directory counts as one.
    return !dirPath.empty() && ::stat(dirPath.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool FileUtils::isDirectoryExist(const std::string& dirPath) const
{
    std::lock_guard<std::recursive_mutex> lock(_mutex);
    if (isAbsolutePath(dirPath)) return isDirectoryExistInternal(dirPath);

    auto cached = _fullPathCacheDir.find(dirPath);
    // Unlike fullPathForDirectory(), a cached path is checked on disk again, so a directory
    // removed since then gives false.
    if (cached != _fullPathCacheDir.end()) return isDirectoryExistInternal(cached->second);

    for (const auto& searchPath : _searchPathArray) {
        for (const auto& resolution : _searchResolutionsOrderArray) {
            std::string candidate = fullPathForDirectory(searchPath + dirPath + resolution);
            if (isDirectoryExistInternal(candidate)) {
                _fullPathCacheDir.emplace(dirPath, candidate);
                return true;
            }
        }
    }
    return false;
}

// ---- reading ----------------------------------------------------------------------

FileUtils::Status FileUtils::getContents(const std::string& filename, ResizableBuffer* buffer) const
{
    if (filename.empty()) return Status::NotExists;
    // Resolves through the shared instance, so its search paths apply even when this is called on
    // another object.
    const std::string fullPath = FileUtils::getInstance()->fullPathForFilename(filename);
    if (fullPath.empty()) return Status::NotExists;
    const std::string path = getSuitableFOpen(fullPath);

    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return Status::ReadFailed;
    // Directories, pipes and devices are turned away before the open; only a regular file has a
    // size that can be relied on below.
    if (!S_ISREG(st.st_mode)) return Status::NotRegularFileType;

    FILE* fp = std::fopen(path.c_str(), "rb");
    if (!fp) return Status::OpenFailed;

    const size_t size = static_cast<size_t>(st.st_size);
    // Never read into storage that could not be grown to the file's size.
    if (!buffer->resize(size) || (size > 0 && !buffer->buffer())) {
        std::fclose(fp);
        return Status::ReadFailed;
    }
    const size_t readSize = size > 0 ? std::fread(buffer->buffer(), 1, size, fp) : 0;
    std::fclose(fp);
    // On a short read the buffer is cut to the bytes that arrived, so it holds no unread tail, and
    // the result is still ReadFailed.
    if (readSize < size) {
        buffer->resize(readSize);
        return Status::ReadFailed;
    }
    return Status::OK;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const
{
    std::string s;
    ResizableBufferAdapter<std::string> buffer(&s);
    // The status is dropped: a missing file gives an empty string just as an empty file does, and
    // a short read gives the bytes read so far.
    getContents(filename, &buffer);
    return s;
}

Data FileUtils::getDataFromFile(const std::string& filename) const
{
    Data d;
    ResizableBufferAdapter<Data> buffer(&d);
    getContents(filename, &buffer);
    // Applies to relative names only; data read by absolute path keeps its bytes as stored.
    if (!filename.empty() && !isAbsolutePath(filename)) restoreResourceTag(d);
    return d;
}

// Swaps a leading RESOURCE_TAG for the first four bytes of the PNG signature, in place and with
// the size unchanged. Data of four bytes or fewer is left alone.
void FileUtils::restoreResourceTag(Data& data)
{
    if (data.getSize() > 4 && std::memcmp(data.getBytes(), RESOURCE_TAG, 4) == 0) {
        static constexpr unsigned char pngStart[4] = {0x89, 0x50, 0x4E, 0x47};
        std::memcpy(data.getBytes(), pngStart, 4);
    }
}

unsigned char* FileUtils::getFileData(const std::string& filename, const char* /*mode*/, ssize_t* size) const
{
    Data d;
    ResizableBufferAdapter<Data> buffer(&d);
    // Stricter than getDataFromFile(): a partly read file gives null and size 0. The resource tag
    // is not replaced here either.
    if (getContents(filename, &buffer) != Status::OK) {
        if (size) *size = 0;
        return nullptr;
    }
    return d.takeBuffer(size);
}

// Extracts one member into a malloc'ed buffer that the caller must free, or returns null with size
// 0. An empty member gives a non-null buffer with size 0, so null means failure. The archive path
// is used as given, without the search paths.
unsigned char* FileUtils::getFileDataFromZip(const std::string& zipFilePath, const std::string& filename,
                                             ssize_t* size) const
{
    if (size) *size = 0;
    if (zipFilePath.empty()) return nullptr;
    unzFile file = unzOpen64(getSuitableFOpen(zipFilePath).c_str());
    if (!file) return nullptr;

    unsigned char* buffer = nullptr;
    ssize_t bufferSize = 0;
    unz_file_info64 info;
    // The steps must run in this order, and the first failure skips the rest and leaves buffer
    // null. The 1 asks for a case-sensitive name match, and the size limit keeps the cast to
    // unsigned below from losing bits.
    if (unzLocateFile(file, filename.c_str(), 1) == UNZ_OK &&
        unzGetCurrentFileInfo64(file, &info, nullptr, 0, nullptr, 0, nullptr, 0) == UNZ_OK &&
        info.uncompressed_size <= static_cast<ZPOS64_T>(std::numeric_limits<unsigned>::max()) &&
        unzOpenCurrentFile(file) == UNZ_OK) {
        const unsigned expected = static_cast<unsigned>(info.uncompressed_size);
        // One byte more than promised: a member that holds more than its
        // header says is caught as well as one that holds less.
        buffer = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(expected) + 1));
        bool ok = buffer != nullptr;
        if (ok) {
            size_t total = 0;
            for (;;) {
                // At least 1, since total never exceeds expected here; a read of 0 bytes thus
                // means the end of the member. With expected = 10 the first read asks for 11 and
                // gets 10, the second asks for 1 and gets 0.
                size_t want = static_cast<size_t>(expected) + 1 - total;
                // unzReadCurrentFile returns its byte count as an int, so a chunk is held to 1
                // GiB, which fits.
                unsigned chunk = want > (1u << 30) ? (1u << 30) : static_cast<unsigned>(want);
                int n = unzReadCurrentFile(file, buffer + total, chunk);
                if (n < 0) {
                    ok = false;
                    break;
                }
                if (n == 0) break;
                total += static_cast<size_t>(n);
                if (total > expected) {
                    ok = false;
                    break;
                }
            }
            ok = ok && total == expected;
        }
        // Closing the member checks its CRC once the whole member was read.
        int closeResult = unzCloseCurrentFile(file);
        if (!ok || closeResult != UNZ_OK) {
            std::free(buffer);
            buffer = nullptr;
        } else {
            bufferSize = static_cast<ssize_t>(expected);
        }
    }
    unzClose(file);
    if (buffer && size) *size = bufferSize;
    return buffer;
}

ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const
{
    Data d = FileUtils::getInstance()->getDataFromFile(filename);
    // getValueMapFromData() takes the length as an int, so larger files are refused and not cut.
    if (d.isNull() || d.getSize() > std::numeric_limits<int>::max()) return ValueMap();
    return getValueMapFromData(reinterpret_cast<const char*>(d.getBytes()), static_cast<int>(d.getSize()));
}

ValueMap FileUtils::getValueMapFromData(const char* filedata, int filesize) const
{
    Value root;
    if (filesize <= 0 || !propertyListToValue(filedata, static_cast<size_t>(filesize), root) ||
        root.getType() != Value::Type::MAP)
        return ValueMap();
    // Moves the map out of the local root, which saves a deep copy.
    return std::move(root.asValueMap());
}

ValueVector FileUtils::getValueVectorFromFile(const std::string& filename) const
{
    const std::string fullPath = fullPathForFilename(filename);
    if (fullPath.empty()) return ValueVector();
    std::string bytes;
    ResizableBufferAdapter<std::string> buffer(&bytes);
    Value root;
    // A failed read, a failed parse and a root that isn't an array all give an empty vector, so
    // the caller can't tell them from an empty array.
    if (getContents(fullPath, &buffer) != Status::OK || !propertyListToValue(bytes.data(), bytes.size(), root) ||
        root.getType() != Value::Type::VECTOR)
        return ValueVector();
    return std::move(root.asValueVector());
}

// A relative name that can't be resolved gives 0, the same as an empty file; a path that can't be
// examined gives -1.
long FileUtils::getFileSize(const std::string& filepath) const
{
    std::string path = filepath;
    if (!isAbsolutePath(path)) {
        path = fullPathForFilename(path);
        if (path.empty()) return 0;
    }
    struct stat st;
    if (::stat(getSuitableFOpen(path).c_str(), &st) != 0) return -1;
    return static_cast<long>(st.st_size);
}

// The result includes the dot and is in lower case: Photo.PNG gives .png and a.tar.gz gives .gz.
std::string FileUtils::getFileExtension(const std::string& filePath) const
{
    size_t dot = filePath.find_last_of('.');
    if (dot == std::string::npos) return "";
    std::string extension = filePath.substr(dot);
    // The lambda takes unsigned char because tolower is undefined for negative values, which a
    // plain char can hold for non-ASCII bytes.
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

// A hook for converting a name just before it goes to the system; this version returns it
// unchanged.
std::string FileUtils::getSuitableFOpen(const std::string& filenameUtf8) const { return filenameUtf8; }

// ---- writing ----------------------------------------------------------------------

bool FileUtils::writeStringToFile(const std::string& dataStr, const std::string& fullPath) const
{
    return writeFileAtomically(getSuitableFOpen(fullPath), dataStr.data(), dataStr.size());
}

bool FileUtils::writeDataToFile(const Data& data, const std::string& fullPath) const
{
    // Null data is passed with length 0, so its pointer needs no valid bytes.
    return writeFileAtomically(getSuitableFOpen(fullPath), data.getBytes(),
                               data.isNull() ? 0 : static_cast<size_t>(data.getSize()));
}

bool FileUtils::writeToFile(const ValueMap& dict, const std::string& fullPath) const
{
    return writeValueMapToFile(dict, fullPath);
}

bool FileUtils::writeValueMapToFile(const ValueMap& dict, const std::string& fullPath) const
{
    // The caller's map is left as it is; NONE values are dropped from a copy.
    ValueMap compacted = dict;
    valueMapCompact(compacted);
    std::string xml;
    // The conversion comes first, so if it fails the target file is not touched.
    if (!valueToPropertyList(Value(std::move(compacted)), xml)) return false;
    return writeFileAtomically(getSuitableFOpen(fullPath), xml.data(), xml.size());
}

bool FileUtils::writeValueVectorToFile(const ValueVector& vecData, const std::string& fullPath) const
{
    std::string xml;
    if (!valueToPropertyList(Value(vecData), xml)) return false;
    return writeFileAtomically(getSuitableFOpen(fullPath), xml.data(), xml.size());
}

// Removes NONE values at every depth by recursing through nested maps and vectors. Containers
// emptied this way stay: a map with a = NONE and b = {c = NONE} becomes b = {}.
void FileUtils::valueMapCompact(ValueMap& valueMap) const
{
    for (auto it = valueMap.begin(); it != valueMap.end();) {
        Value& value = it->second;
        if (value.getType() == Value::Type::NONE) {
            // erase returns the next element, so the loop must continue without ++it or it would
            // skip one.
            it = valueMap.erase(it);
            continue;
        }
        if (value.getType() == Value::Type::MAP)
            valueMapCompact(value.asValueMap());
        else if (value.getType() == Value::Type::VECTOR)
            valueVectorCompact(value.asValueVector());
        ++it;
    }
}

// Later elements move up when a NONE is removed, so indices change: 1, NONE, 3 becomes 1, 3.
void FileUtils::valueVectorCompact(ValueVector& valueVector) const
{
    for (auto it = valueVector.begin(); it != valueVector.end();) {
        if (it->getType() == Value::Type::NONE) {
            it = valueVector.erase(it);
            continue;
        }
        if (it->getType() == Value::Type::MAP)
            valueMapCompact(it->asValueMap());
        else if (it->getType() == Value::Type::VECTOR)
            valueVectorCompact(it->asValueVector());
        ++it;
    }
}

// ---- files and directories ------------------------------------------------------

bool FileUtils::createDirectory(const std::string& dirPath) const
{
    if (isDirectoryExist(dirPath)) return true;
    if (dirPath.empty()) return false;

    // Each growing prefix that ends at a "/", then the whole path.
    std::vector<std::string> prefixes;
    // mkdir makes one level at a time, so parents come first: /data/save/slot gives /data/,
    // /data/save/ and /data/save/slot. The search starts at 1 so that the leading slash isn't a
    // prefix by itself.
    for (size_t pos = dirPath.find('/', 1); pos != std::string::npos; pos = dirPath.find('/', pos + 1))
        prefixes.push_back(dirPath.substr(0, pos + 1));
    if (!endsWithSlash(dirPath)) prefixes.push_back(dirPath);

    for (const auto& prefix : prefixes) {
        const std::string path = getSuitableFOpen(prefix);
        if (isDirectoryExistInternal(path)) continue;
        // EEXIST is accepted because someone else may create the directory between the check and
        // the call. If the name belongs to a plain file, the final check returns false. Parents
        // already made are left in place after a failure.
        if (::mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) return false;
    }
    return isDirectoryExistInternal(getSuitableFOpen(dirPath));
}

namespace {

// Callback for nftw; a nonzero return ends the walk, so the first entry that can't be removed
// makes removeDirectory() return false with the rest still there.
int removeEntry(const char* path, const struct stat*, int, struct FTW*)
{
    if (std::remove(path) != 0) {
        log("Fail to remove: %s ", path);
        return -1;
    }
    return 0;
}

} // namespace

bool FileUtils::removeDirectory(const std::string& dirPath) const
{
    if (dirPath.empty()) return false;
    // FTW_DEPTH visits the contents before their directory, which can only be removed once empty.
    // FTW_PHYS doesn't follow symbolic links, so a link is deleted and its target kept. At most 64
    // directories are held open at once.
    return ::nftw(getSuitableFOpen(dirPath).c_str(), removeEntry, 64, FTW_DEPTH | FTW_PHYS) == 0;
}

bool FileUtils::removeFile(const std::string& filepath) const
{
    return std::remove(getSuitableFOpen(filepath).c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& path, const std::string& oldname, const std::string& name) const
{
    // Plain concatenation, so path must end with a slash: /save/ and a.txt give /save/a.txt.
    return renameFile(path + oldname, path + name);
}

bool FileUtils::renameFile(const std::string& oldfullpath, const std::string& newfullpath) const
{
    // An existing file at the new path is replaced, and a move to another file system fails.
    return std::rename(getSuitableFOpen(oldfullpath).c_str(), getSuitableFOpen(newfullpath).c_str()) == 0;
}

std::vector<std::string> FileUtils::listFiles(const std::string& dirPath) const
{
    std::vector<std::string> files;
    const std::string fullPath = fullPathForDirectory(dirPath);
    if (fullPath.empty() || !isDirectoryExist(fullPath)) return files;

    std::string base = fullPath;
    // Dropped because the loop adds its own slash, which avoids a double one.
    if (endsWithSlash(base)) base.pop_back();
    if (base.empty() || base.size() >= PATH_MAX) return files;

    DIR* dir = ::opendir(getSuitableFOpen(fullPath).c_str());
    if (!dir) return files;
    while (struct dirent* entry = ::readdir(dir)) {
        std::string path = base + "/" + entry->d_name;
        struct stat st;
        // An entry that can't be described is skipped; the rest are still listed.
        if (path.size() >= PATH_MAX || ::stat(getSuitableFOpen(path).c_str(), &st) != 0) continue;
        // The trailing slash is how the caller tells directories from files.
        if (S_ISDIR(st.st_mode)) path += '/';
        files.push_back(std::move(path));
    }
    ::closedir(dir);
    return files;
}

namespace {

// Appends everything below dirPath, each directory before its contents. dirPath must end with a
// slash, because entry names are appended directly. A directory that can't be opened adds nothing
// more.
void listTree(const std::string& dirPath, std::vector<std::string>* files)
{
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) return;
    while (struct dirent* entry = ::readdir(dir)) {
        // Following these two would recurse into the same directory or its parent without end.
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
        std::string path = dirPath + entry->d_name;
        struct stat st;
        if (::stat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode)) {
            path += '/';
            // Copied, not moved, because the recursive call still needs path.
            files->push_back(path);
            listTree(path, files);
        } else {
            files->push_back(std::move(path));
        }
    }
    ::closedir(dir);
}

} // namespace

// Adds to the caller's list without clearing it, so results of several calls can be collected; a
// null list is ignored.
void FileUtils::listFilesRecursively(const std::string& dirPath, std::vector<std::string>* files) const
{
    if (!files) return;
    std::string fullPath = fullPathForDirectory(dirPath);
    if (fullPath.empty() || !isDirectoryExist(fullPath)) return;
    // listTree() relies on this slash.
    if (!endsWithSlash(fullPath)) fullPath += '/';
    listTree(getSuitableFOpen(fullPath), files);
}

} // namespace tern
