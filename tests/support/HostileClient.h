#pragma once

// Test support: a client that speaks raw bytes to a server, over TCP or TLS, the way a hostile
// peer would (a body that never ends, headers without end, one line every few seconds, a
// connection opened and left idle). Header-only; link OpenSSL::SSL.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace tavlon_test {

class HostileClient {
  public:
    // Connects to 127.0.0.1:port (and shakes hands when `tls`); nothing when that fails.
    static std::unique_ptr<HostileClient> connect(int port, bool tls) {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0) return nullptr;
        std::unique_ptr<HostileClient> client(new HostileClient(fd));
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<std::uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0)
            return nullptr;
        const int yes = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        // A send into a full window must not hang a test: a stalled send counts as refused.
        const timeval limit{2, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &limit, sizeof limit);
        if (tls && !client->handshake()) return nullptr;
        return client;
    }

    ~HostileClient() {
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
        ::close(fd_);
    }
    HostileClient(const HostileClient&) = delete;
    HostileClient& operator=(const HostileClient&) = delete;

    // False once the server has closed or reset the connection.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const int n = ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                               : static_cast<int>(::send(fd_, bytes.data(), bytes.size(),
                                                         MSG_NOSIGNAL));
            if (n <= 0) return false;
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return true;
    }

    // Whatever arrives within `limit`, stopping early once the peer closes; `closed` tells
    // whether it did.
    std::string receive(std::chrono::milliseconds limit) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!closed_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            if (!(ssl_ && SSL_pending(ssl_) > 0)) {
                pollfd waiting{fd_, POLLIN, 0};
                if (::poll(&waiting, 1, static_cast<int>(left.count())) <= 0) break;
            }
            char buffer[16384];
            const int n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer)
                               : static_cast<int>(::recv(fd_, buffer, sizeof buffer, 0));
            if (n <= 0) {
                closed_ = true;
                break;
            }
            got.append(buffer, static_cast<std::size_t>(n));
        }
        return got;
    }
    // Reads until the peer closes or `limit` passes; true when it closed.
    bool waitForClose(std::chrono::milliseconds limit) {
        receive(limit);
        return closed_;
    }
    bool closed() const { return closed_; }
    // Whether an answer (or the end) is waiting to be read, without reading it.
    bool readable() {
        pollfd waiting{fd_, POLLIN, 0};
        return (ssl_ && SSL_pending(ssl_) > 0) || ::poll(&waiting, 1, 0) > 0;
    }

  private:
    explicit HostileClient(int fd) : fd_(fd) {}

    bool handshake() {
        ctx_ = SSL_CTX_new(TLS_client_method());
        if (!ctx_) return false;
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_NONE, nullptr);  // the peer's identity is not tested here
        ssl_ = SSL_new(ctx_);
        return ssl_ && SSL_set_fd(ssl_, fd_) == 1 && SSL_connect(ssl_) == 1;
    }

    int fd_;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    bool closed_ = false;
};

// The status code of the first answer in `bytes`, or 0.
inline int statusCodeOf(const std::string& bytes) {
    if (bytes.rfind("HTTP/1.", 0) != 0 || bytes.size() < 12) return 0;
    return std::atoi(bytes.c_str() + 9);
}

}  // namespace tavlon_test
