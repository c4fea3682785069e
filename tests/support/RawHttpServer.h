/*
 * One background thread accepts loopback connections and handles them in turn, reading each
 * request up to its Content-Length before storing it and replying. Construct the server with an
 * answer, call `start()` once, then point the client at `base()`. The test's thread and the
 * server's thread share the answer and the request list under one mutex, and the destructor ends
 * the thread through an atomic flag.
 */
#pragma once

// Test support: a loopback HTTP server that keeps every request exactly as it arrived on the
// wire (request line, header lines, body), for tests about the bytes a client sends. It
// answers each request with one canned body and closes the connection. Header-only, POSIX.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavlon_test {

struct RawRequest {
    std::string head;  // request line and header lines, each ending in CRLF, without the blank line
    std::string body;

    std::string requestLine() const { return head.substr(0, head.find("\r\n")); }
    // The header names in the order sent.
    std::vector<std::string> headerNames() const {
        // Walks from CRLF to CRLF: `start` is the break before a line, `end` the break after it.
        // With "GET / HTTP/1.1\r\nHost: a\r\n" (25 bytes) the first break is at 14 and the line
        // runs from 16 to 23; then 23 + 2 is not below 25, so the walk stops. It relies on the
        // head ending in CRLF.
        std::vector<std::string> names;
        size_t start = head.find("\r\n");
        while (start != std::string::npos && start + 2 < head.size()) {
            const size_t end = head.find("\r\n", start + 2);
            const std::string line = head.substr(start + 2, end - start - 2);
            names.push_back(line.substr(0, line.find(':')));
            start = end;
        }
        return names;
    }
    // Every header line whose name matches (case-insensitive), as sent.
    std::vector<std::string> headerLines(const std::string& name) const {
        std::vector<std::string> found;
        size_t start = head.find("\r\n");
        while (start != std::string::npos && start + 2 < head.size()) {
            const size_t end = head.find("\r\n", start + 2);
            const std::string line = head.substr(start + 2, end - start - 2);
            // Requiring the colon right after the name keeps "Content" from matching
            // "Content-Length: 5". A repeated header gives one entry per line, in the order sent.
            if (line.size() > name.size() && line[name.size()] == ':' &&
                strncasecmp(line.c_str(), name.c_str(), name.size()) == 0) {
                found.push_back(line);
            }
            start = end;
        }
        return found;
    }
};

class RawHttpServer {
  public:
    explicit RawHttpServer(std::string answer) : answer_(std::move(answer)) {}
    ~RawHttpServer() {
        // The thread must be joined before the listener is closed, because it still polls and
        // accepts on it. After a failed `start()` there is no thread to join. A connection being
        // read can delay this by up to two seconds of silence.
        stopping_ = true;
        if (thread_.joinable()) thread_.join();
        if (listener_ >= 0) close(listener_);
    }
    // The running thread holds `this`, so the object must stay where it was built.
    RawHttpServer(const RawHttpServer&) = delete;
    RawHttpServer& operator=(const RawHttpServer&) = delete;

    bool start() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the system picks a free one; `getsockname` below reads
        // it back for `base()`.
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
        if (listen(listener_, 64) != 0) return false;
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        // Started last, once `listener_` and `port_` are set, so neither needs the mutex. A client
        // may connect before the thread first polls: the connection waits in the listen queue.
        thread_ = std::thread([this] { serve(); });
        return true;
    }

    void setAnswer(std::string answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    std::vector<RawRequest> requests() const {
        // Answers a copy, so the test can look through it while the thread adds further requests.
        std::lock_guard lock(mutex_);
        return requests_;
    }
    void clear() {
        std::lock_guard lock(mutex_);
        requests_.clear();
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }

  private:
    void serve() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The 20 ms limit lets the loop notice `stopping_` when no client connects.
            if (poll(&waiting, 1, 20) <= 0) continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection >= 0) handle(connection);
        }
    }

    void handle(int connection) {
        std::string data;
        char buffer[4096];
        size_t headEnd = std::string::npos;
        size_t wanted = 0;
        for (;;) {
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, 2000) <= 0) break;
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            data.append(buffer, static_cast<size_t>(got));
            if (headEnd == std::string::npos) {
                headEnd = data.find("\r\n\r\n");
                if (headEnd == std::string::npos) continue;
                // Keeps the CRLF of the last header line, which `headerLines` needs, and drops the
                // blank line.
                const RawRequest partial{data.substr(0, headEnd + 2), {}};
                const auto lengths = partial.headerLines("Content-Length");
                if (!lengths.empty()) {
                    wanted =
                        std::strtoul(lengths[0].c_str() + lengths[0].find(':') + 1, nullptr, 10);
                }
            }
            // The 4 is the blank line's CRLFCRLF. With the head's end at 23 and "Content-Length:
            // 5", reading stops at 32 bytes. Without that header `wanted` is 0 and the body is
            // recorded as empty.
            if (data.size() >= headEnd + 4 + wanted) break;
        }
        std::string answer;
        // An incomplete head is not recorded and gets an empty 200 reply. The request is stored
        // before the reply goes out, so a client that has its answer can already find its request
        // in `requests()`.
        if (headEnd != std::string::npos) {
            std::lock_guard lock(mutex_);
            requests_.push_back({data.substr(0, headEnd + 2), data.substr(headEnd + 4, wanted)});
            answer = answer_;
        }
        const std::string reply =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n"
            "Connection: close\r\nContent-Length: " +
            std::to_string(answer.size()) + "\r\n\r\n" + answer;
        // MSG_NOSIGNAL turns a client that has hung up into a failed send instead of a SIGPIPE
        // that would end the test process.
        send(connection, reply.data(), reply.size(), MSG_NOSIGNAL);
        close(connection);
    }

    mutable std::mutex mutex_;
    std::string answer_;
    std::vector<RawRequest> requests_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

}  // namespace tavlon_test
