#pragma once

// Test support: a program run as a child process whose standard output and error the test
// reads, with a time limit, killed (by its own pid) if the test ends first. Header-only.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace tavlon_test {

class Subprocess {
  public:
    // Starts `argv[0]` with the arguments; `unset` names environment variables the child
    // must not inherit (settings that would override what the test gives it).
    Subprocess(const std::vector<std::string>& argv, const std::vector<std::string>& unset = {}) {
        int fds[2];
        int input[2];
        if (pipe(fds) != 0) return;
        if (pipe(input) != 0) {
            close(fds[0]);
            close(fds[1]);
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            dup2(input[0], STDIN_FILENO);
            close(fds[0]);
            close(fds[1]);
            close(input[0]);
            close(input[1]);
            for (const auto& name : unset) unsetenv(name.c_str());
            std::vector<char*> args;
            for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
            args.push_back(nullptr);
            execv(args[0], args.data());
            _exit(127);
        }
        close(fds[1]);
        close(input[0]);
        out_ = fds[0];
        in_ = input[1];
        fcntl(out_, F_SETFL, fcntl(out_, F_GETFL) | O_NONBLOCK);
    }
    ~Subprocess() {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (out_ >= 0) close(out_);
        if (in_ >= 0) close(in_);
    }
    Subprocess(const Subprocess&) = delete;
    Subprocess& operator=(const Subprocess&) = delete;

    bool started() const { return pid_ > 0; }
    const std::string& output() const { return output_; }

    // Reads output until it holds `text` (true) or `limit` passes or the output ends.
    bool waitForOutput(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (output_.find(text) == std::string::npos) {
            if (!readSome(deadline)) return false;
        }
        return true;
    }

    // Reads what the child writes until it has been quiet for `quiet`.
    const std::string& readUntilQuiet(std::chrono::milliseconds quiet) {
        while (readSome(std::chrono::steady_clock::now() + quiet)) {
        }
        return output_;
    }

    // Reads output until a whole line holds `text`; that line, or empty.
    std::string waitForLine(const std::string& text, std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        for (;;) {
            const auto at = output_.find(text);
            if (at != std::string::npos) {
                const auto end = output_.find('\n', at);
                if (end != std::string::npos) {
                    const auto start = output_.rfind('\n', at);
                    const auto from = start == std::string::npos ? 0 : start + 1;
                    return output_.substr(from, end - from);
                }
            }
            if (!readSome(deadline)) return {};
        }
    }

    // Writes to the child's standard input (which is a pipe; it ends when this object goes).
    bool write(const std::string& text) {
        signal(SIGPIPE, SIG_IGN);  // a child that has ended makes the write fail, not the test
        std::size_t done = 0;
        while (in_ >= 0 && done < text.size()) {
            const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return done == text.size();
    }

    // Like finish(), but hands each whole line of output to `onLine` as it arrives.
    template <class OnLine>
    int finish(std::chrono::milliseconds limit, OnLine onLine) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        std::size_t seen = output_.size();
        for (;;) {
            for (auto end = output_.find('\n', seen); end != std::string::npos;
                 end = output_.find('\n', seen)) {
                onLine(output_.substr(seen, end - seen));
                seen = end + 1;
            }
            if (!readSome(deadline)) break;
        }
        return finish(std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now()));
    }

    // Reads everything until the child ends; its exit status (-1 if it had to be killed at
    // the limit, 128 + signal if a signal ended it).
    int finish(std::chrono::milliseconds limit) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (readSome(deadline)) {
        }
        int status = 0;
        if (std::chrono::steady_clock::now() >= deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &status, 0);
            reaped_ = true;
            return -1;
        }
        waitpid(pid_, &status, 0);
        reaped_ = true;
        if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    // Asks the child to stop and waits for it.
    int stop(int signal = SIGTERM, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
        if (pid_ <= 0 || reaped_) return 0;
        kill(pid_, signal);
        return finish(limit);
    }

  private:
    // False at the end of the output or at the deadline.
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || out_ < 0) return false;
        pollfd p{out_, POLLIN, 0};
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buffer[4096];
        const ssize_t n = read(out_, buffer, sizeof buffer);
        if (n <= 0) return false;
        output_.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int out_ = -1;
    int in_ = -1;
    bool reaped_ = false;
    std::string output_;
};

}  // namespace tavlon_test
