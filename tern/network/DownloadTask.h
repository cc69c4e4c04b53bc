// DownloadTask and DownloaderHints: what the owner of a downloader asks for.
//
//     auto task = std::make_shared<DownloadTask>(DownloadTask{"level-7", url, "levels/7.plist"});
//     DownloaderHints hints;            // 6 at once, 45 s without progress, ".tmp" resume files
#pragma once

#include <cstdint>
#include <string>

namespace tern::network {

// One download: to memory when the storage path is empty, else to that file.
struct DownloadTask {
    std::string identifier;
    std::string requestURL;
    std::string storagePath;
};

struct DownloaderHints {
    // How many downloads run at once; the others wait in order.
    uint32_t countOfMaxProcessingTasks = 6;
    // Seconds to connect, and seconds without a byte before a download fails; 0 = 60 s.
    uint32_t timeoutInSeconds = 45;
    // Appended to a storage path to name the file that holds a partial
    // download (resumed by the next download to that path).
    std::string tempFileNameSuffix = ".tmp";
    // A PEM file of extra trust anchors for HTTPS (a private server's CA);
    // empty = the system's store. Certificate and host-name checks stay on.
    std::string caCertificateFile;
};

// Codes of the finish callback.
enum DownloadErrorCode : int {
    kDownloadNoError = 0,
    kDownloadInvalidParams = -1,
    kDownloadFileOperationFailed = -2,
    kDownloadImplementationError = -3,
};

} // namespace tern::network
