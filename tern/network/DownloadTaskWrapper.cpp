/*
 * Queues received chunks in arrival order and hands them out by copying. The held byte count falls
 * as chunks leave, while the total keeps growing.
 */
#include "tern/network/DownloadTaskWrapper.h"

#include <cstring>

namespace tern::network {

void DownloadTaskWrapper::addData(const void* bytes, size_t length)
{
    const auto* begin = static_cast<const unsigned char*>(bytes);
    _dataArray.emplace_back(begin, begin + length);
    _bytesReceived += static_cast<int64_t>(length);
    _totalBytesReceived += static_cast<int64_t>(length);
}

int64_t DownloadTaskWrapper::transferDataToBuffer(void* buffer, int64_t length)
{
    int64_t copied = 0;
    auto* out = static_cast<unsigned char*>(buffer);
    while (!_dataArray.empty()) {
        const auto& chunk = _dataArray.front();
        const auto size = static_cast<int64_t>(chunk.size());
        // With chunks of 4 and 6 bytes and a length of 8, this copies 4 and keeps the 6. A first
        // chunk larger than the buffer gives 0 and stays queued.
        if (copied + size > length) break;
        if (size > 0) std::memcpy(out + copied, chunk.data(), chunk.size());
        copied += size;
        _dataArray.pop_front();
    }
    _bytesReceived -= copied;
    return copied;
}

std::vector<unsigned char> DownloadTaskWrapper::takeAll()
{
    std::vector<unsigned char> all;
    // The held count equals the sum of queued chunk sizes, so one allocation suffices.
    all.reserve(static_cast<size_t>(_bytesReceived));
    for (const auto& chunk : _dataArray)
        all.insert(all.end(), chunk.begin(), chunk.end());
    _dataArray.clear();
    _bytesReceived = 0;
    return all;
}

} // namespace tern::network
