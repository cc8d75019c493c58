/*
 * Looks up file sizes in batches on a worker thread while the caller goes on. Request queues a
 * batch, Work sizes it and moves it to the finished list, and Collect waits until nothing is
 * queued or in progress and then hands out the results. One mutex guards both lists, the busy
 * count and the stop flag; the file lookups themselves run without it.
 */
#include "platform/core/file_sizes.h"

#include <algorithm>
#include <filesystem>

#if defined(__unix__) || defined(__APPLE__)
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform {

namespace {
void SizeBatch(const std::string& directory, const TDirectoryHandle* folder, const std::vector<std::string>& names,
               std::vector<int64_t>& sizes) {
    // Starting from 0 means a file whose lookup fails simply keeps that size.
    sizes.assign(names.size(), 0);
#if defined(__unix__) || defined(__APPLE__)
    // Names are looked up relative to the open directory: one step each.
    const int dir = folder ? folder->Descriptor() : open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        for (size_t i = 0; i < names.size(); ++i) {
            struct stat st;
            if (fstatat(dir, names[i].c_str(), &st, 0) == 0) sizes[i] = int64_t(st.st_size);
        }
        // A descriptor lent by the caller belongs to its TDirectoryHandle; only one opened here is
        // closed here.
        if (!folder) close(dir);
        return;
    }
#else
    (void)folder;
#endif
    // Also reached when the directory could not be opened, so each file is still tried by its full
    // path.
    for (size_t i = 0; i < names.size(); ++i) sizes[i] = FileSizeOf(directory + "/" + names[i]);
}
}  // namespace

TDirectoryHandle::~TDirectoryHandle() {
#if defined(__unix__) || defined(__APPLE__)
    if (descriptor_ >= 0) close(descriptor_);
#endif
}

int64_t FileSizeOf(const std::string& path) {
    std::error_code ec;
    const auto size = std::filesystem::file_size(std::filesystem::u8path(path), ec);
    return ec ? 0 : int64_t(size);
}

TFileSizeFetcher::~TFileSizeFetcher() {
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex so that the worker cannot miss it between testing the condition and
        // going to sleep. Batches still queued are sized before the worker ends.
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

void TFileSizeFetcher::Request(const std::string& directory, const std::vector<std::string>& names, int tag,
                               std::shared_ptr<const TDirectoryHandle> folder, const std::vector<int64_t>& known) {
    // Sizes that are complete and not negative need no lookup and skip the worker.
    if (known.size() == names.size() && std::none_of(known.begin(), known.end(), [](int64_t s) { return s < 0; })) {
        std::lock_guard lock(mutex_);
        finished_.push_back(Batch{directory, nullptr, {}, tag, known});
        return;
    }
    bool wake = false;
    {
        std::lock_guard lock(mutex_);
        // A long queue does not keep its folders open: they are opened again by path.
        if (pending_.size() >= MaxOpenFolders) folder.reset();
        pending_.push_back(Batch{directory, std::move(folder), names, tag, {}});
        // The worker starts with the first batch that needs it. It tests the queue before
        // sleeping, so it needs no wake-up for that one.
        if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
        // The worker is woken for a handful of batches at a time, not for each.
        wake = pending_.size() >= WakeBatches;
    }
    if (wake) wake_.notify_one();
}

void TFileSizeFetcher::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) return;  // stopping
        Batch batch = std::move(pending_.front());
        pending_.pop_front();
        // While being sized, the batch is in neither list; this count keeps Collect waiting for
        // it.
        ++busy_;
        lock.unlock();
        SizeBatch(batch.Directory, batch.Folder.get(), batch.Names, batch.Sizes);
        // Gives up the folder before taking the lock, so finished batches do not hold descriptors
        // open.
        batch.Folder.reset();
        lock.lock();
        finished_.push_back(std::move(batch));
        --busy_;
        if (pending_.empty() && busy_ == 0) done_.notify_all();
    }
}

void TFileSizeFetcher::Collect(const std::function<void(int, size_t, int64_t)>& deliver) {
    std::vector<Batch> batches;
    {
        std::unique_lock lock(mutex_);
        // Fewer than WakeBatches batches may be queued with the worker asleep; without this call
        // the wait below might not end.
        wake_.notify_one();
        done_.wait(lock, [this] { return pending_.empty() && busy_ == 0; });
        batches.swap(finished_);
    }
    // Runs after the lock is released, so deliver may itself call Request.
    for (const Batch& b : batches)
        for (size_t i = 0; i < b.Sizes.size(); ++i) deliver(b.Tag, i, b.Sizes[i]);
}

}  // namespace platform
