#include "platform/http/Transfer.h"

#include <algorithm>
#include <mutex>

namespace platform::detail {
namespace {

constexpr int kMaxRedirects = 5;

// curl drops a header given as "Name:" with no value; "Name;" is its spelling for a header
// that must go out empty.
std::string curlHeaderLine(const std::string& line) {
    const auto colon = line.find(':');
    if (colon == std::string::npos) return line;
    if (line.find_first_not_of(" \t", colon + 1) != std::string::npos) return line;
    return line.substr(0, colon) + ";";
}

}  // namespace

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::string refusalOf(const TransferJob& job) {
    // A header value from outside (a stored token) must not be able to add header lines.
    for (const auto& line : job.headers)
        if (line.find_first_of("\r\n") != std::string::npos)
            return "a header line holds a line break; not sent";
    return {};
}

Transfer::~Transfer() {
    if (easy) curl_easy_cleanup(easy);
    if (headers) curl_slist_free_all(headers);
}

size_t Transfer::onData(char* data, size_t size, size_t count, void* self) {
    auto* transfer = static_cast<Transfer*>(self);
    const size_t bytes = size * count;
    if (transfer->received.size() + bytes > transfer->job.maxBodyBytes) {
        transfer->tooLarge = true;
        return 0;  // aborts the transfer with a write error
    }
    transfer->received.append(data, bytes);
    return bytes;
}

void Transfer::configure() {
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_URL, job.url.c_str());
    // Only web addresses: an address from outside must never read a local file.
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
#if LIBCURL_VERSION_NUM >= 0x075700
    // Discarding the client must not wait for a name lookup still running; the lookup
    // thread is left to finish and clean up on its own.
    curl_easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
#endif
    curl_easy_setopt(easy, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    // gzip only: it saves most of a record's bytes, and brotli costs a server far more CPU.
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "gzip");
    if (!job.userAgent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, job.userAgent.c_str());
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(job.connectTimeoutMs, 0L));
    if (job.readTimeoutMs > 0) {
        // A read time-out is the longest wait without a byte arriving, not a cap on the
        // whole exchange: a large answer that keeps flowing is not cut off. The library
        // measures that stall in whole seconds.
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, (job.readTimeoutMs + 999) / 1000);
    }
    // However the bytes come (a drip that keeps every read alive, say), the exchange ends here.
    if (job.deadlineMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, job.deadlineMs);
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(job.maxBodyBytes));
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // The system store stays trusted (its directory); the file adds to it.
    if (!job.caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, job.caFile.c_str());

    for (const auto& line : job.headers) {
        headers = curl_slist_append(headers, curlHeaderLine(line).c_str());
    }
    // Small form bodies go in one packet; no 100-continue round trip.
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    if (job.method == HttpMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE,
                         static_cast<curl_off_t>(job.body.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, job.body.c_str());
    } else {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        // Downloads such as a head picture may sit behind a redirect; a POST never follows
        // one, since curl would turn it into a GET without its body.
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(easy, CURLOPT_MAXREDIRS, static_cast<long>(kMaxRedirects));
        curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    }
}

HttpResponse Transfer::response(CURLcode result) {
    HttpResponse response;
    response.tag = job.tag;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &response.responseCode);
    response.succeeded = result == CURLE_OK && response.responseCode > 0;
    if (tooLarge || result == CURLE_FILESIZE_EXCEEDED) {
        response.succeeded = false;
        response.error = "the answer is larger than " + std::to_string(job.maxBodyBytes) + " bytes";
    } else if (result != CURLE_OK) {
        response.error = curl_easy_strerror(result);
        if (errorBuffer[0] != '\0') {
            response.error += ": ";
            response.error += errorBuffer;
        }
    }
    if (response.succeeded) response.body = std::move(received);
    return response;
}

}  // namespace platform::detail
