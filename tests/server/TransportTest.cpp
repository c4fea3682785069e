// The HTTP transport of both servers against hostile clients: bodies and headers past the
// caps whatever their framing, requests that arrive too slowly, hundreds of slow or idle
// connections, and idle keep-alive connections when the server fills up.
#include <chrono>
#include <functional>
#include <thread>

#include "../support/HostileClient.h"
#include "ServerFixture.h"

namespace server::testing {
namespace {

using namespace std::chrono_literals;
using tavlon_test::HostileClient;
using tavlon_test::statusCodeOf;

constexpr auto kDeadline = 1000ms;

class TransportTest : public ServerFixture {
  protected:
    HttpLimits apiLimits() const override { return narrowed(ServerFixture::apiLimits()); }
    HttpLimits signInLimits() const override { return narrowed(ServerFixture::signInLimits()); }
    static HttpLimits narrowed(HttpLimits limits) {
        limits.requestDeadline = kDeadline;
        limits.keepAliveIdle = 2000ms;
        return limits;
    }

    struct Target {
        const char* name;
        bool tls;
        const char* path;
        std::size_t cap;
    };
    std::vector<Target> targets() const {
        return {{"game server", false, "/api/getWXToken", kMaxBody},
                {"sign-in service", true, "/dev/authorize", 16 * 1024}};
    }
    int portOf(const Target& t) const { return t.tls ? httpsPort_ : apiPort_; }

    // Sends `piece` again and again until the server answers or stops taking it; how much
    // went out.
    static std::size_t pushUntilAnswered(HostileClient& c, const std::string& piece,
                                         std::size_t most) {
        std::size_t sent = 0;
        while (sent < most && !c.readable() && c.send(piece)) sent += piece.size();
        return sent;
    }

    void expectStillServing() { EXPECT_GT(signInAs("still here").uid, 0); }
};

TEST_F(TransportTest, BodiesOverTheCapAreRefusedWhileTheyArriveWhateverTheirFraming) {
    constexpr std::size_t kChunk = 0x4000;
    const std::string chunk = "4000\r\n" + std::string(kChunk, 'a') + "\r\n";
    for (const Target& t : targets()) {
        for (const bool chunked : {true, false}) {
            auto c = HostileClient::connect(portOf(t), t.tls);
            ASSERT_TRUE(c) << t.name;
            const std::string framing =
                chunked ? "Transfer-Encoding: chunked\r\n" : "Content-Length: 1000000000\r\n";
            ASSERT_TRUE(c->send(std::string("POST ") + t.path + " HTTP/1.1\r\nHost: x\r\n" +
                                framing +
                                "Content-Type: application/x-www-form-urlencoded\r\n\r\n"));
            const std::size_t sent =
                pushUntilAnswered(*c, chunked ? chunk : std::string(kChunk, 'a'), 64u << 20);
            // Refused on the way in: the answer comes while the body is still being sent (a
            // server that reads it all would answer at its end, which never comes).
            EXPECT_EQ(statusCodeOf(c->receive(2s)), 413) << t.name << (chunked ? " chunked" : "");
            EXPECT_LT(sent, 64u << 20) << t.name;
        }
    }
    expectStillServing();
}

TEST_F(TransportTest, HeaderFloodsAreRefusedWithoutReadingThemWhole) {
    std::string manyHeaders;
    for (int i = 0; i < 101; ++i) manyHeaders += "X-H" + std::to_string(i) + ": v\r\n";
    struct Case {
        const char* name;
        std::string head;  // after the request line; the test adds nothing after it
        bool endless;      // then 8 KB header lines until the server answers
    };
    const Case cases[] = {
        {"101 header fields", manyHeaders + "\r\n", false},
        {"one 17 KB header", "X-Big: " + std::string(17 * 1024, 'b') + "\r\n\r\n", false},
        {"8 KB header lines without end", "", true},
    };
    const std::string line = "X-Flood: " + std::string(8 * 1024, 'f') + "\r\n";
    for (const Target& t : targets())
        for (const Case& k : cases) {
            auto c = HostileClient::connect(portOf(t), t.tls);
            ASSERT_TRUE(c);
            std::size_t sent = 0;
            c->send(std::string("GET ") + t.path + " HTTP/1.1\r\nHost: x\r\n" + k.head);
            if (k.endless) sent = pushUntilAnswered(*c, line, 80u << 20);
            EXPECT_EQ(statusCodeOf(c->receive(2s)), 431) << t.name << ": " << k.name;
            EXPECT_TRUE(c->waitForClose(2s)) << t.name << ": " << k.name;
            EXPECT_LT(sent, 80u << 20) << t.name << ": " << k.name;
        }
    expectStillServing();
}

TEST_F(TransportTest, ARequestMustArriveWholeWithinTheDeadline) {
    struct Case {
        const char* name;
        std::string start;
        std::string drip;  // sent every 200 ms; empty: nothing more is sent
    };
    const Case cases[] = {
        {"a header line every 200 ms", "POST /api/getFolderList HTTP/1.1\r\n", "X-Slow: 1\r\n"},
        {"a body byte every 200 ms",
         "POST /api/getFolderList HTTP/1.1\r\nHost: x\r\nContent-Length: 100\r\n\r\n", "a"},
        {"a connection that sends nothing", "", ""},
    };
    for (const Target& t : targets())
        for (const Case& k : cases) {
            auto c = HostileClient::connect(portOf(t), t.tls);
            ASSERT_TRUE(c);
            const auto started = std::chrono::steady_clock::now();
            c->send(k.start);
            // The request would take 20 s this way; the server must end it long before.
            while (std::chrono::steady_clock::now() - started < 5s && !c->readable()) {
                std::this_thread::sleep_for(200ms);
                if (!k.drip.empty() && !c->send(k.drip)) break;
            }
            EXPECT_TRUE(c->waitForClose(1s)) << t.name << ": " << k.name;
            EXPECT_LT(std::chrono::steady_clock::now() - started, 3 * kDeadline)
                << t.name << ": " << k.name;
        }
    expectStillServing();
}

// The slow clients keep the real deadline here, so they all still hold their connections
// while the normal requests are answered.
class SlowClientsTest : public TransportTest {
  protected:
    HttpLimits apiLimits() const override { return ServerFixture::apiLimits(); }
    HttpLimits signInLimits() const override { return ServerFixture::signInLimits(); }
};

TEST_F(SlowClientsTest, RequestsAreAnsweredBesideHundredsOfSlowClients) {
    const Session s = signInAs("beside the slow ones");
    ASSERT_GT(s.uid, 0);
    for (const Target& t : targets()) {
        // TLS handshakes are dear under the sanitizers; fewer of them show the same.
        const int count = t.tls ? 60 : 400;
        std::vector<std::unique_ptr<HostileClient>> slow;
        for (int i = 0; i < count; ++i) {
            auto c = HostileClient::connect(portOf(t), t.tls);
            ASSERT_TRUE(c) << t.name << " " << i;
            if (i % 2 == 0) c->send("POST /api/getFolderList HTTP/1.1\r\nHost: x\r\n");
            slow.push_back(std::move(c));
        }
        for (int round = 0; round < 3; ++round) {
            if (t.tls) {
                const auto code =
                    wechat("/dev/authorize?appid=" + std::string(kAppId) + "&nickname=n");
                EXPECT_TRUE(code.HasMember("code")) << t.name;
            } else {
                EXPECT_EQ(statusOf(call("/api/getFolderList", "cblType=1&pgno=0&pgsz=5", s.token)),
                          1);
            }
        }
        std::size_t holding = 0;
        for (auto& c : slow) {
            c->receive(1ms);  // a TLS session ticket may be waiting; an end would be too
            holding += c->closed() ? 0 : 1;
        }
        EXPECT_EQ(holding, slow.size()) << t.name << ": answered while every slow one held on";
    }
}

class BusyServerTest : public TransportTest {
  protected:
    static constexpr std::size_t kBusy = 40;
    HttpLimits apiLimits() const override {
        HttpLimits limits = ServerFixture::apiLimits();
        limits.busyConnections = kBusy;
        limits.keepAliveIdle = 30s;  // only a busy server closes them within the test
        limits.busyKeepAliveIdle = 300ms;
        return limits;
    }
};

TEST_F(BusyServerTest, IdleKeepAliveConnectionsAreClosedOldestFirstWhenTheServerIsBusy) {
    const std::string request =
        "POST /api/getFolderList HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n";
    std::vector<std::unique_ptr<HostileClient>> idle;
    for (std::size_t i = 0; i < kBusy + 20; ++i) {
        auto c = HostileClient::connect(apiPort_, false);
        ASSERT_TRUE(c);
        ASSERT_TRUE(c->send(request));
        ASSERT_EQ(statusCodeOf(c->receiveAnswer(2s)), 200) << i;  // answered, kept alive
        idle.push_back(std::move(c));
    }
    EXPECT_TRUE(idle.front()->waitForClose(2s)) << "the longest idle is culled first";
    std::this_thread::sleep_for(1s);
    EXPECT_LE(api_->openConnections(), kBusy);
    // Those still open are kept alive and served.
    std::size_t served = 0;
    for (auto& c : idle)
        if (!c->readable() && c->send(request) && statusCodeOf(c->receiveAnswer(2s)) == 200)
            ++served;
    EXPECT_GT(served, 0u);
    EXPECT_GT(signInAs("newcomer").uid, 0);
}

}  // namespace
}  // namespace server::testing
