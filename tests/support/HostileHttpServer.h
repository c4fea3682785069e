/*
 * Plays a misbehaving HTTP peer for client tests. start() opens the listener and one accept
 * thread, which gives each connection a thread of its own and a copy of the answer held at that
 * moment. setAnswer() therefore changes what later connections get, not those already being
 * served. The stop flag is shared by all these threads and checked in their loops, and the
 * destructor sets it before joining them. base() names a usable address only after start() has
 * returned true.
 */
#pragma once

// Test support: a loopback HTTP server that answers the way a broken or hostile peer would: a
// body nested three million deep, a body without end, one byte every so often. It reads each
// request's head, answers with the behaviour set at the time, and closes. Header-only, POSIX.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavlon_test {

// `endless` wins over `drip` when both are set; with neither, head and body go out together.
struct HostileAnswer {
    std::string body;
    // Sent one byte at a time with this pause between bytes; zero sends it at once.
    std::chrono::milliseconds drip{0};
    // Chunked, repeating `body` until the client goes away.
    bool endless = false;
};

class HostileHttpServer {
  public:
    explicit HostileHttpServer(HostileAnswer answer) : answer_(std::move(answer)) {}
    ~HostileHttpServer() {
        stopping_ = true;
        // The accept thread is joined first because it appends to connections_; only then can the
        // vector be walked. The listener is closed last, when nothing polls it.
        if (thread_.joinable()) thread_.join();
        for (auto& t : connections_) t.join();
        if (listener_ >= 0) close(listener_);
    }
    HostileHttpServer(const HostileHttpServer&) = delete;
    HostileHttpServer& operator=(const HostileHttpServer&) = delete;

    bool start() {
        listener_ = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // The port is still zero here, so the system picks a free one, which getsockname() reads
        // back.
        if (bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return false;
        if (listen(listener_, 64) != 0) return false;
        socklen_t len = sizeof addr;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { serve(); });
        return true;
    }

    void setAnswer(HostileAnswer answer) {
        std::lock_guard lock(mutex_);
        answer_ = std::move(answer);
    }
    std::string base() const { return "http://127.0.0.1:" + std::to_string(port_); }
    int requests() const { return requests_; }

  private:
    void serve() {
        while (!stopping_) {
            pollfd waiting{listener_, POLLIN, 0};
            // The 20 ms timeout lets the loop notice stopping_ when no client connects.
            if (poll(&waiting, 1, 20) <= 0) continue;
            const int connection = accept(listener_, nullptr, nullptr);
            if (connection < 0) continue;
            HostileAnswer answer;
            {
                std::lock_guard lock(mutex_);
                answer = answer_;
            }
            connections_.emplace_back([this, connection, answer] { handle(connection, answer); });
        }
    }

    // True only when every byte was handed over. A short send resumes where it stopped: after 4 of
    // 10 bytes, the next starts at offset 4. A client that isn't reading yet is polled again, not
    // given up on.
    bool sendAll(int connection, const std::string& bytes) const {
        std::size_t sent = 0;
        while (sent < bytes.size() && !stopping_) {
            pollfd writable{connection, POLLOUT, 0};
            if (poll(&writable, 1, 50) <= 0) continue;
            const ssize_t n =
                send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return sent == bytes.size();
    }

    void handle(int connection, const HostileAnswer& answer) {
        std::string head;
        char buffer[4096];
        // Searches all that has arrived so far, so a blank line split across two reads is still
        // found.
        while (head.find("\r\n\r\n") == std::string::npos && !stopping_) {
            pollfd readable{connection, POLLIN, 0};
            if (poll(&readable, 1, 2000) <= 0) break;
            const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
            if (got <= 0) break;
            head.append(buffer, static_cast<std::size_t>(got));
        }
        // Counted before the answer is sent, so a client holding any answer byte is already
        // included.
        ++requests_;
        std::string start = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\n";
        if (answer.endless) {
            sendAll(connection, start + "Transfer-Encoding: chunked\r\n\r\n");
            char size[32];
            // Chunk sizes are hexadecimal: 26 bytes give "1a". The body must not be empty, as a
            // zero-size chunk would end the answer.
            std::snprintf(size, sizeof size, "%zx\r\n", answer.body.size());
            const std::string chunk = size + answer.body + "\r\n";
            while (!stopping_ && sendAll(connection, chunk)) {
            }
        } else if (answer.drip.count() > 0) {
            // The full length is announced first, so the client keeps waiting for the remaining
            // bytes.
            sendAll(connection,
                    start + "Content-Length: " + std::to_string(answer.body.size()) + "\r\n\r\n");
            for (const char c : answer.body) {
                if (stopping_ || !sendAll(connection, std::string(1, c))) break;
                const auto until = std::chrono::steady_clock::now() + answer.drip;
                // Sleeps in 5 ms slices so a long pause doesn't hold up the destructor.
                while (!stopping_ && std::chrono::steady_clock::now() < until)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        } else {
            sendAll(connection, start + "Content-Length: " + std::to_string(answer.body.size()) +
                                    "\r\nConnection: close\r\n\r\n" + answer.body);
        }
        close(connection);
    }

    // Guards answer_, which setAnswer() writes while the accept thread copies it.
    std::mutex mutex_;
    HostileAnswer answer_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
    std::vector<std::thread> connections_;  // accept thread only, joined at the end
};

}  // namespace tavlon_test
