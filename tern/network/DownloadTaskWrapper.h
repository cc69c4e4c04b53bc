// DownloadTaskWrapper: the received chunks of one download to memory, held
// until the owner copies them out.
//
//     wrapper.addData(bytes, length);
//     int64_t copied = wrapper.transferDataToBuffer(buffer, capacity);  // whole chunks only
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "tern/network/DownloadTask.h"

namespace tern::network {

class DownloadTaskWrapper {
public:
    explicit DownloadTaskWrapper(std::shared_ptr<const DownloadTask> task) : _task(std::move(task)) {}

    const std::shared_ptr<const DownloadTask>& get() const { return _task; }

    // Appends a chunk; both byte counts grow by its length.
    void addData(const void* bytes, size_t length);
    // Copies whole chunks from the front while they fit in length bytes, stops
    // at the first that does not, drops the copied chunks and answers the
    // number of bytes copied.
    int64_t transferDataToBuffer(void* buffer, int64_t length);
    // Every held chunk, in order (the held ones are dropped).
    std::vector<unsigned char> takeAll();

    int64_t bytesReceived() const { return _bytesReceived; }
    int64_t totalBytesReceived() const { return _totalBytesReceived; }

private:
    std::shared_ptr<const DownloadTask> _task;
    std::deque<std::vector<unsigned char>> _dataArray;
    int64_t _bytesReceived = 0;
    int64_t _totalBytesReceived = 0;
};

} // namespace tern::network
