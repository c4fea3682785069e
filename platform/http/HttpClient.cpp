#include "platform/http/HttpClient.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/http/CurlWorker.h"

namespace platform {
namespace {

// The one shared client and the options a fresh one starts with.
struct SharedSlot {
    std::mutex mutex;
    std::shared_ptr<HttpClient> client;
    HttpClientOptions defaults;
};

SharedSlot& slot() {
    static SharedSlot shared;
    return shared;
}

std::shared_ptr<HttpClient> currentClient() {
    std::lock_guard lock(slot().mutex);
    return slot().client;
}

}  // namespace

HttpClient::HttpClient(HttpClientOptions options)
    : options_(std::move(options)),
      connectTimeout_(options_.connectTimeoutSeconds),
      readTimeout_(options_.readTimeoutSeconds),
      deadline_(options_.deadlineSeconds),
      worker_(std::make_unique<detail::CurlWorker>(
          [this](detail::Completion completion) { onCompleted(std::move(completion)); })) {}

HttpClient::~HttpClient() {
    worker_.reset();
    // Handlers of cancelled transfers are destroyed here, on the discarding thread.
    std::unordered_map<std::uint64_t, Pending> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(pending_);
        ready_.clear();
    }
}

std::shared_ptr<HttpClient> HttpClient::shared() {
    std::lock_guard lock(slot().mutex);
    if (!slot().client) {
        // The constructor is private, so make_shared cannot reach it.
        slot().client = std::shared_ptr<HttpClient>(new HttpClient(slot().defaults));
    }
    return slot().client;
}

HttpClient& HttpClient::getInstance() {
    return *shared();
}

void HttpClient::destroyInstance() {
    std::shared_ptr<HttpClient> old;
    {
        std::lock_guard lock(slot().mutex);
        old.swap(slot().client);
    }
    // A handler that discards the client is still running on it: the pump holds a reference,
    // and the flag stops it from delivering anything more of this client.
    if (old) old->discarded_ = true;
}

void HttpClient::setDefaultOptions(HttpClientOptions options) {
    std::lock_guard lock(slot().mutex);
    slot().defaults = std::move(options);
}

HttpClientOptions HttpClient::defaultOptions() {
    std::lock_guard lock(slot().mutex);
    return slot().defaults;
}

std::size_t HttpClient::dispatchCompleted() {
    // A handler that pumps again would break the one-at-a-time order.
    static thread_local bool dispatching = false;
    if (dispatching) return 0;
    dispatching = true;
    struct Reset {
        ~Reset() { dispatching = false; }
    } reset;

    const std::shared_ptr<HttpClient> client = currentClient();
    if (!client) return 0;
    // Only what was ready when the pump started: a handler that sends again and gets a quick
    // answer must not keep this frame busy.
    std::size_t budget = client->readyCount();
    std::size_t delivered = 0;
    while (budget > 0 && !client->discarded_) {
        --budget;
        if (client->deliverOne()) ++delivered;
    }
    return delivered;
}

std::uint64_t HttpClient::send(HttpRequest request) {
    if (discarded_) return shared()->send(std::move(request));

    detail::TransferJob job;
    job.method = request.method;
    job.url = std::move(request.url);
    job.headers = std::move(request.headers);
    job.body = std::move(request.body);
    job.tag = std::move(request.tag);
    // A request's own time-outs win, so one scene's values never reach another's requests.
    job.connectTimeoutMs = request.connectTimeout
                               ? static_cast<long>(request.connectTimeout->count())
                               : connectTimeout_ * 1000L;
    job.readTimeoutMs = request.readTimeout ? static_cast<long>(request.readTimeout->count())
                                            : readTimeout_ * 1000L;
    job.deadlineMs =
        request.deadline ? static_cast<long>(request.deadline->count()) : deadline_ * 1000L;
    job.caFile = options_.caFile;
    job.maxBodyBytes = request.maxBodyBytes ? std::min(*request.maxBodyBytes, options_.maxBodyBytes)
                                            : options_.maxBodyBytes;
    job.userAgent = options_.userAgent;
    {
        std::lock_guard lock(mutex_);
        job.id = nextId_++;
        pending_.emplace(job.id, Pending{std::move(request.handler), std::move(request.owner)});
    }
    const std::uint64_t id = job.id;
    worker_->submit(std::move(job));
    return id;
}

std::size_t HttpClient::pendingCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

std::size_t HttpClient::readyCount() const {
    std::lock_guard lock(mutex_);
    return ready_.size();
}

void HttpClient::onCompleted(detail::Completion completion) {
    auto boxed = std::make_unique<detail::Completion>(std::move(completion));
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(boxed));
}

bool HttpClient::deliverOne() {
    std::unique_ptr<detail::Completion> completion;
    Pending pending;
    {
        std::lock_guard lock(mutex_);
        if (ready_.empty()) return false;
        completion = std::move(ready_.front());
        ready_.pop_front();
        const auto it = pending_.find(completion->id);
        if (it == pending_.end()) return false;
        pending = std::move(it->second);
        pending_.erase(it);
    }
    if (!pending.handler) return false;
    if (pending.owner) {
        // Held for the call, so the owner cannot vanish while its handler runs.
        const std::shared_ptr<const void> alive = pending.owner->lock();
        if (!alive) return false;
        pending.handler(*this, completion->response);
        return true;
    }
    pending.handler(*this, completion->response);
    return true;
}

}  // namespace platform
