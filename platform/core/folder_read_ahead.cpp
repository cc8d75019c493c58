/*
 * Reads folders on worker threads before a walk reaches them. Start queues a job, a worker or the
 * thread inside Take runs it, and Take hands over the listing. One mutex guards the queue, the job
 * states and the counters, but is released during the disk read itself. Until shutdown a job is in
 * the queue exactly while its state is Queued, which lets Take and Cancel erase it without
 * checking the search result.
 */
#include "platform/core/folder_read_ahead.h"

#include <algorithm>

namespace platform {

struct TFolderReadAheadJob {
    std::shared_ptr<const TDirectoryHandle> Parent;
    std::string Name;
    std::shared_ptr<const TMaskPatterns> Sized;
    size_t Depth = 0;
    enum { Queued, Running, Done } State = Queued;
    std::shared_ptr<const TDirectoryContents> Contents;  // none after a failure
};

TFolderReadAhead::TFolderReadAhead() {
    // The walking thread reads as well while it waits, so it takes one processor.
    const unsigned threads = std::max(2u, std::thread::hardware_concurrency()) - 1;
    // hardware_concurrency may return 0; there is still one worker then, while 8 processors give
    // 7.
    for (unsigned i = 0; i < threads; ++i) workers_.emplace_back([this] { Work(); });
}

TFolderReadAhead::~TFolderReadAhead() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    wake_.notify_all();
    for (std::thread& t : workers_) t.join();
}

void TFolderReadAhead::Read(Job& job) {
    try {
        job.Contents = std::make_shared<TDirectoryContents>(ReadDirectoryAt(job.Parent.get(), job.Name, job.Sized));
    } catch (...) {
        job.Contents.reset();  // the walk reads it again itself, for its own error
    }
    // Gives up the share in the parent's open folder at once, not when the job is taken.
    job.Parent.reset();
}

std::shared_ptr<TFolderReadAhead::Job> TFolderReadAhead::Start(std::shared_ptr<const TDirectoryHandle> parent,
                                                              const std::string& name,
                                                              std::shared_ptr<const TMaskPatterns> sized,
                                                              size_t depth) {
    auto job = std::make_shared<Job>();
    job->Parent = std::move(parent);
    job->Name = name;
    job->Sized = std::move(sized);
    job->Depth = depth;
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(job);
        // With no worker asleep no wake-up is needed: each looks at the queue again before it
        // waits.
        if (idle_ == 0) return job;
    }
    wake_.notify_one();
    return job;
}

// Enter with the lock held and the job already off the queue; the lock is held again on return.
void TFolderReadAhead::RunLocked(std::unique_lock<std::mutex>& lock, std::shared_ptr<Job> job) {
    job->State = Job::Running;
    lock.unlock();
    Read(*job);
    lock.lock();
    job->State = Job::Done;
    // Only a caller waiting in Take needs the news.
    if (waiting_) done_.notify_all();
}

void TFolderReadAhead::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!stopping_ && queue_.empty()) {
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            --idle_;
        }
        if (stopping_) return;
        // The deepest job goes first, the earliest among equals: depths 1, 3, 3 pick the second.
        auto next = queue_.begin();
        for (auto it = queue_.begin(); it != queue_.end(); ++it)
            if ((*it)->Depth > (*next)->Depth) next = it;
        std::shared_ptr<Job> job = std::move(*next);
        queue_.erase(next);
        RunLocked(lock, std::move(job));
    }
}

std::shared_ptr<const TDirectoryContents> TFolderReadAhead::Take(const std::shared_ptr<Job>& job, bool* readNow) {
    std::unique_lock lock(mutex_);
    const bool queued = job->State == Job::Queued;
    // Tells ReadChild that the listing is fresh, so it skips the test for a removed folder.
    if (readNow) *readNow = queued;
    if (queued) {
        queue_.erase(std::find(queue_.begin(), queue_.end(), job));
        RunLocked(lock, job);
    }
    // While a worker reads it, the caller reads what is queued next instead of waiting.
    while (job->State != Job::Done && !queue_.empty()) {
        std::shared_ptr<Job> next = std::move(queue_.front());
        queue_.pop_front();
        RunLocked(lock, std::move(next));
    }
    if (job->State != Job::Done) {
        ++waiting_;
        done_.wait(lock, [&] { return job->State == Job::Done; });
        --waiting_;
    }
    // Moved out, so a job yields its listing once; null means the read failed.
    return std::move(job->Contents);
}

void TFolderReadAhead::Cancel(const std::shared_ptr<Job>& job) {
    std::lock_guard lock(mutex_);
    // A running read is left to finish; its worker holds its own reference to the job.
    if (job->State != Job::Queued) return;
    queue_.erase(std::find(queue_.begin(), queue_.end(), job));
    job->State = Job::Done;
    job->Parent.reset();
}

}  // namespace platform
