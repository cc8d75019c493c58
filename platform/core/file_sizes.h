#pragma once
// Reads file sizes on a second thread while the caller goes on walking.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

// An open folder: names are looked up relative to it. Closed with the last owner.
class TDirectoryHandle {
public:
    explicit TDirectoryHandle(int descriptor) : descriptor_(descriptor) {}
    ~TDirectoryHandle();
    TDirectoryHandle(const TDirectoryHandle&) = delete;
    TDirectoryHandle& operator=(const TDirectoryHandle&) = delete;
    int Descriptor() const { return descriptor_; }

private:
    int descriptor_;
};

class TFileSizeFetcher {
public:
    TFileSizeFetcher() = default;
    ~TFileSizeFetcher();
    TFileSizeFetcher(const TFileSizeFetcher&) = delete;
    TFileSizeFetcher& operator=(const TFileSizeFetcher&) = delete;

    // Asks for the sizes of the named files of a directory; tag comes back
    // with each size. With the folder open, names are looked up in it. Sizes
    // known already (none -1, one per name) are passed on as they are.
    void Request(const std::string& directory, const std::vector<std::string>& names, int tag,
                 std::shared_ptr<const TDirectoryHandle> folder = nullptr, const std::vector<int64_t>& known = {});
    // Waits for every request so far and delivers (tag, index of the name,
    // size in bytes, 0 when unreadable) in request order.
    void Collect(const std::function<void(int tag, size_t index, int64_t size)>& deliver);

private:
    struct Batch {
        std::string Directory;
        std::shared_ptr<const TDirectoryHandle> Folder;
        std::vector<std::string> Names;
        int Tag = 0;
        std::vector<int64_t> Sizes;
    };
    void Work();
    static constexpr size_t MaxOpenFolders = 32;
    static constexpr size_t WakeBatches = 8;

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
