/*
 * Starts a program with two pipes in place of its standard input and output and trades text lines
 * with it under time limits. Sent lines go straight to the pipe, while received bytes gather in
 * pending_ until a newline completes a line. Time limits are turned into deadlines on a steady
 * clock, so interrupted or repeated waits do not extend them. Closing ends the input first, then
 * reaps the child, then drops the output.
 */
#include "tools/engine/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <csignal>

extern char** environ;

namespace tools {

namespace {

long long now_ms() {
    using clock = std::chrono::steady_clock;
    return std::chrono::duration_cast<std::chrono::milliseconds>(clock::now().time_since_epoch())
        .count();
}

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    if (argv.empty()) return;
    int toChild[2];
    int fromChild[2];
    // Close-on-exec keeps the original pipe ends out of the child; the copies made by dup2 below
    // do not carry the flag. A child holding its own copy of the write end would never see its
    // input end.
    if (pipe2(toChild, O_CLOEXEC) != 0) return;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        ::close(toChild[0]);
        ::close(toChild[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], STDOUT_FILENO);
    // The pointers borrow from argv's strings, which outlive the call, and the list must end with
    // a null.
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    // The spawn call returns its error code directly, with 0 for success. The parent then closes
    // the child's ends in both cases; with fromChild[1] still open here, reading would never reach
    // end of output.
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(toChild[0]);
    ::close(fromChild[1]);
    if (rc != 0) {
        ::close(toChild[1]);
        ::close(fromChild[0]);
        return;
    }
    pid_ = pid;
    in_ = toChild[1];
    out_ = fromChild[0];
    // A child that dies must not take us with it through SIGPIPE.
    std::signal(SIGPIPE, SIG_IGN);
}

ChildProcess::~ChildProcess() {
    close(1000);
}

bool ChildProcess::send(const std::string& line) {
    if (in_ < 0) return false;
    const std::string text = line + "\n";
    std::size_t done = 0;
    while (done < text.size()) {
        // A write may take only part of the text: if 2 of the 3 bytes of "go\n" are accepted, the
        // next round sends from offset 2.
        const ssize_t n = ::write(in_, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool ChildProcess::readLine(std::string& line, int timeoutMs) {
    const long long deadline = now_ms() + timeoutMs;
    for (;;) {
        // Buffered lines are served before the end flag and the deadline are checked, so they can
        // still be read after the child has ended or with a timeout of 0. A last piece without a
        // newline is not returned.
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            pending_.erase(0, end + 1);
            return true;
        }
        if (eof_ || out_ < 0) return false;
        const long long left = deadline - now_ms();
        if (left <= 0) return false;
        pollfd fd{out_, POLLIN, 0};
        const int ready = ::poll(&fd, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[4096];
        const ssize_t n = ::read(out_, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            eof_ = true;
            continue;
        }
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
}

bool ChildProcess::waitFor(const std::string& prefix, std::string& line, int timeoutMs) {
    const long long deadline = now_ms() + timeoutMs;
    for (;;) {
        const long long left = deadline - now_ms();
        // All reads share one deadline: with 1000 ms allowed and 300 ms used, the next read gets
        // 700. Lines that do not match are dropped, and line is overwritten by each one read.
        if (left <= 0 || !readLine(line, static_cast<int>(left))) return false;
        if (line.compare(0, prefix.size(), prefix) == 0) return true;
    }
}

// Can be called again, as the destructor does: handled members are set to -1, so a second call
// does nothing and returns -1. A child ended by a signal also gives -1.
int ChildProcess::close(int timeoutMs) {
    if (in_ >= 0) {
        ::close(in_);
        in_ = -1;
    }
    int status = -1;
    if (pid_ > 0) {
        const long long deadline = now_ms() + timeoutMs;
        int wstatus = 0;
        pid_t done = 0;
        // Polls every 5 ms without blocking. If the child is still there at the deadline it is
        // killed, and the blocking wait that follows collects it so no zombie is left.
        while ((done = ::waitpid(pid_, &wstatus, WNOHANG)) == 0 && now_ms() < deadline) {
            ::usleep(5000);
        }
        if (done == pid_) {
            status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
        } else {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, &wstatus, 0);
        }
        pid_ = -1;
    }
    if (out_ >= 0) {
        ::close(out_);
        out_ = -1;
    }
    return status;
}

}  // namespace tools
