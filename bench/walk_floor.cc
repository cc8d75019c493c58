// The system calls `lumsift --find` cannot do without on a tree, and nothing else: every
// folder opened relative to its parent, checked for entry ("."), read in 64 kB blocks, checked
// twice more (the walk's "still there" checks) and closed, every GIF, JPG, BMP or ICO sized,
// folders taken by all processors in any order, nothing sorted or printed but the count.
// bench/find_walk.sh builds and times it as the floor a walk in the same order can approach.
//
//   walk_floor FOLDER
#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

namespace {
std::mutex mutex;
std::condition_variable wake;
std::vector<int> folders;  // open, not yet read
int busy = 0;
long matches = 0;

bool Matches(const char* name) {
    const char* dot = std::strrchr(name, '.');
    if (!dot) return false;
    ++dot;
    return !strcasecmp(dot, "gif") || !strcasecmp(dot, "jpg") || !strcasecmp(dot, "bmp") || !strcasecmp(dot, "ico");
}

void Read(int fd) {
    alignas(8) static thread_local char buffer[64 * 1024];
    long found = 0;
    struct stat st;
    fstatat(fd, ".", &st, 0);
    for (;;) {
        const ssize_t n = getdents64(fd, buffer, sizeof buffer);
        if (n <= 0) break;
        for (ssize_t at = 0; at < n;) {
            const auto* e = reinterpret_cast<const dirent64*>(buffer + at);
            at += e->d_reclen;
            if (e->d_name[0] == '.') continue;
            if (e->d_type == DT_DIR) {
                const int child = openat(fd, e->d_name, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (child < 0) continue;
                std::lock_guard lock(mutex);
                folders.push_back(child);
                wake.notify_one();
            } else if (e->d_type == DT_REG && Matches(e->d_name)) {
                struct statx sx;
                if (statx(fd, e->d_name, AT_NO_AUTOMOUNT | AT_STATX_DONT_SYNC, STATX_SIZE, &sx) == 0) ++found;
            }
        }
    }
    fstat(fd, &st);
    fstat(fd, &st);
    close(fd);
    std::lock_guard lock(mutex);
    matches += found;
}

void Work() {
    std::unique_lock lock(mutex);
    for (;;) {
        wake.wait(lock, [] { return !folders.empty() || busy == 0; });
        if (folders.empty()) {
            wake.notify_all();
            return;
        }
        const int fd = folders.back();
        folders.pop_back();
        ++busy;
        lock.unlock();
        Read(fd);
        lock.lock();
        --busy;
        if (busy == 0 && folders.empty()) wake.notify_all();
    }
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: walk_floor FOLDER\n");
        return 2;
    }
    const int top = open(argv[1], O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (top < 0) {
        std::perror(argv[1]);
        return 1;
    }
    folders.push_back(top);
    busy = 0;
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < std::max(1u, std::thread::hardware_concurrency()); ++i) threads.emplace_back(Work);
    for (std::thread& t : threads) t.join();
    std::printf("%ld\n", matches);
    return 0;
}
