// Hostile and broken requests: each gets a refusal or an HTTP error, and the server keeps
// answering afterwards.
#include "ServerFixture.h"

namespace server::testing {
namespace {

// Sends malformed, oversized, wrongly encoded and misdirected requests to the game server on each
// back end and checks how each is answered. Most tests sign in first, so that a refusal is due to
// the request and not to a missing token. Several end with expectStillServing, which shows that
// the server outlived what came before.
class RobustnessTest : public EndpointFixture {
  protected:
    // A new sign-in passes through both servers and the storage; uid stays 0 if one of its steps
    // fails.
    void expectStillServing() {
        const Session s = signInAs("still here");
        EXPECT_GT(s.uid, 0);
    }
};
TAVLON_ON_EVERY_BACKEND(RobustnessTest);

TEST_P(RobustnessTest, MalformedBodiesAreRefusedWithAJsonStatus) {
    const Session s = signInAs("tester");
    // The string with a zero byte is given its length, 24, since it would otherwise end after
    // cblType=1.
    const std::string bodies[] = {
        "",
        "&&&&",
        "====",
        "%zz%%%",
        "cblType=%",
        std::string("cblType=1\0&pgno=0&pgsz=5", 24),
        std::string(2000, '&'),
        "\xff\xfe\x00\x01garbage",
        "cblType=1&cblType=2&pgno=0&pgsz=10",  // the first occurrence counts
        "cblIndex=1%20OR%201%3D1&cbrIndex=0",
        "cblIndex=1;DROP TABLE games&cbrIndex=0",
        "endId=99999999999999999999999",
    };
    const std::string paths[] = {"/api/getFolderList", "/api/getCbrInfo", "/api/getEndGameInfo",
                                 "/api/getOldToken", "/api/getWXToken"};
    // Each of the 12 bodies goes to each of the 5 paths, 60 requests in all. A refusal is still
    // HTTP 200, with the reason in the JSON status.
    for (const auto& path : paths)
        for (const auto& body : bodies) {
            const auto res = post(path, body, s.token);
            ASSERT_TRUE(res) << path;
            EXPECT_EQ(res->status, 200) << path;
            const auto d = parse(res->body);
            ASSERT_TRUE(d.IsObject()) << path << " " << body;
            // The repeated key is a valid request for the folder list, so that one pair is left
            // out here and must succeed below.
            if (body.rfind("cblType=1&cblType=2", 0) != 0 || path != "/api/getFolderList") {
                EXPECT_NE(statusOf(d), 1) << path << " " << body;
            }
        }
    EXPECT_EQ(statusOf(call("/api/getFolderList", "cblType=1&cblType=2&pgno=0&pgsz=10", s.token)),
              1);
    expectStillServing();
}

TEST_P(RobustnessTest, SqlMetacharactersAreStoredAsPlainText) {
    // Holds a quote that would close an SQL string, a comment mark, the LIKE wildcards and a
    // backslash.
    const std::string nickname = "x'); DROP TABLE users; -- \"%_\\";
    const Session s = signInAs(nickname);
    ASSERT_GT(s.uid, 0);
    const auto info = call("/api/getUserInfo", "&uid=" + std::to_string(s.uid), s.token);
    ASSERT_EQ(statusOf(info), 1);
    // The name must come back byte for byte, neither cut nor escaped.
    EXPECT_EQ(info["user"]["uname"].GetString(), nickname);
    // Sent with a valid token, so success would mean that the quote had turned the lookup into a
    // condition that is true for every row.
    EXPECT_NE(statusOf(call("/api/getOldToken", "openid=" + encode("' OR '1'='1"), s.token)), 1);
    expectStillServing();
}

TEST_P(RobustnessTest, OversizedBodyGetsAnHttpErrorAndNothingElseBreaks) {
    // With the 7 bytes of the key the body is 65,544 bytes long, 8 over the cap.
    const auto res = post("/api/getWXToken", "openid=" + std::string(kMaxBody + 1, 'a'));
    ASSERT_TRUE(res);
    EXPECT_EQ(res->status, 413);
    // Fields longer than a real open id or nickname are refused even under the cap.
    EXPECT_NE(statusOf(call("/api/getWXToken", "openid=o&uname=" + std::string(5000, 'n') +
                                                   "&headimg=&access_token=x")),
              1);
    expectStillServing();
}

// A form far past the 8 KB some HTTP libraries allow, but within the server's cap, is read.
TEST_P(RobustnessTest, FormBodiesUpToTheCapAreServed) {
    const Session s = signInAs("long forms");
    const std::string start = "cblType=1&pgno=0&pgsz=5&pad=";
    for (const std::size_t size : {std::size_t{9000}, kMaxBody}) {
        // The padding fills the body to exactly the wanted size: start has 28 bytes, so 65,508 are
        // added for the cap of 65,536. A body equal to the cap is still accepted.
        const auto res =
            post("/api/getFolderList", start + std::string(size - start.size(), 'x'), s.token);
        ASSERT_TRUE(res) << size;
        EXPECT_EQ(res->status, 200) << size;
        EXPECT_EQ(statusOf(parse(res->body)), 1) << size;
    }
}

// Text that is not UTF-8 would be stored and sent back raw in answers labelled UTF-8.
TEST_P(RobustnessTest, FormValuesThatAreNotUtf8AreRefused) {
    const Session s = signInAs("utf8 check");
    struct Case {
        const char* uname;  // form-encoded
        bool accepted;
    };
    const Case cases[] = {
        {"%E6%A3%8B%E5%8F%8B", true},  // 棋友
        {"%F0%9F%90%89", true},        // a four-byte character
        {"%FF", false},
        {"a%80b", false},         // a lone continuation byte
        {"%E6%A3", false},        // cut short
        {"%C0%AF", false},        // an overlong slash
        {"%ED%A0%80", false},     // a surrogate
        {"%F4%90%80%80", false},  // past U+10FFFF
    };
    // Follows the token of the latest accepted sign-in, which the checks after the loop use.
    std::string token = s.token;
    for (const Case& c : cases) {
        // Open id and access token are the same in all rows, so the name alone decides the answer.
        const auto answer = call("/api/getWXToken", "openid=" + s.openid + "&uname=" + c.uname +
                                                        "&headimg=&access_token=" + s.accessToken);
        if (c.accepted) {
            ASSERT_EQ(statusOf(answer), 1) << c.uname;
            token = answer["user"]["token"].GetString();
        } else {
            EXPECT_EQ(statusOf(answer), kStatusBadRequest) << c.uname;
            EXPECT_TRUE(answer.HasMember("msg")) << c.uname;
        }
    }
    // Nor in a key, nor on a signed-in endpoint.
    EXPECT_EQ(statusOf(call("/api/getFolderList", "cblType=1&pgno=0&pgsz=5&%FF=1", token)),
              kStatusBadRequest);
    const auto info = call("/api/getUserInfo", "&uid=" + std::to_string(s.uid), token);
    // The second row was the last accepted one, so its character is still the stored name: the six
    // refused rows after it changed nothing.
    EXPECT_EQ(std::string(info["user"]["uname"].GetString()), "\xF0\x9F\x90\x89");
}

TEST_P(RobustnessTest, UnknownPathsAndMethodsGetNotFound) {
    httplib::Client client("127.0.0.1", apiPort_);
    struct Case {
        const char* method;
        const char* path;
    };
    // Covers unknown paths, a known path with the wrong method or an extra segment, and a climb
    // out of the root.
    const Case cases[] = {{"POST", "/api/noSuchThing"},
                          {"POST", "/"},
                          {"GET", "/api/getFolderList"},
                          {"GET", "/../../etc/passwd"},
                          {"POST", "/api/getFolderList/extra"}};
    for (const auto& c : cases) {
        const auto res = std::string(c.method) == "GET" ? client.Get(c.path)
                                                        : client.Post(c.path, "a=1", "text/plain");
        ASSERT_TRUE(res) << c.path;
        // Any 4xx will do, but a 5xx would mean that the request had upset the server.
        EXPECT_GE(res->status, 400) << c.path;
        EXPECT_LT(res->status, 500) << c.path;
        // A body that isn't JSON counts as -999 and passes; what must not appear is the status of
        // success.
        EXPECT_NE(statusOf(parse(res->body)), 1) << c.path;
    }
    expectStillServing();
}

}  // namespace
}  // namespace server::testing
