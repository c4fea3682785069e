#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

class HttpClient;

enum class HttpMethod { Get, Post };

// What a transfer produced. `succeeded` is the transport test only: the exchange completed
// and an HTTP answer arrived, whatever its status code; callers that care read `responseCode`.
struct HttpResponse {
    std::string tag;
    bool succeeded = false;
    long responseCode = 0;
    std::string body;
    std::string error;  // why the transfer failed; never holds the request address
};

// Runs on the thread that calls HttpClient::dispatchCompleted (the frame loop).
using HttpHandler = std::function<void(HttpClient& client, const HttpResponse& response)>;

struct HttpRequest {
    HttpMethod method = HttpMethod::Get;
    std::string url;
    // Whole header lines, "Name: value". A line with nothing after the colon is still sent,
    // as an empty header, rather than dropped.
    std::vector<std::string> headers;
    // Sent as the form body of a POST; a GET carries no body.
    std::string body;
    std::string tag;
    // Time-outs of this transfer alone; unset ones take the client's. Connect: how long to
    // wait for the connection. Read: the longest wait without a byte arriving (whole seconds,
    // rounded up, is the transfer library's resolution for it).
    std::optional<std::chrono::milliseconds> connectTimeout;
    std::optional<std::chrono::milliseconds> readTimeout;
    // The longest the whole exchange may take, however its bytes arrive; unset takes the
    // client's deadline.
    std::optional<std::chrono::milliseconds> deadline;
    // The most body this transfer may bring, below the client's own cap: a larger answer
    // fails as too large, read no further than the cap.
    std::optional<std::size_t> maxBodyBytes;
    // When set, the handler runs only if the owner is still alive at delivery; an answer
    // that outlives its scene is dropped.
    std::optional<std::weak_ptr<const void>> owner;
    HttpHandler handler;
};

}  // namespace platform
