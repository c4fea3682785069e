#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>

#include "platform/http/HttpRequest.h"
#include "platform/http/Transfer.h"

namespace platform::detail {

struct Completion {
    std::uint64_t id = 0;
    HttpResponse response;
};

// Owns one curl multi handle and the thread that drives it. Handlers never come here: the
// worker only moves bytes, so nothing of a scene is touched or destroyed on this thread.
class CurlWorker {
  public:
    using Sink = std::function<void(Completion)>;  // called on the worker thread

    explicit CurlWorker(Sink sink);
    ~CurlWorker();  // cancels every transfer still running, then joins the thread
    CurlWorker(const CurlWorker&) = delete;
    CurlWorker& operator=(const CurlWorker&) = delete;

    void submit(TransferJob job);  // any thread

  private:
    void run();
    void start(TransferJob job);
    void collectFinished();
    void finish(CURL* easy, CURLcode result);

    Sink sink_;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    std::vector<TransferJob> incoming_;
    bool stopping_ = false;
    std::map<CURL*, std::unique_ptr<Transfer>> active_;  // worker thread only
    std::thread thread_;
};

}  // namespace platform::detail
