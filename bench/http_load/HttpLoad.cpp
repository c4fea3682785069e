// Load figure of the HTTP client: small form POSTs to a local server with a fixed number of
// transfers in flight, delivered through the main-thread pump as the app would see them.
//   http_load [requests=10000] [concurrent=50]
// Prints requests per second and the median and 99th-percentile latency (send to handler),
// then how long discarding the shared client takes with `concurrent` transfers in flight.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "platform/http/HttpClient.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    int total = 0;
    int concurrent = 0;
    std::string url;
    int sent = 0;
    int done = 0;
    int failed = 0;
    std::vector<double> latenciesMs;

    void sendOne() {
        platform::HttpRequest request;
        request.method = platform::HttpMethod::Post;
        request.url = url;
        request.headers = {"Authorization: 0123456789abcdef0123456789abcdef"};
        request.body = "cblIndex=12&cbrIndex=" + std::to_string(sent) + "&uid=42";
        const auto started = Clock::now();
        request.handler = [this, started](platform::HttpClient&,
                                          const platform::HttpResponse& response) {
            latenciesMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            if (!response.succeeded || response.body.size() < 10) ++failed;
            ++done;
            if (sent < total) sendOne();
        };
        ++sent;
        platform::HttpClient::getInstance().send(std::move(request));
    }
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

}  // namespace

int main(int argc, char** argv) {
    Run run;
    run.total = argc > 1 ? std::atoi(argv[1]) : 10000;
    run.concurrent = argc > 2 ? std::atoi(argv[2]) : 50;
    if (run.total <= 0 || run.concurrent <= 0) {
        std::fprintf(stderr, "usage: http_load [requests>0] [concurrent>0]\n");
        return 2;
    }

    httplib::Server server;
    // One thread per kept-alive connection, so no transfer waits for a worker.
    server.new_task_queue = [&] {
        return new httplib::ThreadPool(static_cast<size_t>(run.concurrent) + 4);
    };
    // Without it, the answer head and body wait on each other through delayed ACKs (~40 ms).
    server.set_tcp_nodelay(true);
    // Keep connections for the whole run: the listen backlog is small, and a burst of fresh
    // connections would measure SYN retries (1 s) rather than the client.
    server.set_keep_alive_max_count(1000000);
    server.Post("/api/operMyLabel", [](const httplib::Request& req, httplib::Response& res) {
        res.set_content(R"({"status":1,"echo":)" + std::to_string(req.body.size()) + "}",
                        "application/json");
    });
    std::atomic<bool> stopping = false;
    std::atomic<int> waiting = 0;
    server.Get("/slow", [&](const httplib::Request&, httplib::Response& res) {
        ++waiting;
        while (!stopping) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        res.set_content("late", "text/plain");
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    if (port <= 0) {
        std::fprintf(stderr, "http_load: cannot bind a loopback port\n");
        return 1;
    }
    std::thread listener([&] { server.listen_after_bind(); });
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    run.url = "http://127.0.0.1:" + std::to_string(port) + "/api/operMyLabel";
    run.latenciesMs.reserve(static_cast<size_t>(run.total));

    const auto started = Clock::now();
    for (int i = 0; i < std::min(run.concurrent, run.total); ++i) run.sendOne();
    while (run.done < run.total) {
        // The frame loop's pump, without a frame's sleep: this measures the client, not vsync.
        if (platform::HttpClient::dispatchCompleted() == 0) std::this_thread::yield();
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();

    // Transfers that will not finish: the main thread must not wait for them.
    for (int i = 0; i < run.concurrent; ++i) {
        platform::HttpRequest request;
        request.url = "http://127.0.0.1:" + std::to_string(port) + "/slow";
        request.handler = [&run](platform::HttpClient&, const platform::HttpResponse&) {
            ++run.failed;  // a cancelled transfer's handler must never run
        };
        platform::HttpClient::getInstance().send(std::move(request));
    }
    while (waiting < run.concurrent) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const auto discardStarted = Clock::now();
    platform::HttpClient::destroyInstance();
    const double discardMs =
        std::chrono::duration<double, std::milli>(Clock::now() - discardStarted).count();
    platform::HttpClient::dispatchCompleted();
    stopping = true;
    server.stop();
    listener.join();

    std::printf("http_load: %d POSTs, %d concurrent, %d failed\n", run.total, run.concurrent,
                run.failed);
    std::printf("requests/s: %.0f\n", run.total / seconds);
    std::printf("latency median: %.3f ms\n", percentile(run.latenciesMs, 0.5));
    std::printf("latency p99: %.3f ms\n", percentile(run.latenciesMs, 0.99));
    std::printf("discard with %d transfers in flight: %.3f ms\n", run.concurrent, discardMs);
    return run.failed == 0 ? 0 : 1;
}
