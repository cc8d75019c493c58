#pragma once
// Reads file sizes on a second thread while the caller goes on walking.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class TFileSizeFetcher {
public:
    TFileSizeFetcher() = default;
    ~TFileSizeFetcher();
    TFileSizeFetcher(const TFileSizeFetcher&) = delete;
    TFileSizeFetcher& operator=(const TFileSizeFetcher&) = delete;

    // Asks for the sizes of the named files of a directory; tag comes back
    // with each size.
    void Request(const std::string& directory, const std::vector<std::string>& names, int tag);
    // Waits for every request so far and delivers (tag, index of the name,
    // size in bytes, 0 when unreadable) in request order.
    void Collect(const std::function<void(int tag, size_t index, int64_t size)>& deliver);

private:
    struct Batch {
        std::string Directory;
        std::vector<std::string> Names;
        int Tag = 0;
        std::vector<int64_t> Sizes;
    };
    void Work();

    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<Batch> pending_;   // waiting for the worker
    std::vector<Batch> finished_;  // sized, waiting for Collect
    size_t busy_ = 0;              // batches taken by the worker, not yet finished
    bool stopping_ = false;
    std::thread worker_;
};

// Size of one file in bytes, 0 when it cannot be read.
int64_t FileSizeOf(const std::string& path);

}  // namespace platform
