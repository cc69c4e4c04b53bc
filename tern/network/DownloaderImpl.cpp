#include "tern/network/DownloaderImpl.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "tern/network/CurlGlobal.h"
#include "tern/network/DownloadTaskWrapper.h"
#include "tern/network/StallWatch.h"
#include "tern/network/StoragePath.h"

namespace tern::network {

struct DownloaderImpl::Transfer {
    explicit Transfer(std::shared_ptr<const DownloadTask> task) : wrapper(std::move(task)) {}
    ~Transfer()
    {
        if (fd >= 0) ::close(fd);
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }
    const DownloadTask& task() const { return *wrapper.get(); }

    DownloadTaskWrapper wrapper;
    bool toFile = false;
    CURL* easy = nullptr;
    std::string finalPath;
    std::string partialPath;
    int fd = -1;
    int64_t resumeFrom = 0; // bytes already in the partial file when asked
    int64_t written = 0;    // bytes in the file
    int64_t contentRangeStart = -1;
    bool bodyStarted = false;
    int writeErrno = 0;
    // The version of the file the partial file holds (a strong ETag or a
    // Last-Modified date, sent as If-Range), and what the current answer names.
    std::string validator;
    std::string answerETag;
    std::string answerLastModified;
    std::string answerDate;
    // A range of another version came back: the download starts again from nothing.
    bool restartFromScratch = false;
    curl_slist* headers = nullptr;
    StallWatch stall;
    // Progress not yet delivered: (bytes of the chunk, expected total).
    std::vector<std::pair<int64_t, int64_t>> progress;
    // A refusal before starting.
    int refusalCode = 0;
    std::string refusal;
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

namespace {

long responseCode(CURL* easy)
{
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

int64_t contentLength(CURL* easy)
{
    curl_off_t length = -1;
    curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
    return length;
}

// Beside a partial file: the version of the file it is part of.
std::string validatorPath(const std::string& partialPath) { return partialPath + ".validator"; }

std::string trimmed(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r\n") + 1 - first);
}

// What names this answer's version well enough to resume it later: a strong
// ETag, else a modification date at least a second older than the answer (a
// file may change twice within the second its date names, so a later date
// names no single version); empty when the answer names neither.
std::string validatorOf(const std::string& etag, const std::string& lastModified, const std::string& date)
{
    if (!etag.empty() && etag.front() == '"') return etag; // weak ETags ("W/...") cannot be used for ranges
    if (lastModified.empty() || date.empty()) return {};
    const time_t modified = curl_getdate(lastModified.c_str(), nullptr);
    const time_t answered = curl_getdate(date.c_str(), nullptr);
    if (modified < 0 || answered < 0 || answered - modified < 1) return {};
    return lastModified;
}

// Whether the answer is the version the validator names.
bool sameVersion(const std::string& validator, const std::string& etag, const std::string& lastModified)
{
    if (validator.empty()) return false;
    return validator.front() == '"' ? etag == validator : lastModified == validator;
}

// The validator file is never followed through a link, like the partial file.
std::string readValidator(const std::string& partialPath)
{
    const int fd = ::open(validatorPath(partialPath).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) return {};
    char text[1025];
    const ssize_t n = ::read(fd, text, sizeof text);
    ::close(fd);
    if (n <= 0 || n == static_cast<ssize_t>(sizeof text)) return {};
    const std::string validator = trimmed(std::string(text, static_cast<size_t>(n)));
    // It goes into a request header: one line of printable text only.
    for (const char c : validator)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return {};
    return validator;
}

bool writeAll(int fd, const char* bytes, size_t length);

bool writeValidator(const std::string& partialPath, const std::string& validator)
{
    const std::string path = validatorPath(partialPath);
    if (validator.empty()) return ::unlink(path.c_str()) == 0 || errno == ENOENT;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    const std::string line = validator + "\n";
    const bool written = writeAll(fd, line.data(), line.size());
    return ::close(fd) == 0 && written;
}

void removePartial(const std::string& partialPath)
{
    ::unlink(partialPath.c_str());
    ::unlink(validatorPath(partialPath).c_str());
}

bool writeAll(int fd, const char* bytes, size_t length)
{
    while (length > 0) {
        const ssize_t n = ::write(fd, bytes, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        length -= static_cast<size_t>(n);
    }
    return true;
}

} // namespace

DownloaderImpl::DownloaderImpl(Owner owner, DownloaderHints hints, std::string storageDirectory)
    : _owner(std::move(owner)), _hints(std::move(hints)), _storageDirectory(std::move(storageDirectory))
{
    ensureCurlGlobalInit();
    _multi = curl_multi_init();
}

DownloaderImpl::~DownloaderImpl()
{
    // Partial files stay where they are: they are the resume data.
    for (auto& transfer : _running)
        curl_multi_remove_handle(static_cast<CURLM*>(_multi), transfer->easy);
    _running.clear();
    _waiting.clear();
    _refused.clear();
    curl_multi_cleanup(static_cast<CURLM*>(_multi));
}

void DownloaderImpl::createDataTask(std::shared_ptr<const DownloadTask> task) { create(std::move(task), false); }

void DownloaderImpl::createFileTask(std::shared_ptr<const DownloadTask> task) { create(std::move(task), true); }

void DownloaderImpl::create(std::shared_ptr<const DownloadTask> task, bool toFile)
{
    if (!task) return;
    auto transfer = std::make_unique<Transfer>(std::move(task));
    transfer->toFile = toFile;
    if (toFile) {
        std::string why;
        transfer->finalPath = resolveStoragePath(_storageDirectory, transfer->task().storagePath, &why);
        if (transfer->finalPath.empty()) {
            transfer->refusalCode = kDownloadFileOperationFailed;
            transfer->refusal = "Downloader: " + why + ": " + transfer->task().storagePath;
            _refused.push_back(std::move(transfer));
            return;
        }
        transfer->partialPath = transfer->finalPath + _hints.tempFileNameSuffix;
        if (_hints.tempFileNameSuffix.empty()) transfer->partialPath += ".tmp"; // never write the file itself
    }
    if (_running.size() < std::max<uint32_t>(_hints.countOfMaxProcessingTasks, 1)) {
        Transfer* started = transfer.get();
        _running.push_back(std::move(transfer));
        if (!start(started)) {
            _refused.push_back(std::move(_running.back()));
            _running.pop_back();
        }
    } else {
        _waiting.push_back(std::move(transfer));
    }
}

static size_t onHeader(char* line, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<DownloaderImpl::Transfer*>(user);
    const size_t length = size * count;
    const std::string text(line, length);
    transfer->stall.touch();
    if (text.rfind("HTTP/", 0) == 0) {
        // A new answer (after a redirect or 100).
        transfer->contentRangeStart = -1;
        transfer->answerETag.clear();
        transfer->answerLastModified.clear();
        transfer->answerDate.clear();
    } else if (text.size() > 14 && strncasecmp(text.c_str(), "content-range:", 14) == 0) {
        long long first = -1;
        if (std::sscanf(text.c_str() + 14, " bytes %lld-", &first) == 1) transfer->contentRangeStart = first;
    } else if (text.size() > 5 && strncasecmp(text.c_str(), "etag:", 5) == 0) {
        transfer->answerETag = trimmed(text.substr(5));
    } else if (text.size() > 14 && strncasecmp(text.c_str(), "last-modified:", 14) == 0) {
        transfer->answerLastModified = trimmed(text.substr(14));
    } else if (text.size() > 5 && strncasecmp(text.c_str(), "date:", 5) == 0) {
        transfer->answerDate = trimmed(text.substr(5));
    }
    return length;
}

static size_t onBody(char* bytes, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<DownloaderImpl::Transfer*>(user);
    const size_t length = size * count;
    transfer->stall.touch();
    const long status = responseCode(transfer->easy);
    if (status < 200 || status > 299) return length; // the finish reports the status; the body is not the download
    const int64_t expected = contentLength(transfer->easy);
    if (!transfer->toFile) {
        transfer->wrapper.addData(bytes, length);
        transfer->progress.emplace_back(static_cast<int64_t>(length), expected);
        return length;
    }
    if (!transfer->bodyStarted) {
        transfer->bodyStarted = true;
        // The rest is appended only to the version the partial file came from, as the
        // server confirms it; any other answer starts the file again.
        const bool resumed = transfer->resumeFrom > 0 && status == 206 &&
            transfer->contentRangeStart == transfer->resumeFrom &&
            sameVersion(transfer->validator, transfer->answerETag, transfer->answerLastModified);
        if (!resumed && status == 206 && transfer->resumeFrom > 0) {
            // A range of something else (a server that ignores If-Range): useless here.
            transfer->restartFromScratch = true;
            return 0;
        }
        if (!resumed) {
            if (transfer->resumeFrom > 0 && ::ftruncate(transfer->fd, 0) != 0) {
                transfer->writeErrno = errno;
                return 0;
            }
            transfer->resumeFrom = transfer->written = 0;
            transfer->validator = validatorOf(transfer->answerETag, transfer->answerLastModified, transfer->answerDate);
            if (!writeValidator(transfer->partialPath, transfer->validator)) {
                transfer->writeErrno = errno ? errno : EIO;
                return 0;
            }
        }
    }
    if (!writeAll(transfer->fd, bytes, length)) {
        transfer->writeErrno = errno ? errno : EIO;
        return 0; // libcurl stops the transfer with a write error
    }
    transfer->written += static_cast<int64_t>(length);
    if (expected >= 0) transfer->progress.emplace_back(static_cast<int64_t>(length), transfer->resumeFrom + expected);
    return length;
}

// Opens the partial file and takes it for this download alone (a lock on the
// file, so a second download to the same path, here or in another process,
// is refused instead of writing into the same file).
bool DownloaderImpl::openPartialFile(Transfer* transfer)
{
    const std::string& path = transfer->partialPath;
    auto refuse = [&](const std::string& why) {
        transfer->refusalCode = kDownloadFileOperationFailed;
        transfer->refusal = "Downloader: " + why + ": " + path;
        return false;
    };
    // The partial file is resume data only when it is a plain file of ours.
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
        return refuse("the partial file is not a plain file");
    for (int attempt = 0; attempt < 3; ++attempt) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            const int error = errno;
            if (fd >= 0) ::close(fd);
            return refuse(std::strerror(error));
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return refuse("another download is writing this file");
        }
        // The holder before us may have renamed the file into place meanwhile: then lock the new one.
        struct stat now {};
        if (::stat(path.c_str(), &now) == 0 && now.st_dev == info.st_dev && now.st_ino == info.st_ino) {
            transfer->fd = fd;
            break;
        }
        ::close(fd);
    }
    if (transfer->fd < 0) return refuse("the partial file keeps changing");
    transfer->resumeFrom = transfer->written = info.st_size;
    if (transfer->resumeFrom > 0) {
        // Without the version it came from, a partial file cannot be completed safely.
        transfer->validator = readValidator(path);
        if (transfer->validator.empty()) {
            if (::ftruncate(transfer->fd, 0) != 0) return refuse(std::strerror(errno));
            transfer->resumeFrom = transfer->written = 0;
        }
    }
    return true;
}

bool DownloaderImpl::start(Transfer* transfer)
{
    if (transfer->toFile) {
        std::string why;
        if (!createParentDirectories(_storageDirectory, transfer->finalPath, &why)) {
            transfer->refusalCode = kDownloadFileOperationFailed;
            transfer->refusal = "Downloader: " + why + ": " + transfer->task().storagePath;
            return false;
        }
        if (!openPartialFile(transfer)) return false;
    }
    return startRequest(transfer);
}

bool DownloaderImpl::startRequest(Transfer* transfer)
{
    const DownloadTask& task = transfer->task();
    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    if (!easy) {
        transfer->refusalCode = kDownloadImplementationError;
        transfer->refusal = "Downloader: libcurl could not make a transfer";
        return false;
    }
    transfer->stall = StallWatch(_hints.timeoutInSeconds);
    transfer->bodyStarted = false;
    curl_easy_setopt(easy, CURLOPT_URL, task.requestURL.c_str());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, transfer->errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, onBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, transfer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer);
    // Connecting has the same limit as a stall; a stall is watched in poll.
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(transfer->stall.seconds()));
    if (!_hints.caCertificateFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, _hints.caCertificateFile.c_str());
    curl_slist_free_all(transfer->headers);
    transfer->headers = nullptr;
    if (transfer->resumeFrom > 0) {
        // The rest only of the same version; a changed file comes back whole.
        // A plain range (not libcurl's resume, which fails on a whole-file answer).
        const std::string range = std::to_string(transfer->resumeFrom) + "-";
        curl_easy_setopt(easy, CURLOPT_RANGE, range.c_str());
        transfer->headers = curl_slist_append(nullptr, ("If-Range: " + transfer->validator).c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, transfer->headers);
    }
    if (curl_multi_add_handle(static_cast<CURLM*>(_multi), easy) != CURLM_OK) {
        transfer->refusalCode = kDownloadImplementationError;
        transfer->refusal = "Downloader: libcurl could not start " + task.requestURL;
        return false;
    }
    return true;
}

void DownloaderImpl::startWaiting()
{
    const size_t limit = std::max<uint32_t>(_hints.countOfMaxProcessingTasks, 1);
    while (_running.size() < limit && !_waiting.empty()) {
        std::unique_ptr<Transfer> next = std::move(_waiting.front());
        _waiting.pop_front();
        Transfer* started = next.get();
        _running.push_back(std::move(next));
        if (start(started)) return; // a finished task starts at most one waiting task
        _refused.push_back(std::move(_running.back()));
        _running.pop_back();
    }
}

void DownloaderImpl::finish(Transfer* transfer, int code, int internal, const std::string& message)
{
    std::vector<unsigned char> data;
    if (!transfer->toFile && code == kDownloadNoError) data = transfer->wrapper.takeAll();
    if (_owner.onTaskFinish) _owner.onTaskFinish(transfer->task(), code, internal, message, data);
}

void DownloaderImpl::complete(Transfer* transfer, int curlCode)
{
    const long status = responseCode(transfer->easy);
    const std::string& url = transfer->task().requestURL;
    // The partial file is still locked by this download while it is renamed or removed.
    const auto closeFile = [transfer] {
        if (transfer->fd >= 0) ::close(transfer->fd);
        transfer->fd = -1;
    };
    const bool ok = curlCode == CURLE_OK && status >= 200 && status <= 299;
    if (transfer->fd >= 0 && !ok && transfer->written == 0) removePartial(transfer->partialPath); // nothing to resume
    if (curlCode == CURLE_WRITE_ERROR && transfer->writeErrno != 0) {
        closeFile();
        finish(transfer, kDownloadFileOperationFailed, transfer->writeErrno, std::strerror(transfer->writeErrno));
        return;
    }
    if (curlCode != CURLE_OK) {
        // The partial file stays for the next download to resume.
        closeFile();
        const char* detail = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(CURLcode(curlCode));
        finish(transfer, kDownloadImplementationError, curlCode, detail);
        return;
    }
    if (!ok) {
        // A final redirect (no Location, 304) is no file either. 416: the partial
        // file does not fit the file on the server any more.
        if (transfer->toFile && status == 416) removePartial(transfer->partialPath);
        closeFile();
        char message[512];
        std::snprintf(message, sizeof message, "Downloader: Failed to download %s with status code (%d)", url.c_str(),
                      static_cast<int>(status));
        finish(transfer, kDownloadImplementationError, 0, message);
        return;
    }
    if (transfer->toFile) {
        if (::rename(transfer->partialPath.c_str(), transfer->finalPath.c_str()) != 0) {
            const int error = errno;
            closeFile();
            finish(transfer, kDownloadFileOperationFailed, error, std::strerror(error));
            return;
        }
        ::unlink(validatorPath(transfer->partialPath).c_str());
        closeFile();
    }
    finish(transfer, kDownloadNoError, 0, "");
}

// A range of another version came back: empty the partial file and ask for the whole file.
bool DownloaderImpl::restartFromScratch(Transfer* transfer)
{
    curl_easy_cleanup(transfer->easy);
    transfer->easy = nullptr;
    transfer->restartFromScratch = false;
    if (::ftruncate(transfer->fd, 0) != 0 || !writeValidator(transfer->partialPath, "")) {
        transfer->refusalCode = kDownloadFileOperationFailed;
        transfer->refusal = "Downloader: " + std::string(std::strerror(errno)) + ": " + transfer->partialPath;
        return false;
    }
    transfer->resumeFrom = transfer->written = 0;
    transfer->validator.clear();
    transfer->errorBuffer[0] = '\0';
    return startRequest(transfer);
}

void DownloaderImpl::poll(int timeoutMs)
{
    // Refusals first, in the order they were made.
    std::vector<std::unique_ptr<Transfer>> refused;
    refused.swap(_refused);
    for (auto& transfer : refused)
        if (_owner.onTaskFinish) {
            std::vector<unsigned char> none;
            _owner.onTaskFinish(transfer->task(), transfer->refusalCode, 0, transfer->refusal, none);
        }

    auto* multi = static_cast<CURLM*>(_multi);
    if (_running.empty()) return;
    int active = 0;
    curl_multi_perform(multi, &active);
    if (timeoutMs > 0) {
        curl_multi_poll(multi, nullptr, 0, timeoutMs, nullptr);
        curl_multi_perform(multi, &active);
    }

    // Progress, outside libcurl's callbacks so that the owner may call back in.
    for (size_t i = 0; i < _running.size(); ++i) {
        Transfer* transfer = _running[i].get();
        std::vector<std::pair<int64_t, int64_t>> pending;
        pending.swap(transfer->progress);
        if (!_owner.onTaskProgress) continue;
        for (const auto& [bytes, expected] : pending) {
            if (transfer->toFile) {
                _owner.onTaskProgress(transfer->task(), bytes, transfer->written, expected, nullptr);
            } else {
                DownloadTaskWrapper& wrapper = transfer->wrapper;
                _owner.onTaskProgress(
                    transfer->task(), wrapper.bytesReceived(), wrapper.totalBytesReceived(), expected,
                    [&wrapper](void* buffer, int64_t length) { return wrapper.transferDataToBuffer(buffer, length); });
            }
        }
    }

    std::vector<std::pair<CURL*, int>> ended;
    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued))
        if (message->msg == CURLMSG_DONE) ended.emplace_back(message->easy_handle, message->data.result);
    // A download that has received nothing for its limit ends here, however it stalled.
    for (const auto& transfer : _running) {
        if (!transfer->stall.stalled()) continue;
        if (std::any_of(ended.begin(), ended.end(), [&](const auto& e) { return e.first == transfer->easy; })) continue;
        std::snprintf(transfer->errorBuffer, sizeof transfer->errorBuffer, "Downloader: nothing received for %u s",
                      transfer->stall.seconds());
        ended.emplace_back(transfer->easy, CURLE_OPERATION_TIMEDOUT);
    }
    for (const auto& entry : ended) {
        CURL* easy = entry.first;
        const int code = entry.second;
        curl_multi_remove_handle(multi, easy);
        auto it = std::find_if(_running.begin(), _running.end(), [easy](const auto& t) { return t->easy == easy; });
        if (it == _running.end()) continue;
        if ((*it)->restartFromScratch) {
            if (restartFromScratch(it->get())) continue;
            _refused.push_back(std::move(*it));
            _running.erase(it);
            startWaiting();
            continue;
        }
        std::unique_ptr<Transfer> done = std::move(*it);
        _running.erase(it);
        complete(done.get(), code);
        startWaiting();
    }
}

} // namespace tern::network
