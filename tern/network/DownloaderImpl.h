// DownloaderImpl: downloads to memory or to files over libcurl, a limited
// number at once, with partial files kept for resuming.
//
//     DownloaderImpl::Owner owner;
//     owner.onTaskFinish = [](const DownloadTask& task, int code, int internal, const std::string& message,
//                             std::vector<unsigned char>& data) { ... };
//     DownloaderImpl downloader(owner, DownloaderHints{}, FileUtils::getInstance()->getWritablePath());
//     downloader.createFileTask(std::make_shared<DownloadTask>(DownloadTask{"7", url, "levels/7.plist"}));
//     // every frame, on the main thread:
//     downloader.poll();
//
// Every callback runs inside poll, on the thread that calls it. A file
// download is written to its storage path + the hints' suffix and renamed
// into place when complete; a failed or cancelled one leaves that partial
// file (with the file's version, its ETag or date, beside it in
// "<partial>.validator"), and the next download to the same path asks the
// server for the rest of that version only (If-Range): a changed file, or a
// server that names no version, starts the download again. One download at a
// time writes to a path: a second one, here or in another process, is
// refused. Storage paths stay inside the storage directory given here ("..",
// and absolute paths elsewhere, are refused). Only http and https URLs are
// fetched; certificates and host names are always checked. A final answer
// outside 200-299 (also a redirect that leads nowhere, or a 304) is a failure
// for both kinds of download. A download that receives nothing for the
// hints' timeout (60 s when it is 0) fails.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tern/network/DownloadTask.h"

namespace tern::network {

class DownloaderImpl {
public:
    // Copies held chunks into (buffer, length); answers the bytes copied.
    using TransferDataToBuffer = std::function<int64_t(void* buffer, int64_t length)>;

    struct Owner {
        // Bytes of this chunk (data tasks: bytes held), total so far, total
        // expected (-1 unknown), and for data tasks a way to take the held bytes.
        std::function<void(const DownloadTask&, int64_t bytesReceived, int64_t totalBytesReceived,
                           int64_t totalBytesExpected, const TransferDataToBuffer&)>
            onTaskProgress;
        // Once per task: a DownloadErrorCode, the underlying code (libcurl's,
        // an errno or 0), a message and, for data tasks, the bytes still held.
        std::function<void(const DownloadTask&, int errorCode, int errorCodeInternal, const std::string& errorStr,
                           std::vector<unsigned char>& data)>
            onTaskFinish;
    };

    // storageDirectory: the absolute directory that file tasks write inside.
    DownloaderImpl(Owner owner, DownloaderHints hints, std::string storageDirectory);
    // Cancels everything; file tasks keep their partial files. No callback follows.
    ~DownloaderImpl();
    DownloaderImpl(const DownloaderImpl&) = delete;
    DownloaderImpl& operator=(const DownloaderImpl&) = delete;

    const DownloaderHints& getHints() const { return _hints; }

    // Queues a download to memory, started at once while fewer than the
    // hints' limit run.
    void createDataTask(std::shared_ptr<const DownloadTask> task);
    // Queues a download to the task's storage path.
    void createFileTask(std::shared_ptr<const DownloadTask> task);

    // Moves the downloads on, waiting up to timeoutMs for network activity,
    // and delivers the callbacks. Call it from the main thread, each frame.
    void poll(int timeoutMs = 0);
    // Downloads running and waiting.
    size_t getTaskCount() const { return _running.size() + _waiting.size() + _refused.size(); }
    size_t getRunningTaskCount() const { return _running.size(); }

    // One download in flight (internal).
    struct Transfer;

private:
    void create(std::shared_ptr<const DownloadTask> task, bool toFile);
    bool start(Transfer* transfer);
    bool openPartialFile(Transfer* transfer);
    bool startRequest(Transfer* transfer);
    bool restartFromScratch(Transfer* transfer);
    void startWaiting();
    void finish(Transfer* transfer, int code, int internal, const std::string& message);
    void complete(Transfer* transfer, int curlCode);

    Owner _owner;
    DownloaderHints _hints;
    std::string _storageDirectory;
    void* _multi = nullptr; // CURLM*
    std::vector<std::unique_ptr<Transfer>> _running;
    std::deque<std::unique_ptr<Transfer>> _waiting;
    // Tasks refused before starting; reported by the next poll.
    std::vector<std::unique_ptr<Transfer>> _refused;
};

} // namespace tern::network
