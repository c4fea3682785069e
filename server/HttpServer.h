#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace server {

// What a connection may cost the server. Every request is read against these limits while it
// arrives, whatever its framing, so no peer can make the server buffer more than they allow or
// hold a connection longer than they allow.
struct HttpLimits {
    std::size_t maxBodyBytes = 64 * 1024;    // after the chunked framing is removed
    std::size_t maxHeaderBytes = 16 * 1024;  // request line and header fields
    std::size_t maxHeaderCount = 100;
    // From the first byte of a request (or from the accept, for a connection's first request,
    // which includes the TLS handshake) to its last byte.
    std::chrono::milliseconds requestDeadline{5000};
    std::chrono::milliseconds writeDeadline{10000};  // for an answer to be taken by the peer
    // How long a kept-alive connection may wait for its next request; shorter when busy.
    std::chrono::milliseconds keepAliveIdle{5000};
    std::chrono::milliseconds busyKeepAliveIdle{500};
    // Above this many open connections the server is busy: idle connections are closed,
    // oldest first, to make room.
    std::size_t busyConnections = 1024;
    // Connections beyond this are closed at once; 0 takes it from the process's file limit.
    std::size_t maxConnections = 0;
    int maxRequestsPerConnection = 100;
};

// One request as a handler sees it: whole, within the limits.
struct WebRequest {
    std::string method;
    std::string path;   // the target up to "?", as sent
    std::string query;  // after "?", still encoded
    std::string body;
    std::string remoteAddress;  // "127.0.0.1", "::1", …
    std::vector<std::pair<std::string, std::string>> headers;

    // The first header of that name (any case), or empty.
    std::string header(std::string_view name) const;
};

struct WebAnswer {
    int status = 200;
    std::string contentType = "application/json; charset=utf-8";
    std::string body;
};

using WebHandler = std::function<WebAnswer(const WebRequest&)>;

// An event-driven HTTP/1.1 server (optionally over TLS): a few threads serve every connection,
// so a connection that is slow, idle or stalled costs a socket and a little memory, never a
// thread. Handlers run on those threads and may block briefly (a database call).
//
// Configure (routes, TLS, refusal body, logger) before start(); nothing changes afterwards.
class HttpServer {
  public:
    HttpServer(HttpLimits limits, int threads);
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Serves TLS with a PEM certificate chain and key; false (and `error`) when they don't load.
    bool useTls(const std::string& certFile, const std::string& keyFile, std::string& error);

    void route(std::string method, std::string path, WebHandler handler);
    // Every path that begins with `prefix`, after the exact routes.
    void routePrefix(std::string method, std::string prefix, WebHandler handler);
    // What matches no route; by default a 404 with the refusal body.
    void setFallback(WebHandler handler);
    // The body of a refusal the transport makes (413, 431, 400, 408, 500), as JSON.
    void setRefusalBody(std::function<std::string(int status, std::string_view reason)> body);
    // Called after each answer (and each refusal, with what is known of the request).
    void setLogger(std::function<void(std::string_view method, std::string_view path, int status)>);

    // Binds host:port (0 picks a free port); the bound port, or -1 with `error`.
    int bind(const std::string& host, int port, std::string& error);
    void start();
    // Closes the listener and every connection, then joins the threads. Idempotent.
    void stop();

    std::size_t openConnections() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace server
