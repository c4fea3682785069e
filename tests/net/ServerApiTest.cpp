/*
 * Checks what the server API puts on the wire and what happens to the replies. Stored sign-in
 * values and call arguments are built into an ApiRequest, sent through the shared HttpClient to a
 * raw server on this machine, and compared with the bytes that arrived there. The reply travels
 * back as an HttpResponse, is read as an Answer, and at sign-in its user object is written to the
 * store. The server has to be started before an API object is built, since its address holds the
 * port.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "net/Answer.h"
#include "net/ServerApi.h"
#include "net/SignIn.h"
#include "platform/http/HttpClient.h"
#include "tests/support/LocalServer.h"
#include "tests/support/RawHttpServer.h"

namespace {

using platform::HttpClient;
using platform::HttpResponse;
using tavlon_test::pumpUntil;
using tavlon_test::RawHttpServer;
using tavlon_test::RawRequest;

class ServerApiTest : public ::testing::Test {
  protected:
    // A failed ASSERT here makes the framework skip the test body, so no test runs without a
    // server. The stored values come back in the expected requests: "tok-1" as the Authorization
    // header, "42" as uid and the third as openid.
    void SetUp() override {
        ASSERT_TRUE(server_.start());
        store_.setString("token", "tok-1");
        store_.setString("uid", "42");
        store_.setString("openid", "oABC_12-x");
    }
    // The client is a process-wide instance. Destroying it here gives the next test a new one, and
    // it goes while server_ still exists, since members are destroyed after TearDown().
    void TearDown() override { HttpClient::destroyInstance(); }

    // Sends through the shared client and waits for the answer; the request as it arrived.
    RawRequest sendAndCapture(net::ApiRequest request, HttpResponse* got = nullptr) {
        // Forgets earlier requests, so the count of one below also proves that this call was not
        // sent twice.
        server_.clear();
        bool done = false;
        net::ServerApi::send(std::move(request), [&](HttpClient&, const HttpResponse& response) {
            if (got) *got = response;
            done = true;
        });
        // EXPECT is used because the ASSERT macros work only in functions that return void. If
        // nothing arrived, an empty request is returned, and the caller's comparisons fail without
        // an index out of range.
        EXPECT_TRUE(pumpUntil([&] { return done; }));
        const auto requests = server_.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? RawRequest{} : requests[0];
    }

    // Replies with this body to every test that does not set another with setAnswer().
    RawHttpServer server_{R"({"status":1})"};
    platform::MemoryStore store_;
    // Built on use: the port is known only once the server has started.
    net::ServerApi api() const { return net::ServerApi(server_.base(), store_); }
};

TEST_F(ServerApiTest, EveryEndpointSendsItsExactRequest) {
    // `build` makes one API call, and the other members say what must come of it. signedIn tells
    // whether the stored token is expected as a header; the time-outs are in milliseconds.
    struct Case {
        const char* path;
        std::function<net::ApiRequest(const net::ServerApi&)> build;
        bool signedIn;
        std::string body;
        int connectMs;
        int readMs;
    };
    // The bodies are compared as text, so the order of the fields counts, and it need not follow
    // the arguments: getCblList(3, 1, 500, 7) sends uid second. getUserInfo's body alone begins
    // with "&". getWXToken sends no Authorization although a token is stored, and getCblList has
    // shorter time-outs than the rest.
    const std::vector<Case> cases = {
        {"/api/getOldToken", [](auto& a) { return a.getOldToken(); }, true, "openid=oABC_12-x",
         6000, 15000},
        {"/api/getWXToken",
         [](auto& a) { return a.getWXToken("o&1", "a&b=c+d% e象", "http://h/i.png?x=1", "AT-9"); },
         false,
         "openid=o%261&uname=a%26b%3Dc%2Bd%25+e%E8%B1%A1&headimg=http%3A%2F%2Fh%2Fi.png%3Fx%3D1"
         "&access_token=AT-9",
         6000, 15000},
        {"/api/getUserInfo", [](auto& a) { return a.getUserInfo(); }, true, "&uid=42", 6000, 15000},
        {"/api/cancelAccount", [](auto& a) { return a.cancelAccount(); }, true, "uid=42", 6000,
         15000},
        {"/api/getFolderList", [](auto& a) { return a.getFolderList(1, 0, 500); }, true,
         "cblType=1&pgno=0&pgsz=500", 6000, 15000},
        {"/api/getCblList", [](auto& a) { return a.getCblList(3, 1, 500, 7); }, true,
         "cblType=3&uid=42&pgno=1&pgsz=500&folder=7", 3000, 10000},
        {"/api/getCbrList", [](auto& a) { return a.getCbrList(12); }, true, "cblIndex=12&uid=42",
         6000, 15000},
        {"/api/getCbrInfo", [](auto& a) { return a.getCbrInfo(12, 5); }, true,
         "cblIndex=12&cbrIndex=5", 6000, 15000},
        {"/api/operMyLabel", [](auto& a) { return a.operMyLabel(12, 6); }, true,
         "cblIndex=12&cbrIndex=6&uid=42", 6000, 15000},
        {"/api/getMyEndGameList", [](auto& a) { return a.getMyEndGameList(2); }, true,
         "pid=2&uid=42", 6000, 15000},
        {"/api/getEndGameInfo", [](auto& a) { return a.getEndGameInfo(301); }, true, "endId=301",
         6000, 15000},
        {"/api/setMyEndGame", [](auto& a) { return a.setMyEndGame(302); }, true, "endId=302&uid=42",
         6000, 15000},
        {"/api/getOpeningStats", [](auto& a) { return a.getOpeningStats("4k4/9/4P4 b"); }, true,
         "fen=4k4%2F9%2F4P4+b", 6000, 15000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        net::ApiRequest request = c.build(api());
        // The time-outs never appear on the wire, so they are read from the request now, before it
        // is moved into the send.
        EXPECT_EQ(request.http.connectTimeout, std::chrono::milliseconds(c.connectMs));
        EXPECT_EQ(request.http.readTimeout, std::chrono::milliseconds(c.readMs));
        const RawRequest seen = sendAndCapture(std::move(request));
        EXPECT_EQ(seen.requestLine(), std::string("POST ") + c.path + " HTTP/1.1");
        // headerLines() gives back the whole lines found, so comparing lists catches a doubled
        // header as well as a wrong one. The empty list means that the header is absent, not that
        // it is blank.
        const std::vector<std::string> expectedAuth =
            c.signedIn ? std::vector<std::string>{"Authorization: tok-1"}
                       : std::vector<std::string>{};
        EXPECT_EQ(seen.headerLines("Authorization"), expectedAuth);
        // Nothing else rides along: no second Authorization, no Expect, no cookies.
        std::vector<std::string> names = {"Host", "User-Agent", "Accept", "Accept-Encoding"};
        if (c.signedIn) names.push_back("Authorization");
        names.insert(names.end(), {"Content-Length", "Content-Type"});
        // Comparing the vectors fixes the order of the headers too: Authorization, when sent,
        // stands between Accept-Encoding and Content-Length.
        EXPECT_EQ(seen.headerNames(), names);
        EXPECT_EQ(seen.headerLines("Content-Type"),
                  std::vector<std::string>{"Content-Type: application/x-www-form-urlencoded"});
        EXPECT_EQ(seen.body, c.body);
    }
}

TEST_F(ServerApiTest, StoredValuesAreEncodedAndAMissingTokenLeavesTheHeaderBlank) {
    // The changes reach the requests because api() builds a new object from the store at each
    // call.
    store_.setString("token", "");
    store_.setString("uid", "4 2");
    store_.setString("openid", "o+1=2");
    EXPECT_EQ(sendAndCapture(api().getOldToken()).body, "openid=o%2B1%3D2");
    const RawRequest profile = sendAndCapture(api().getUserInfo());
    EXPECT_EQ(profile.body, "&uid=4+2");
    // With an empty token the header is still sent, with nothing after the colon. This differs
    // from getWXToken(), which leaves the header out altogether.
    EXPECT_EQ(profile.headerLines("Authorization"), std::vector<std::string>{"Authorization:"});
}

// The address comes from the sign-in provider: only a web address is fetched, and only so much.
TEST_F(ServerApiTest, TheHeadPictureIsFetchedOnlyFromAWebAddressAndCapped) {
    const struct {
        const char* address;
        bool fetched;
    } cases[] = {
        {"https://127.0.0.1:8443/dev/headimg/o1.png", true},
        {"", false},
        {"file:///etc/passwd", false},
        {"/dev/headimg/o1.png", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        store_.setString("headimg", c.address);
        // The result is an optional that stays empty for an address that is refused, so a caller
        // has to test it before sending. Nothing is sent in this test; it looks at the request
        // alone.
        const auto request = api().headPicture();
        ASSERT_EQ(request.has_value(), c.fetched);
        if (!request) continue;
        EXPECT_EQ(request->http.method, platform::HttpMethod::Get);
        EXPECT_EQ(request->http.url, c.address);
        // No headers means that the sign-in token does not go along to the host of the picture.
        EXPECT_TRUE(request->http.headers.empty());
        EXPECT_EQ(request->http.maxBodyBytes, net::ServerApi::kHeadPictureMaxBytes);
    }
}

TEST_F(ServerApiTest, TimeOutsTravelWithTheRequestAndLeaveTheSharedClientAlone) {
    const platform::HttpClientOptions defaults;
    // These two calls carry different time-outs, 3000 and 10000 ms against 6000 and 15000. Had
    // either been set on the shared client instead of on its request, the values read below would
    // no longer be the defaults.
    sendAndCapture(api().getCblList(1, 0, 500, 0));
    sendAndCapture(api().getOldToken());
    EXPECT_EQ(HttpClient::getInstance().getTimeoutForConnect(), defaults.connectTimeoutSeconds);
    EXPECT_EQ(HttpClient::getInstance().getTimeoutForRead(), defaults.readTimeoutSeconds);
}

TEST_F(ServerApiTest, AnswersThatAreNotASuccessReachTheFailurePath) {
    struct Case {
        const char* body;
        bool accepted;
    };
    const Case cases[] = {
        {"not json at all", false},
        {R"([{"status":1}])", false},
        {R"({"status":0,"endObj":{"name":"x"}})", false},
        {R"({"endObj":{"name":"x"}})", false},
        {R"({"status":1})", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        server_.setAnswer(c.body);
        HttpResponse response;
        sendAndCapture(api().getEndGameInfo(1), &response);
        const net::Answer answer = net::Answer::read(response);
        // Delivery concerns the transfer alone, so even a body that is not JSON counts as
        // delivered. Whether the server agreed is left to accepted().
        EXPECT_TRUE(answer.delivered());
        EXPECT_EQ(answer.accepted(), c.accepted);
        // Missing members read empty, whatever the answer was.
        if (answer.accepted()) {
            // The accepted reply has no endObj, so success does not promise that the expected
            // members are there.
            EXPECT_EQ(answer["endObj"].getString("fen"), "");
        }
    }
}

TEST(SignIn, StoresTheUserInTheStoredSignInKeys) {
    platform::MemoryStore store;
    // An old value is put in first to show that signing in sets this key back to "0".
    store.setString("curLayerPos", "3");
    const auto answer = net::Answer::parse(
        R"({"status":1,"user":{"id":17,"openid":"o1","token":"t1","uname":"甲 &","headimg":"h"}})");
    // readSignIn() takes the fields out of the JSON and storeSignIn() writes them. The id arrives
    // as the number 17 and is stored as the text "17".
    net::storeSignIn(store, net::readSignIn(answer["user"]));
    EXPECT_EQ(store.getString("uid"), "17");
    EXPECT_EQ(store.getString("openid"), "o1");
    EXPECT_EQ(store.getString("token"), "t1");
    EXPECT_EQ(store.getString("uname"), "甲 &");
    EXPECT_EQ(store.getString("headimg"), "h");
    EXPECT_EQ(store.getString("curLayerPos"), "0");

    // A user object without members still stores, as empty values and uid "0".
    net::storeSignIn(store, net::readSignIn(net::Answer::parse(R"({"status":1})")["user"]));
    EXPECT_EQ(store.getString("uid"), "0");
    EXPECT_EQ(store.getString("token"), "");
}

// The transfer is judged first, then the status, and the store is written only after both. In the
// first row the body is good but the transfer failed, so the result is NoAnswer and the token
// stays "old". clearLogout matters only once the user is signed in: it turns "1" into "0" in the
// login row, while the refused rows keep "1" although they pass true.
TEST(SignIn, AcceptSignInStoresOnlyOnStatusOne) {
    struct Case {
        const char* name;
        bool succeeded;
        const char* body;
        bool clearLogout;
        net::SignInResult result;
        const char* token;   // stored afterwards
        const char* logout;  // stored afterwards
    };
    const Case cases[] = {
        {"no answer", false, R"({"status":1,"user":{"token":"new"}})", true,
         net::SignInResult::NoAnswer, "old", "1"},
        {"not json", true, "<html>", true, net::SignInResult::Refused, "old", "1"},
        {"status 0", true, R"({"status":0,"user":{"token":"new"}})", true,
         net::SignInResult::Refused, "old", "1"},
        {"login scene", true, R"({"status":1,"user":{"token":"new"}})", true,
         net::SignInResult::SignedIn, "new", "0"},
        {"launch keeps logout", true, R"({"status":1,"user":{"token":"new"}})", false,
         net::SignInResult::SignedIn, "new", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every row gets its own store, filled with values that differ from the new ones, so that
        // a write that should not happen shows up.
        platform::MemoryStore store;
        store.setString("token", "old");
        store.setString("logout", "1");
        platform::HttpResponse response;
        response.succeeded = c.succeeded;
        response.body = c.body;
        EXPECT_EQ(net::acceptSignIn(response, store, c.clearLogout), c.result);
        EXPECT_EQ(store.getString("token"), c.token);
        EXPECT_EQ(store.getString("logout"), c.logout);
    }
}

}  // namespace
