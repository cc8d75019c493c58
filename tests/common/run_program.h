#pragma once
// Runs a program from an argument list (no shell between) and collects its exit status, standard
// output and standard error; standard input is /dev/null. A program that cannot be started or
// runs past its time limit fails with a line saying so in Err.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace test_util {

struct ProgramRun {
    int Status = -1;  // the exit status; -1 when the program did not start, was killed or timed out
    std::string Out, Err;
};

struct RunOptions {
    // Variables set to a value, or removed with nullopt; the rest of the environment is passed on.
    std::map<std::string, std::optional<std::string>> Environment;
    int TimeoutSeconds = 300;
};

// The environment of a machine without a display: no X, no Wayland, no toolkit platform chosen.
inline RunOptions WithoutDisplay() {
    return {{{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}}};
}

// A program running beside the test; Wait() collects it, the destructor kills what is left.
class Child {
public:
    explicit Child(const std::vector<std::string>& args, const RunOptions& options = {}) : options_(options) {
        if (args.empty()) {
            startError_ = "no program given";
            return;
        }
        program_ = args.front();
        std::vector<std::string> env;
        for (char** e = environ; *e != nullptr; ++e) {
            const std::string entry = *e;
            if (options.Environment.count(entry.substr(0, entry.find('='))) == 0) env.push_back(entry);
        }
        for (const auto& [name, value] : options.Environment)
            if (value) env.push_back(name + "=" + *value);
        std::vector<char*> argv, envp;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
        envp.push_back(nullptr);

        int out[2], err[2];
        if (::pipe2(out, O_CLOEXEC) != 0) {
            startError_ = std::strerror(errno);
            return;
        }
        if (::pipe2(err, O_CLOEXEC) != 0) {
            ::close(out[0]);
            ::close(out[1]);
            startError_ = std::strerror(errno);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_adddup2(&actions, err[1], 2);
        const int rc = ::posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        ::close(err[1]);
        outFd_ = out[0];
        errFd_ = err[0];
        if (rc != 0) {
            pid_ = -1;
            startError_ = std::strerror(rc);
        }
    }
    ~Child() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        CloseOutputs();
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return pid_; }

    // Whether the program is still running (reaped when it has ended).
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) != pid_) return true;
        pid_ = -1;
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return false;
    }

    void Signal(int signal) {
        if (pid_ > 0) ::kill(pid_, signal);
    }

    // Reads the output to its end and waits for the program.
    ProgramRun Wait() {
        ProgramRun run;
        if (!startError_.empty()) {
            run.Err = "cannot start '" + program_ + "': " + startError_ + "\n";
            CloseOutputs();
            return run;
        }
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(options_.TimeoutSeconds);
        bool timedOut = false;
        while (outFd_ >= 0 || errFd_ >= 0) {
            pollfd fds[2] = {{outFd_, POLLIN, 0}, {errFd_, POLLIN, 0}};
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) {
                timedOut = true;
                break;
            }
            const int n = ::poll(fds, 2, int(left.count()));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            Drain(fds[0], outFd_, run.Out);
            Drain(fds[1], errFd_, run.Err);
        }
        if (timedOut) Signal(SIGKILL);
        if (pid_ > 0) {
            int status = 0;
            while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
            }
            pid_ = -1;
            status_ = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        CloseOutputs();
        run.Status = timedOut ? -1 : status_;
        if (timedOut) run.Err += "\n'" + program_ + "' still running after " + std::to_string(options_.TimeoutSeconds) + " s\n";
        return run;
    }

private:
    static void Drain(const pollfd& p, int& fd, std::string& to) {
        if (fd < 0 || (p.revents & (POLLIN | POLLHUP | POLLERR)) == 0) return;
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            to.append(buffer, size_t(n));
        } else if (n == 0 || errno != EINTR) {
            ::close(fd);
            fd = -1;
        }
    }
    void CloseOutputs() {
        for (int* fd : {&outFd_, &errFd_})
            if (*fd >= 0) {
                ::close(*fd);
                *fd = -1;
            }
    }

    RunOptions options_;
    std::string program_, startError_;
    pid_t pid_ = -1;
    int status_ = -1;
    int outFd_ = -1, errFd_ = -1;
};

inline ProgramRun Run(const std::vector<std::string>& args, const RunOptions& options = {}) {
    return Child(args, options).Wait();
}

}  // namespace test_util
