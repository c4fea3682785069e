/*
 * Exercises the HTTP client against servers run by the tests themselves. A request goes out
 * through the shared client, the transfer proceeds in the background, and its handler runs on the
 * test's thread while that thread pumps; exchange() wraps this round trip for most tests. The
 * server routes note what arrived under a mutex, so a test can compare both ends. Default options
 * take effect when a shared client is built, so a test that changes them discards the current
 * client before sending.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/http/Fetch.h"
#include "platform/http/HttpClient.h"
#include "tests/support/HostileHttpServer.h"
#include "tests/support/LocalServer.h"
#include "tests/support/RawHttpServer.h"

namespace {

using platform::HttpClient;
using platform::HttpMethod;
using platform::HttpRequest;
using platform::HttpResponse;
using tavlon_test::LocalServer;
using tavlon_test::pumpFor;
using tavlon_test::pumpUntil;
using namespace std::chrono_literals;

// What the server saw of one request.
struct Seen {
    std::string method;
    std::string path;
    std::string body;
    std::string contentType;
    // Counted apart from the value, because reading the value yields one header and would hide a
    // duplicate.
    size_t authorizationCount = 0;
    std::string authorization;
};

class HttpClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Route handlers run on the server's threads, not on the test's, which is why they go
        // through record().
        server_.routes().Post("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("echo:" + req.body, "text/plain");
        });
        server_.routes().Get("/echo", [this](const httplib::Request& req, httplib::Response& res) {
            record(req);
            res.set_content("got", "text/plain");
        });
        server_.routes().Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("{\"status\":0}", "application/json");
        });
        // 4096 bytes, well over the 1000 byte caps that the size tests set.
        server_.routes().Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(4096, 'x'), "text/plain");
        });
        server_.routes().Get(
            R"(/slow/(\d+))", [this](const httplib::Request& req, httplib::Response& res) {
                // The number in the path is the delay in milliseconds. It is also the answer's
                // body, so a test can tell from the body which request was answered.
                server_.sleepUnlessStopping(std::chrono::milliseconds(std::stoi(req.matches[1])));
                res.set_content(req.matches[1], "text/plain");
            });
        ASSERT_TRUE(server_.start());
    }

    void TearDown() override {
        // The client goes first, while the server it may still be talking to is up. Resetting the
        // defaults keeps a lowered limit or an added certificate file from reaching the next test,
        // whose first use builds a new client.
        HttpClient::destroyInstance();
        HttpClient::setDefaultOptions({});
        server_.stop();
    }

    void record(const httplib::Request& req) {
        std::lock_guard lock(mutex_);
        Seen seen{req.method,
                  req.path,
                  req.body,
                  req.get_header_value("Content-Type"),
                  req.get_header_value_count("Authorization"),
                  req.get_header_value("Authorization")};
        seen_.push_back(seen);
    }

    std::vector<Seen> seen() {
        // Returns a copy made under the lock, so the caller can look through it while server
        // threads go on recording.
        std::lock_guard lock(mutex_);
        return seen_;
    }

    // Sends and pumps until the handler ran; the response it got.
    HttpResponse exchange(HttpRequest request) {
        HttpResponse got;
        bool done = false;
        // Replaces any handler the request already had. The response is copied out because it is
        // needed after the handler has returned. The request is taken by value, so a caller may
        // pass a copy and use its own again.
        request.handler = [&](HttpClient&, const HttpResponse& response) {
            got = response;
            done = true;
        };
        HttpClient::getInstance().send(std::move(request));
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return got;
    }

    LocalServer server_;
    std::mutex mutex_;
    std::vector<Seen> seen_;
};

TEST_F(HttpClientTest, PostCarriesHeadersAndBodyAndItsHandlerRunsOnlyInThePump) {
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = server_.url("/echo");
    // Each header is one whole line, name and value together.
    request.headers = {"Authorization: tok123"};
    request.body = "openid=o%26x&uname=a+b";
    request.tag = "refresh";
    bool ran = false;
    std::thread::id ranOn;
    HttpResponse got;
    request.handler = [&](HttpClient&, const HttpResponse& response) {
        ran = true;
        ranOn = std::this_thread::get_id();
        got = response;
    };
    HttpClient::getInstance().send(std::move(request));

    // The answer is in, but nothing runs until the frame loop pumps.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    // Waits without pumping until the server has seen the request; the pause after it leaves time
    // for the answer to travel back. A client that ran handlers on its own thread would have set
    // the flag by then.
    while (seen().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(2ms);
    }
    std::this_thread::sleep_for(100ms);
    EXPECT_FALSE(ran);

    ASSERT_TRUE(pumpUntil([&] { return ran; }));
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_TRUE(got.succeeded);
    EXPECT_EQ(got.responseCode, 200);
    EXPECT_EQ(got.tag, "refresh");
    // The escapes must come through as written: decoding %26 would turn it into an ampersand and
    // split the openid field in two.
    EXPECT_EQ(got.body, "echo:openid=o%26x&uname=a+b");

    const auto requests = seen();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].body, "openid=o%26x&uname=a+b");
    // The request named no content type, so this is the one the client gives a POST body.
    EXPECT_EQ(requests[0].contentType, "application/x-www-form-urlencoded");
    EXPECT_EQ(requests[0].authorizationCount, 1u);
    EXPECT_EQ(requests[0].authorization, "tok123");
}

TEST_F(HttpClientTest, HeaderWithNothingAfterTheColonIsSentEmptyNotDropped) {
    // The usual servers drop an empty header while parsing, so look at the wire itself.
    tavlon_test::RawHttpServer raw("{}");
    ASSERT_TRUE(raw.start());
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = raw.base() + "/api/getOldToken";
    request.headers = {"Authorization: "};
    request.body = "openid=abc";
    ASSERT_TRUE(exchange(std::move(request)).succeeded);
    const auto requests = raw.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine(), "POST /api/getOldToken HTTP/1.1");
    // Comparing with a list of one line also proves that the header was sent just once. The blank
    // after the colon in the request is not part of the expected line.
    EXPECT_EQ(requests[0].headerLines("Authorization"), std::vector<std::string>{"Authorization:"});
    EXPECT_EQ(requests[0].body, "openid=abc");
}

TEST_F(HttpClientTest, GetAndHttpErrorStatusesAreDeliveredAsAnswers) {
    // No method is set: a request is a GET unless told otherwise.
    HttpRequest get;
    get.url = server_.url("/echo");
    const HttpResponse ok = exchange(std::move(get));
    EXPECT_TRUE(ok.succeeded);
    EXPECT_EQ(ok.body, "got");
    ASSERT_EQ(seen().size(), 1u);
    EXPECT_EQ(seen()[0].method, "GET");

    // The transport worked; reading the status code is the caller's business.
    HttpRequest missing;
    missing.url = server_.url("/missing");
    const HttpResponse notFound = exchange(std::move(missing));
    EXPECT_TRUE(notFound.succeeded);
    EXPECT_EQ(notFound.responseCode, 404);
    EXPECT_EQ(notFound.body, "{\"status\":0}");
}

TEST_F(HttpClientTest, FailedTransfersStillReachTheirHandlerWithAReason) {
    // A port nobody listens on: bind one, then close it.
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port was left at zero, so the kernel picks a free one. getsockname then reads which, and
    // after the close a connection to it is refused.
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    socklen_t len = sizeof addr;
    getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    const int closedPort = ntohs(addr.sin_port);
    close(fd);

    struct Case {
        const char* name;
        std::string url;
        std::string header;
    };
    // The cases fail at different stages: the first only when connecting, others because the
    // address or scheme is unacceptable. The two with a line break point at the running server, so
    // they would arrive there with an extra header line if they were sent.
    const std::vector<Case> cases = {
        {"refused", "http://127.0.0.1:" + std::to_string(closedPort) + "/api/x", ""},
        {"local file", "file:///etc/passwd", ""},
        {"not an address", "http://[nonsense", ""},
        {"empty", "", ""},
        {"line break in the address", server_.url("/echo\r\nX-Injected: 1"), ""},
        {"line break in a header", server_.url("/echo"), "Authorization: t\r\nX-Injected: 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpRequest request;
        request.url = c.url;
        if (!c.header.empty()) request.headers = {c.header};
        const HttpResponse response = exchange(std::move(request));
        // A failed transfer has the same shape whatever the cause: not succeeded, a reason given,
        // and no body.
        EXPECT_FALSE(response.succeeded);
        EXPECT_FALSE(response.error.empty());
        EXPECT_TRUE(response.body.empty());
    }
    // Only the two line break cases could have reached this server, so an empty record shows that
    // they were stopped before sending.
    EXPECT_TRUE(seen().empty()) << "a refused request reached the server";
}

TEST_F(HttpClientTest, AnswerLargerThanTheLimitFails) {
    platform::HttpClientOptions options;
    options.maxBodyBytes = 1000;
    // An existing client keeps the options it was built with, so it is discarded here and
    // exchange() builds one with the new limit.
    HttpClient::setDefaultOptions(options);
    HttpClient::destroyInstance();
    HttpRequest request;
    request.url = server_.url("/big");
    const HttpResponse response = exchange(std::move(request));
    EXPECT_FALSE(response.succeeded);
    EXPECT_NE(response.error.find("1000 bytes"), std::string::npos) << response.error;
}

TEST_F(HttpClientTest, ARequestsOwnCapIsBelowTheClientsAndApartFromTheNextRequest) {
    HttpRequest capped;
    capped.url = server_.url("/big");
    // The cap is set on the request alone. The same address then succeeds without it, because 4096
    // bytes are within the client's own limit.
    capped.maxBodyBytes = 1000;
    const HttpResponse refused = exchange(std::move(capped));
    EXPECT_FALSE(refused.succeeded);
    EXPECT_NE(refused.error.find("1000 bytes"), std::string::npos) << refused.error;
    HttpRequest plain;
    plain.url = server_.url("/big");
    EXPECT_TRUE(exchange(std::move(plain)).succeeded) << "the cap stays with its request";
}

TEST_F(HttpClientTest, HandlersRunOneAtATimeInCompletionOrder) {
    std::vector<std::string> order;
    int running = 0;
    bool overlapped = false;
    auto handler = [&](HttpClient&, const HttpResponse& response) {
        // Once set, the flag stays set, so a single overlap anywhere in the run is still visible
        // at the end.
        overlapped = overlapped || running > 0;
        ++running;
        order.push_back(response.body);
        --running;
    };
    // Sent slowest first, so the order of completion is the reverse of the order of sending. This
    // works only if the transfers run side by side; one after another they would finish as 600,
    // 300, 0. Steps of 300 ms leave room for uneven thread timing.
    for (const char* delay : {"600", "300", "0"}) {
        HttpRequest request;
        request.url = server_.url(std::string("/slow/") + delay);
        request.handler = handler;
        HttpClient::getInstance().send(std::move(request));
    }
    ASSERT_TRUE(pumpUntil([&] { return order.size() == 3; }));
    EXPECT_EQ(order, (std::vector<std::string>{"0", "300", "600"}));
    EXPECT_FALSE(overlapped);
}

TEST_F(HttpClientTest, RequestsMaySendFromAnyThread) {
    std::atomic<int> delivered = 0;
    std::vector<std::thread> senders;
    for (int i = 0; i < 4; ++i) {
        senders.emplace_back([&] {
            HttpRequest request;
            request.method = HttpMethod::Post;
            request.url = server_.url("/echo");
            request.body = "x=1";
            request.handler = [&](HttpClient&, const HttpResponse& response) {
                if (response.succeeded) ++delivered;
            };
            HttpClient::shared()->send(std::move(request));
        });
    }
    // Joining first makes sure that all four requests are handed over before the wait starts. The
    // handlers then run on this thread, inside the pump, and not on the threads that sent them.
    for (auto& sender : senders) sender.join();
    EXPECT_TRUE(pumpUntil([&] { return delivered == 4; }));
}

TEST_F(HttpClientTest, ReadTimeOutEndsASilentTransfer) {
    HttpClient::getInstance().setTimeoutForRead(1);
    HttpRequest request;
    request.url = server_.url("/slow/8000");
    const auto started = std::chrono::steady_clock::now();
    const HttpResponse response = exchange(std::move(request));
    EXPECT_FALSE(response.succeeded);
    // The bound lies between the 1 s time-out and the 8 s the server would take, so a transfer
    // that ended by simply being answered cannot pass.
    EXPECT_LT(std::chrono::steady_clock::now() - started, 6s) << "the time-out did not apply";
}

TEST_F(HttpClientTest, ARequestsOwnReadTimeOutAppliesToItAlone) {
    // The client allows a long stall; the request allows one second.
    HttpClient::getInstance().setTimeoutForRead(60);
    // Were the client's 60 s used for this request, the answer would arrive after 8 s and count as
    // a success.
    HttpRequest stalled;
    stalled.url = server_.url("/slow/8000");
    stalled.readTimeout = 1000ms;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(exchange(std::move(stalled)).succeeded);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 6s)
        << "the request's time-out did not apply";
    EXPECT_EQ(HttpClient::getInstance().getTimeoutForRead(), 60)
        << "it must not stick to the client";

    // The next request without its own time-out waits as long as the client says.
    HttpRequest patient;
    // The delay of 1.5 s is longer than the previous request's own time-out and far shorter than
    // the client's 60 s, so this fails if the 1 s was left behind on the connection or client.
    patient.url = server_.url("/slow/1500");
    EXPECT_TRUE(exchange(std::move(patient)).succeeded);
}

// A server that sends two bytes a second never trips the read time-out; the request's
// deadline ends it all the same, and the fetch used off the main thread has the same rule.
TEST_F(HttpClientTest, DeadlineEndsAnAnswerThatDripsPastEveryReadTimeOut) {
    // The body is 202 bytes, so at two a second it would take about 101 s. Each gap of 0.5 s is
    // far below the 5 s read time-out, which leaves the 2 s deadline as the only limit that can
    // end it in time.
    tavlon_test::HostileHttpServer dripping({std::string(200, ' ') + "{}", 500ms});
    ASSERT_TRUE(dripping.start());
    HttpClient::getInstance().setTimeoutForRead(5);
    HttpClient::getInstance().setRequestDeadline(2);
    HttpRequest request;
    request.url = dripping.base() + "/api/x";
    auto started = std::chrono::steady_clock::now();
    const HttpResponse response = exchange(request);
    EXPECT_FALSE(response.succeeded);
    // Leaving out the first letter matches the word with a capital or a small t.
    EXPECT_NE(response.error.find("imeout"), std::string::npos) << response.error;
    EXPECT_LT(std::chrono::steady_clock::now() - started, 6s) << "the deadline did not apply";

    platform::HttpClientOptions options;
    // fetchNow is given its options directly, so the deadline set on the shared client above has
    // to be stated again here.
    options.deadlineSeconds = 2;
    started = std::chrono::steady_clock::now();
    const HttpResponse fetched = platform::fetchNow(request, options);
    EXPECT_FALSE(fetched.succeeded);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 6s);
}

// Without a Content-Length the size cap still holds, however long the answer goes on.
TEST_F(HttpClientTest, AnAnswerWithoutEndStopsAtTheSizeCap) {
    tavlon_test::HostileHttpServer endless({std::string(64 * 1024, 'x'), {}, true});
    ASSERT_TRUE(endless.start());
    platform::HttpClientOptions options;
    // The cap is 1 MiB, which sixteen pieces of 64 KiB fill exactly; the next byte goes over it.
    // With no announced length, the client can find this out only by counting what arrives.
    options.maxBodyBytes = 1 << 20;
    HttpRequest request;
    request.url = endless.base() + "/big";
    const HttpResponse fetched = platform::fetchNow(request, options);
    EXPECT_FALSE(fetched.succeeded);
    EXPECT_NE(fetched.error.find("larger than"), std::string::npos) << fetched.error;
}

TEST_F(HttpClientTest, ConnectTimeOutEndsAConnectionThatIsNeverAccepted) {
    // A listener whose accept queue is full: the kernel drops further connection attempts,
    // so the client waits in connect until its time-out.
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    socklen_t len = sizeof addr;
    getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
    std::vector<int> fillers;
    for (int i = 0; i < 3; ++i) {
        // Non-blocking, so that connect returns at once even when the queue is already full. Its
        // result is not looked at, because a connection still in progress is reported as an error
        // too.
        const int filler = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        connect(filler, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        fillers.push_back(filler);
    }
    // Gives the fillers' handshakes time to take up the queue before the client tries.
    std::this_thread::sleep_for(50ms);

    // The one limit under test. Nothing is ever sent on this connection, so the error has to come
    // from the connecting stage.
    HttpClient::getInstance().setTimeoutForConnect(1);
    HttpRequest request;
    request.url = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port)) + "/api/x";
    const HttpResponse response = exchange(std::move(request));
    EXPECT_FALSE(response.succeeded);
    EXPECT_NE(response.error.find("imeout"), std::string::npos) << response.error;

    // The fillers stay open until here, since closing them earlier could make room in the queue
    // for the client.
    for (const int filler : fillers) close(filler);
    close(listener);
}

TEST_F(HttpClientTest, TimeOutsStayOnTheSharedClientUntilItIsDiscarded) {
    HttpClient::getInstance().setTimeoutForConnect(6000);
    HttpClient::getInstance().setTimeoutForRead(1000);
    EXPECT_EQ(HttpClient::getInstance().getTimeoutForConnect(), 6000);
    EXPECT_EQ(HttpClient::getInstance().getTimeoutForRead(), 1000);

    HttpClient::destroyInstance();
    // Comparing with a default-made options object keeps the real numbers out of the test. It
    // relies on TearDown having cleared whatever defaults an earlier test set.
    const platform::HttpClientOptions defaults;
    EXPECT_EQ(HttpClient::getInstance().getTimeoutForConnect(), defaults.connectTimeoutSeconds);
    EXPECT_EQ(HttpClient::getInstance().getTimeoutForRead(), defaults.readTimeoutSeconds);
    EXPECT_EQ(HttpClient::getInstance().getRequestDeadline(), defaults.deadlineSeconds);
}

// A fixture without a server of its own, because the server here needs a certificate that may not
// be available. It still clears the shared client and the defaults, which outlive a single test.
class HttpsClientTest : public ::testing::Test {
  protected:
    void TearDown() override {
        HttpClient::destroyInstance();
        HttpClient::setDefaultOptions({});
    }
};

TEST_F(HttpsClientTest, CertificatesAreVerifiedAndAConfiguredFileAddsTrust) {
    auto certificate = tavlon_test::TestCertificate::make();
    if (!certificate) GTEST_SKIP() << "the openssl tool is needed to make a test certificate";
    LocalServer server(certificate->cert(), certificate->key());
    server.routes().Get("/sns/userinfo", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("{}", "application/json");
    });
    ASSERT_TRUE(server.start());

    // Asks for the shared client on every call, so the second fetch uses the client rebuilt with
    // the new options, while address and server stay the same.
    auto fetch = [&] {
        HttpResponse got;
        bool done = false;
        HttpRequest request;
        request.url = server.url("/sns/userinfo");
        request.handler = [&](HttpClient&, const HttpResponse& response) {
            got = response;
            done = true;
        };
        HttpClient::getInstance().send(std::move(request));
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        return got;
    };

    // Has to come before the file is configured: it shows that the success below is due to the
    // added trust and not to a client that accepts anything.
    const HttpResponse untrusted = fetch();
    EXPECT_FALSE(untrusted.succeeded) << "a self-signed certificate was accepted";

    platform::HttpClientOptions options;
    // The certificate is self-signed, so it serves as its own authority and the server's own file
    // is enough to verify it.
    options.caFile = certificate->cert();
    HttpClient::setDefaultOptions(options);
    HttpClient::destroyInstance();
    const HttpResponse trusted = fetch();
    EXPECT_TRUE(trusted.succeeded) << trusted.error;
    EXPECT_EQ(trusted.body, "{}");
    HttpClient::destroyInstance();  // close its kept-alive connection before the server stops
}

}  // namespace
