/*
 * Runs HTTP transfers on one background thread around a curl multi handle. submit() queues a job
 * under the mutex and wakes the thread, whose loop takes the queue, starts each job, moves bytes
 * and collects what is done. Refused and finished jobs alike leave through the sink; those cut off
 * by destruction do not.
 */
#include "platform/http/CurlWorker.h"

#include <chrono>
#include <cstring>
#include <mutex>
#include <utility>

namespace platform::detail {
namespace {

constexpr int kIdlePollMs = 1000;

}  // namespace

CurlWorker::CurlWorker(Sink sink) : sink_(std::move(sink)) {
    initCurlOnce();
    multi_ = curl_multi_init();
    // Started last, because run() reads multi_ without the lock.
    thread_ = std::thread([this] { run(); });
}

CurlWorker::~CurlWorker() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        if (multi_) curl_multi_wakeup(multi_);
    }
    // The thread must have left run() before the multi handle it uses is cleaned up.
    thread_.join();
    if (multi_) curl_multi_cleanup(multi_);
}

void CurlWorker::submit(TransferJob job) {
    std::lock_guard lock(mutex_);
    incoming_.push_back(std::move(job));
    if (multi_) curl_multi_wakeup(multi_);
}

void CurlWorker::run() {
    for (;;) {
        std::vector<TransferJob> fresh;
        {
            std::lock_guard lock(mutex_);
            // Jobs still queued at this point are dropped without a completion.
            if (stopping_) break;
            // Swapping the queue out lets start(), which may call the sink, run without the mutex
            // held.
            fresh.swap(incoming_);
        }
        for (auto& job : fresh) start(std::move(job));
        if (!multi_) {
            // No multi handle: every transfer was refused above; just wait for more or the end.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        int running = 0;
        curl_multi_perform(multi_, &running);
        collectFinished();
        // Sleeps until there is socket activity, a curl timer, a wakeup or the limit. A wakeup
        // sent before the call still ends it at once, so a job queued since the swap does not
        // wait.
        curl_multi_poll(multi_, nullptr, 0, kIdlePollMs, nullptr);
    }
    // Cancelled: nothing is reported for transfers that did not finish.
    for (auto& [easy, transfer] : active_) curl_multi_remove_handle(multi_, easy);
    active_.clear();
}

void CurlWorker::start(TransferJob job) {
    auto refuse = [this, &job](std::string reason) {
        Completion failed{job.id, {}};
        failed.response.tag = job.tag;
        failed.response.error = std::move(reason);
        sink_(std::move(failed));
    };
    if (std::string why = refusalOf(job); !why.empty()) return refuse(std::move(why));
    if (!multi_) return refuse("the HTTP library could not start a transfer");
    auto transfer = std::make_unique<Transfer>(std::move(job));
    if (!transfer->easy) {
        // The transfer took the job, and refuse() reads the id and tag through its reference, so
        // it is moved back first.
        job = std::move(transfer->job);
        return refuse("the HTTP library could not start a transfer");
    }
    transfer->configure();
    CURL* easy = transfer->easy;
    active_.emplace(easy, std::move(transfer));
    // The transfer is already in active_, where finish() has to find it to report a failed add.
    if (curl_multi_add_handle(multi_, easy) != CURLM_OK) finish(easy, CURLE_FAILED_INIT);
}

void CurlWorker::collectFinished() {
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(multi_, &left)) {
        // Removing the handle in finish() invalidates the message, so its fields are passed by
        // value.
        if (message->msg == CURLMSG_DONE) finish(message->easy_handle, message->data.result);
    }
}

void CurlWorker::finish(CURL* easy, CURLcode result) {
    const auto it = active_.find(easy);
    if (it == active_.end()) return;
    std::unique_ptr<Transfer> transfer = std::move(it->second);
    active_.erase(it);
    curl_multi_remove_handle(multi_, easy);

    Completion done{transfer->job.id, transfer->response(result)};
    sink_(std::move(done));
}

}  // namespace platform::detail
