#pragma once

// Test support: a client that speaks raw bytes to a server, over TCP or TLS, the way a hostile
// peer would (a body that never ends, headers without end, one line every few seconds, a
// connection opened and left idle). Header-only; link OpenSSL::SSL.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/ssl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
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
        // TLS writes go through write(), which raises SIGPIPE on a connection the server has
        // closed; the test wants the failed write instead.
        ::signal(SIGPIPE, SIG_IGN);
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
        if (tls && !client->handshake()) return nullptr;
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        return client;
    }

    ~HostileClient() {
        if (ssl_) SSL_free(ssl_);
        if (ctx_) SSL_CTX_free(ctx_);
        ::close(fd_);
    }
    HostileClient(const HostileClient&) = delete;
    HostileClient& operator=(const HostileClient&) = delete;

    // False once the server has closed or reset the connection, or has taken nothing for 2 s.
    bool send(std::string_view bytes) {
        while (!bytes.empty()) {
            const int n =
                ssl_ ? SSL_write(ssl_, bytes.data(), static_cast<int>(bytes.size()))
                     : static_cast<int>(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL));
            if (n > 0) {
                bytes.remove_prefix(static_cast<std::size_t>(n));
                continue;
            }
            if (!wouldBlock(n) || !wait(POLLOUT, std::chrono::milliseconds(2000))) return false;
        }
        return true;
    }

    // Whatever arrives within `limit`, stopping early once the peer closes; closed() tells
    // whether it did.
    std::string receive(std::chrono::milliseconds limit) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!closed_) {
            char buffer[16384];
            const int n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer)
                               : static_cast<int>(::recv(fd_, buffer, sizeof buffer, 0));
            if (n > 0) {
                got.append(buffer, static_cast<std::size_t>(n));
                continue;
            }
            if (!wouldBlock(n)) {
                closed_ = true;
                break;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0 || !wait(POLLIN, left)) break;
        }
        return got;
    }
    // One whole answer (its head and the body its Content-Length gives), or what came of it
    // within `limit`.
    std::string receiveAnswer(std::chrono::milliseconds limit) {
        std::string got;
        const auto end = std::chrono::steady_clock::now() + limit;
        while (!complete(got) && !closed_) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0) break;
            got += receiveSome(left);
        }
        return got;
    }

    // Reads until the peer closes or `limit` passes; true when it closed.
    bool waitForClose(std::chrono::milliseconds limit) {
        receive(limit);
        return closed_;
    }
    bool closed() const { return closed_; }
    // Whether an answer (or the end) is waiting to be read, without reading it. TLS records
    // that carry no data (session tickets) do not count.
    bool readable() {
        if (closed_) return true;
        char byte = 0;
        const int n =
            ssl_ ? SSL_peek(ssl_, &byte, 1) : static_cast<int>(::recv(fd_, &byte, 1, MSG_PEEK));
        return n > 0 || !wouldBlock(n);
    }

  private:
    explicit HostileClient(int fd) : fd_(fd) {}

    // What one read brings, waiting at most `limit` for it.
    std::string receiveSome(std::chrono::milliseconds limit) {
        char buffer[16384];
        for (;;) {
            const int n = ssl_ ? SSL_read(ssl_, buffer, sizeof buffer)
                               : static_cast<int>(::recv(fd_, buffer, sizeof buffer, 0));
            if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
            if (!wouldBlock(n)) {
                closed_ = true;
                return {};
            }
            if (!wait(POLLIN, limit)) return {};
        }
    }

    static bool complete(const std::string& answer) {
        const auto headEnd = answer.find("\r\n\r\n");
        if (headEnd == std::string::npos) return false;
        const auto length = answer.find("Content-Length: ");
        const std::size_t body =
            length < headEnd ? std::strtoul(answer.c_str() + length + 16, nullptr, 10) : 0;
        return answer.size() >= headEnd + 4 + body;
    }

    // A read or write that found nothing to do yet, as opposed to an end or an error.
    bool wouldBlock(int result) const {
        if (ssl_) {
            const int e = SSL_get_error(ssl_, result);
            return e == SSL_ERROR_WANT_READ || e == SSL_ERROR_WANT_WRITE;
        }
        return result < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }

    bool wait(short events, std::chrono::milliseconds limit) const {
        pollfd waiting{fd_, events, 0};
        return ::poll(&waiting, 1, static_cast<int>(limit.count())) > 0;
    }

    bool handshake() {
        ctx_ = SSL_CTX_new(TLS_client_method());
        if (!ctx_) return false;
        SSL_CTX_set_verify(ctx_, SSL_VERIFY_NONE,
                           nullptr);  // the peer's identity is not tested here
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
