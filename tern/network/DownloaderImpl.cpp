#include "tern/network/DownloaderImpl.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <strings.h>

#include "tern/network/CurlGlobal.h"
#include "tern/network/DownloadTaskWrapper.h"
#include "tern/network/StoragePath.h"

namespace tern::network {

struct DownloaderImpl::Transfer {
    explicit Transfer(std::shared_ptr<const DownloadTask> task) : wrapper(std::move(task)) {}
    ~Transfer()
    {
        if (fd >= 0) ::close(fd);
        if (easy) curl_easy_cleanup(easy);
    }
    const DownloadTask& task() const { return *wrapper.get(); }

    DownloadTaskWrapper wrapper;
    bool toFile = false;
    CURL* easy = nullptr;
    std::string finalPath;
    std::string partialPath;
    int fd = -1;
    int64_t resumeFrom = 0;  // bytes already in the partial file when asked
    int64_t written = 0;     // bytes in the file
    int64_t contentRangeStart = -1;
    bool bodyStarted = false;
    int writeErrno = 0;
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
    for (auto& transfer : _running) curl_multi_remove_handle(static_cast<CURLM*>(_multi), transfer->easy);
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
        if (_hints.tempFileNameSuffix.empty()) transfer->partialPath += ".tmp";  // never write the file itself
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
    if (text.rfind("HTTP/", 0) == 0) {
        transfer->contentRangeStart = -1;  // a new answer (after a redirect or 100)
    } else if (text.size() > 14 && strncasecmp(text.c_str(), "content-range:", 14) == 0) {
        long long first = -1;
        if (std::sscanf(text.c_str() + 14, " bytes %lld-", &first) == 1) transfer->contentRangeStart = first;
    }
    return length;
}

static size_t onBody(char* bytes, size_t size, size_t count, void* user)
{
    auto* transfer = static_cast<DownloaderImpl::Transfer*>(user);
    const size_t length = size * count;
    const long status = responseCode(transfer->easy);
    if (status >= 400) return length;  // the finish reports the status; the body is not the download
    const int64_t expected = contentLength(transfer->easy);
    if (!transfer->toFile) {
        transfer->wrapper.addData(bytes, length);
        transfer->progress.emplace_back(static_cast<int64_t>(length), expected);
        return length;
    }
    if (!transfer->bodyStarted) {
        transfer->bodyStarted = true;
        const bool resumed = status == 206 && transfer->contentRangeStart == transfer->resumeFrom;
        if (transfer->resumeFrom > 0 && !resumed) {
            // The server sent the whole file: start it over.
            if (::ftruncate(transfer->fd, 0) != 0) {
                transfer->writeErrno = errno;
                return 0;
            }
            transfer->resumeFrom = transfer->written = 0;
        }
    }
    if (!writeAll(transfer->fd, bytes, length)) {
        transfer->writeErrno = errno ? errno : EIO;
        return 0;  // libcurl stops the transfer with a write error
    }
    transfer->written += static_cast<int64_t>(length);
    if (expected >= 0) transfer->progress.emplace_back(static_cast<int64_t>(length), transfer->resumeFrom + expected);
    return length;
}

bool DownloaderImpl::start(Transfer* transfer)
{
    const DownloadTask& task = transfer->task();
    if (transfer->toFile) {
        std::string why;
        if (!createParentDirectories(_storageDirectory, transfer->finalPath, &why)) {
            transfer->refusalCode = kDownloadFileOperationFailed;
            transfer->refusal = "Downloader: " + why + ": " + task.storagePath;
            return false;
        }
        // The partial file is resume data only when it is a plain file of ours.
        struct stat info {};
        if (::lstat(transfer->partialPath.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
            transfer->refusalCode = kDownloadFileOperationFailed;
            transfer->refusal = "Downloader: the partial file is not a plain file: " + transfer->partialPath;
            return false;
        }
        transfer->fd = ::open(transfer->partialPath.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                              0644);
        if (transfer->fd < 0 || ::fstat(transfer->fd, &info) != 0 || !S_ISREG(info.st_mode)) {
            transfer->refusalCode = kDownloadFileOperationFailed;
            transfer->refusal = "Downloader: " + std::string(std::strerror(errno)) + ": " + transfer->partialPath;
            return false;
        }
        transfer->resumeFrom = transfer->written = info.st_size;
    }

    CURL* easy = curl_easy_init();
    transfer->easy = easy;
    if (!easy) {
        transfer->refusalCode = kDownloadImplementationError;
        transfer->refusal = "Downloader: libcurl could not make a transfer";
        return false;
    }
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
    if (_hints.timeoutInSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, static_cast<long>(_hints.timeoutInSeconds));
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, static_cast<long>(_hints.timeoutInSeconds));
    }
    if (!_hints.caCertificateFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, _hints.caCertificateFile.c_str());
    if (transfer->resumeFrom > 0) curl_easy_setopt(easy, CURLOPT_RESUME_FROM_LARGE, curl_off_t(transfer->resumeFrom));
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
        if (start(started)) return;  // a finished task starts at most one waiting task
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
    if (transfer->fd >= 0) {
        ::close(transfer->fd);
        transfer->fd = -1;
        // An empty partial file has nothing to resume.
        if (transfer->written == 0 && (curlCode != CURLE_OK || status >= 400)) ::unlink(transfer->partialPath.c_str());
    }
    if (curlCode == CURLE_WRITE_ERROR && transfer->writeErrno != 0) {
        finish(transfer, kDownloadFileOperationFailed, transfer->writeErrno, std::strerror(transfer->writeErrno));
        return;
    }
    if (curlCode != CURLE_OK) {
        // The partial file stays for the next download to resume.
        const char* detail = transfer->errorBuffer[0] ? transfer->errorBuffer : curl_easy_strerror(CURLcode(curlCode));
        finish(transfer, kDownloadImplementationError, curlCode, detail);
        return;
    }
    if (status >= 400) {
        // 416: the partial file does not fit the file on the server any more.
        if (transfer->toFile && status == 416) ::unlink(transfer->partialPath.c_str());
        char message[512];
        std::snprintf(message, sizeof message, "Downloader: Failed to download %s with status code (%d)", url.c_str(),
                      static_cast<int>(status));
        finish(transfer, kDownloadImplementationError, 0, message);
        return;
    }
    if (transfer->toFile && ::rename(transfer->partialPath.c_str(), transfer->finalPath.c_str()) != 0) {
        const int error = errno;
        finish(transfer, kDownloadFileOperationFailed, error, std::strerror(error));
        return;
    }
    finish(transfer, kDownloadNoError, 0, "");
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
                _owner.onTaskProgress(transfer->task(), wrapper.bytesReceived(), wrapper.totalBytesReceived(),
                                      expected, [&wrapper](void* buffer, int64_t length) {
                                          return wrapper.transferDataToBuffer(buffer, length);
                                      });
            }
        }
    }

    int queued = 0;
    while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
        if (message->msg != CURLMSG_DONE) continue;
        CURL* easy = message->easy_handle;
        const int code = message->data.result;
        curl_multi_remove_handle(multi, easy);
        auto it = std::find_if(_running.begin(), _running.end(), [easy](const auto& t) { return t->easy == easy; });
        if (it == _running.end()) continue;
        std::unique_ptr<Transfer> done = std::move(*it);
        _running.erase(it);
        complete(done.get(), code);
        startWaiting();
    }
}

} // namespace tern::network
