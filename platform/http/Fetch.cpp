/*
 * Performs one HTTP transfer synchronously, turning the request and options into the same kind of
 * job the background worker runs. A refused job or a missing curl handle comes back as a response
 * with only its tag and error filled in.
 */
#include "platform/http/Fetch.h"

#include "platform/http/Transfer.h"

namespace platform {

HttpResponse fetchNow(const HttpRequest& request, const HttpClientOptions& options) {
    detail::initCurlOnce();
    detail::TransferJob job;
    job.method = request.method;
    job.url = request.url;
    job.headers = request.headers;
    job.body = request.body;
    job.tag = request.tag;
    // The request's own time-out wins, even when zero; otherwise seconds become milliseconds, so
    // 30 gives 30000.
    const auto ms = [](const std::optional<std::chrono::milliseconds>& own, int seconds) {
        return own ? static_cast<long>(own->count()) : seconds * 1000L;
    };
    job.connectTimeoutMs = ms(request.connectTimeout, options.connectTimeoutSeconds);
    job.readTimeoutMs = ms(request.readTimeout, options.readTimeoutSeconds);
    job.deadlineMs = ms(request.deadline, options.deadlineSeconds);
    job.caFile = options.caFile;
    job.maxBodyBytes = options.maxBodyBytes;
    job.userAgent = options.userAgent;
    HttpResponse refused;
    // Copied now, since the job is moved into the transfer before the last failure check.
    refused.tag = job.tag;
    refused.error = detail::refusalOf(job);
    if (!refused.error.empty()) return refused;
    detail::Transfer transfer(std::move(job));
    if (!transfer.easy) {
        refused.error = "the HTTP library could not start a transfer";
        return refused;
    }
    transfer.configure();
    return transfer.response(curl_easy_perform(transfer.easy));
}

}  // namespace platform
