#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>

#include "platform/http/HttpClient.h"
#include "tests/support/LocalServer.h"

namespace {

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using tavlon_test::LocalServer;
using tavlon_test::pumpFor;
using tavlon_test::pumpUntil;
using namespace std::chrono_literals;

// Stands for a scene: handlers are bound to it by its lifetime token.
struct FakeScene {
    std::shared_ptr<int> lifetime = std::make_shared<int>(0);
    int answers = 0;
    void onHttpRequestCompleted(HttpClient&, const HttpResponse&) { ++answers; }
};

class HttpClientLifetimeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        server_.routes().Get(
            R"(/slow/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
                ++arrived_;
                server_.sleepUnlessStopping(std::chrono::milliseconds(std::stoi(req.matches[1])));
                res.set_content(req.matches[1], "text/plain");
            });
        ASSERT_TRUE(server_.start());
    }
    void TearDown() override {
        HttpClient::destroyInstance();
        server_.stop();
    }

    HttpRequest slow(int ms) const {
        HttpRequest request;
        request.url = server_.url("/slow/" + std::to_string(ms));
        return request;
    }

    bool waitArrived(int count) {
        const auto deadline = std::chrono::steady_clock::now() + 5s;
        while (arrived_ < count && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
        }
        return arrived_ >= count;
    }

    LocalServer server_;
    std::atomic<int> arrived_ = 0;
};

TEST_F(HttpClientLifetimeTest, LateAnswerForAReplacedSceneIsDroppedNotRun) {
    auto scene = std::make_unique<FakeScene>();
    FakeScene* raw = scene.get();
    // The handler holds a raw pointer, as a scene's member-function binding does.
    auto survivor = std::make_shared<int>(0);
    HttpRequest request = slow(300);
    request.owner = std::weak_ptr<const void>(scene->lifetime);
    request.handler = [raw, survivor](HttpClient& client, const HttpResponse& response) {
        raw->onHttpRequestCompleted(client, response);
    };
    HttpClient::getInstance().send(std::move(request));
    ASSERT_TRUE(waitArrived(1));

    scene.reset();  // the scene is replaced before its answer arrives
    ASSERT_TRUE(pumpUntil([&] { return HttpClient::getInstance().pendingCount() == 0; }));
    // Running it would have touched freed memory (the sanitizers would say so); and the
    // dropped handler released what it held.
    EXPECT_EQ(survivor.use_count(), 1);
}

TEST_F(HttpClientLifetimeTest, AnswerForALiveSceneRuns) {
    FakeScene scene;
    HttpRequest request = slow(0);
    request.owner = std::weak_ptr<const void>(scene.lifetime);
    request.handler = [&scene](HttpClient& client, const HttpResponse& response) {
        scene.onHttpRequestCompleted(client, response);
    };
    HttpClient::getInstance().send(std::move(request));
    EXPECT_TRUE(pumpUntil([&] { return scene.answers == 1; }));
}

TEST_F(HttpClientLifetimeTest, DiscardingTheClientCancelsTransfersInFlight) {
    auto held = std::make_shared<int>(0);
    int ran = 0;
    constexpr int kInFlight = 12;
    for (int i = 0; i < kInFlight; ++i) {
        HttpRequest request = slow(5000);
        request.handler = [&ran, held](HttpClient&, const HttpResponse&) { ++ran; };
        HttpClient::getInstance().send(std::move(request));
    }
    ASSERT_TRUE(waitArrived(4));

    HttpClient::destroyInstance();
    EXPECT_EQ(held.use_count(), 1) << "handlers of cancelled transfers were kept";
    pumpFor(200ms);
    EXPECT_EQ(ran, 0);

    // The next request builds a fresh client that works as before.
    bool fresh = false;
    HttpRequest next = slow(0);
    next.handler = [&fresh](HttpClient&, const HttpResponse& response) {
        fresh = response.succeeded;
    };
    HttpClient::getInstance().send(std::move(next));
    EXPECT_TRUE(pumpUntil([&] { return fresh; }));
    EXPECT_EQ(ran, 0);
}

TEST_F(HttpClientLifetimeTest, HandlerThatDiscardsTheClientEndsDeliveryOfTheOldOne) {
    // Both answers are ready before the pump; the first handler discards the client, as the
    // list scenes do, so the second answer belongs to a discarded client and never runs.
    int ran = 0;
    bool resent = false;
    for (int i = 0; i < 2; ++i) {
        HttpRequest request = slow(0);
        request.handler = [&](HttpClient& client, const HttpResponse&) {
            ++ran;
            HttpClient::destroyInstance();
            // Sending on the discarded client goes to the fresh shared one.
            HttpRequest again = slow(0);
            again.handler = [&resent](HttpClient&, const HttpResponse& response) {
                resent = response.succeeded;
            };
            client.send(std::move(again));
        };
        HttpClient::getInstance().send(std::move(request));
    }
    ASSERT_TRUE(waitArrived(2));
    std::this_thread::sleep_for(200ms);

    ASSERT_TRUE(pumpUntil([&] { return resent; }));
    EXPECT_EQ(ran, 1);
}

}  // namespace
