#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <curl/curl.h>

#include "platform/http/HttpRequest.h"

namespace platform::detail {

// One transfer as libcurl runs it: settings are copied at send time, so changing the
// client's time-outs later does not touch transfers already under way.
struct TransferJob {
    std::uint64_t id = 0;
    HttpMethod method = HttpMethod::Get;
    std::string url;
    std::vector<std::string> headers;
    std::string body;
    std::string tag;
    long connectTimeoutMs = 0;  // 0: the library's own limit
    long readTimeoutMs = 0;     // 0: none
    long deadlineMs = 0;        // the whole exchange; 0: none
    std::string caFile;
    std::size_t maxBodyBytes = 0;
    std::string userAgent;
};

// curl_global_init is not thread-safe; every user of curl calls this first.
void initCurlOnce();

// Why a job must not be sent (a header line that holds a line break), or empty.
std::string refusalOf(const TransferJob& job);

// A curl easy handle set up for one job, and what it has received so far.
struct Transfer {
    TransferJob job;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string received;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};

    explicit Transfer(TransferJob j) : job(std::move(j)), easy(curl_easy_init()) {}
    ~Transfer();
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    void configure();
    // What the finished transfer produced.
    HttpResponse response(CURLcode result);

  private:
    static size_t onData(char* data, size_t size, size_t count, void* self);
};

}  // namespace platform::detail
