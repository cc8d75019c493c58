#pragma once
// Folders read ahead of a walk on worker threads: a walk asks for the next
// subfolders of the folder it is in and takes each listing when it gets there.
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/folder_listing.h"

namespace platform {

class TFolderReadAhead {
public:
    using Job = TFolderReadAheadJob;
    // Workers: one per processor but the walking thread's.
    TFolderReadAhead();
    ~TFolderReadAhead();
    TFolderReadAhead(const TFolderReadAhead&) = delete;
    TFolderReadAhead& operator=(const TFolderReadAhead&) = delete;

    // Queues the read of the folder named in the open parent, sizing the files that match
    // one of the patterns. Workers take the deepest folder first, then the first asked for.
    std::shared_ptr<Job> Start(std::shared_ptr<const TDirectoryHandle> parent, const std::string& name,
                               std::shared_ptr<const TMaskPatterns> sized, size_t depth);
    // The listing of a read started: reads it here when no worker has begun; while a worker
    // reads it, reads the queued ones here, first asked first, then waits. Nothing when the
    // read failed. readNow, where given, tells whether the read began only here.
    std::shared_ptr<const TDirectoryContents> Take(const std::shared_ptr<Job>& job, bool* readNow = nullptr);
    // Drops reads not begun.
    void Cancel(const std::shared_ptr<Job>& job);

private:
    void Work();
    // Reads a job taken off the queue, the lock let go meanwhile.
    void RunLocked(std::unique_lock<std::mutex>& lock, std::shared_ptr<Job> job);
    static void Read(Job& job);
    std::mutex mutex_;
    std::condition_variable wake_, done_;
    std::deque<std::shared_ptr<Job>> queue_;
    std::vector<std::thread> workers_;
    size_t idle_ = 0, waiting_ = 0;  // workers asleep, callers waiting in Take
    bool stopping_ = false;
};

}  // namespace platform
