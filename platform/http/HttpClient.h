#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "platform/http/HttpRequest.h"

namespace platform {

namespace detail {
class CurlWorker;
struct Completion;
}  // namespace detail

// Settings every fresh shared client starts with. Time-outs are in seconds; a connect
// time-out of 0 leaves the library's own limit, a read time-out or deadline of 0 means none.
struct HttpClientOptions {
    int connectTimeoutSeconds = 30;
    int readTimeoutSeconds = 60;
    // The longest a whole request may take, however its bytes arrive: a server that drips
    // one byte a second never trips the read time-out.
    int deadlineSeconds = 90;
    std::string caFile;  // extra trusted certificates (PEM), beside the system store
    std::size_t maxBodyBytes = std::size_t{64} << 20;
    std::string userAgent = "Tavlon/0.1";
};

// The asynchronous HTTP client. Transfers run on one worker thread; their handlers run one at
// a time, in completion order, inside dispatchCompleted(), which the frame loop calls on the
// main thread. Requests may be sent from any thread.
//
// There is one shared client. destroyInstance() discards it: transfers still under way are
// cancelled and their handlers never run; the next getInstance() builds a fresh client with
// the default options, so time-outs set on the old one are gone.
class HttpClient {
  public:
    static HttpClient& getInstance();
    // The shared client kept alive for the caller; for threads other than the main thread.
    static std::shared_ptr<HttpClient> shared();
    static void destroyInstance();
    // Delivers the completions that are ready; returns how many handlers ran.
    static std::size_t dispatchCompleted();

    static void setDefaultOptions(HttpClientOptions options);
    static HttpClientOptions defaultOptions();

    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Returns the transfer's id. On a client that was discarded the request goes to the
    // current shared client instead.
    std::uint64_t send(HttpRequest request);

    void setTimeoutForConnect(int seconds) { connectTimeout_ = seconds; }
    int getTimeoutForConnect() const { return connectTimeout_; }
    void setTimeoutForRead(int seconds) { readTimeout_ = seconds; }
    int getTimeoutForRead() const { return readTimeout_; }
    void setRequestDeadline(int seconds) { deadline_ = seconds; }
    int getRequestDeadline() const { return deadline_; }

    // Transfers sent whose handler has not been delivered or dropped yet.
    std::size_t pendingCount() const;

  private:
    struct Pending {
        HttpHandler handler;
        std::optional<std::weak_ptr<const void>> owner;
    };

    explicit HttpClient(HttpClientOptions options);
    std::size_t readyCount() const;
    bool deliverOne();
    void onCompleted(detail::Completion completion);  // worker thread

    const HttpClientOptions options_;
    std::atomic<int> connectTimeout_;
    std::atomic<int> readTimeout_;
    std::atomic<int> deadline_;
    std::atomic<bool> discarded_{false};

    mutable std::mutex mutex_;
    std::uint64_t nextId_ = 1;
    std::unordered_map<std::uint64_t, Pending> pending_;
    std::deque<std::unique_ptr<detail::Completion>> ready_;

    // Last, so it is stopped first: its thread must never see the members above destroyed.
    std::unique_ptr<detail::CurlWorker> worker_;
};

}  // namespace platform
