// Sign-in through real HTTP: the development provider, /api/getWXToken and /api/getOldToken.
#include "ServerFixture.h"
#include "server/RemoteVerifier.h"

namespace server::testing {
namespace {

// Drives sign-in through a running server: wechat talks to the development provider, call and post
// to the game's API, and signInAs goes through the whole flow and returns a Session with the
// user's id, open id and tokens. The tests check who is given a token, when an older one stops
// working and how long codes and tokens last. Time is the fixture's now_, which a test moves
// forward by hand instead of waiting, so sign-ins made after such a step start from the later
// time. A second suite at the end runs with the request log on and searches it for secrets.
class SignInTest : public EndpointFixture {};
TAVLON_ON_EVERY_BACKEND(SignInTest);

TEST_P(SignInTest, WeChatFlowIssuesALongRandomTokenAndFindsTheSameUserAgain) {
    // The name holds an & and an =, which would split it if it went unencoded into a query or
    // form; the uname read back below shows that it arrived whole.
    const Session first = signInAs("棋友 & 朋友=1");
    ASSERT_GT(first.uid, 0);
    EXPECT_GE(first.token.size(), 32u);  // at least 128 bits of hex
    const auto info = call("/api/getUserInfo", "&uid=" + std::to_string(first.uid), first.token);
    ASSERT_EQ(statusOf(info), 1);
    EXPECT_STREQ(info["user"]["uname"].GetString(), "棋友 & 朋友=1");

    const Session again = signInAs("棋友 & 朋友=1");
    EXPECT_EQ(again.uid, first.uid);
    EXPECT_NE(again.token, first.token);
    // The fresh sign-in replaced the older token.
    EXPECT_EQ(statusOf(call("/api/getUserInfo", "&uid=" + std::to_string(first.uid), first.token)),
              kStatusSignInRefused);
    EXPECT_NE(signInAs("another player").uid, first.uid);
}

TEST_P(SignInTest, WeChatTokenNeedsAnAccessTokenConfirmedForThatOpenId) {
    const Session alice = signInAs("alice");
    const Session bob = signInAs("bob");
    ASSERT_GT(alice.uid, 0);
    ASSERT_GT(bob.uid, 0);
    // The fourth body carries a real access token, but bob's. A token that is valid for some user
    // is not enough: it has to belong to the open id sent beside it.
    const std::string forged[] = {
        "openid=" + alice.openid + "&uname=x&headimg=",                   // no access token
        "openid=" + alice.openid + "&uname=x&headimg=&access_token=",     // empty
        "openid=" + alice.openid + "&uname=x&headimg=&access_token=abc",  // made up
        "openid=" + alice.openid + "&uname=x&headimg=&access_token=" + bob.accessToken,
        "uname=x&headimg=&access_token=" + alice.accessToken,  // no open id
    };
    // Status 1 is success; which refusal each body gets is left open.
    for (const auto& body : forged) EXPECT_NE(statusOf(call("/api/getWXToken", body)), 1) << body;
}

TEST_P(SignInTest, OldTokenIsReissuedOnlyForTheOwnersCurrentOrRecentToken) {
    const Session alice = signInAs("alice");
    const Session bob = signInAs("bob");
    struct Case {
        const char* what;
        std::string openid;
        std::string token;
        // Tells a header that is not sent from one sent with an empty value, since token is empty
        // in both cases.
        bool header;
    };
    const Case refused[] = {
        {"no header", alice.openid, "", false},
        {"empty header", alice.openid, "", true},
        {"wrong token", alice.openid, std::string(64, 'a'), true},
        {"another user's token", alice.openid, bob.token, true},
        {"unknown open id", "o-nobody", alice.token, true},
    };
    for (const auto& c : refused) {
        const auto res = post("/api/getOldToken", "openid=" + c.openid, c.token, c.header);
        // A request that got no answer has no body, so this must come before res is read.
        ASSERT_TRUE(res) << c.what;
        EXPECT_NE(statusOf(parse(res->body)), 1) << c.what;
    }
    // Coming after the refused attempts, this also shows that they left alice's token in force.
    const auto renewed = call("/api/getOldToken", "openid=" + alice.openid, alice.token);
    ASSERT_EQ(statusOf(renewed), 1);
    EXPECT_EQ(renewed["user"]["id"].GetInt64(), alice.uid);
    const std::string fresh = renewed["user"]["token"].GetString();
    EXPECT_NE(fresh, alice.token);
    // The traded-in token is gone: it cannot be renewed twice or read data.
    EXPECT_NE(statusOf(call("/api/getOldToken", "openid=" + alice.openid, alice.token)), 1);
    EXPECT_EQ(statusOf(call("/api/getUserInfo", "&uid=" + std::to_string(alice.uid), fresh)), 1);
}

TEST_P(SignInTest, ExpiredTokenReadsNothingButMayBeRenewedWithinTheGrace) {
    const Session s = signInAs("carol");
    const std::string uid = "&uid=" + std::to_string(s.uid);
    // Ten seconds past the lifetime is too old to read data but still within the renewal grace, so
    // the test needs a policy_ whose grace is longer than that.
    now_ += policy_.lifetimeSeconds + 10;
    EXPECT_EQ(statusOf(call("/api/getUserInfo", uid, s.token)), kStatusSignInRefused);
    const auto renewed = call("/api/getOldToken", "openid=" + s.openid, s.token);
    ASSERT_EQ(statusOf(renewed), 1);
    EXPECT_EQ(statusOf(call("/api/getUserInfo", uid, renewed["user"]["token"].GetString())), 1);

    const Session late = signInAs("dave");
    // dave signed in after the first step of the clock, so his token's age counts from there, and
    // the sum puts him ten seconds past the end of the grace.
    now_ += policy_.lifetimeSeconds + policy_.renewalGraceSeconds + 10;
    EXPECT_NE(statusOf(call("/api/getOldToken", "openid=" + late.openid, late.token)), 1);
}

TEST_P(SignInTest, ProviderChecksAppIdSecretGrantAndSingleUseCodes) {
    // Issues a new code at each call, so in the exchanges below only the argument under test is
    // wrong and no refusal comes from a code already spent.
    const auto code = [this] {
        const auto d = wechat(std::string("/dev/authorize?appid=") + kAppId + "&nickname=eve");
        return std::string(d["code"].GetString());
    };
    const auto exchange = [this](const std::string& appid, const std::string& secret,
                                 const std::string& c, const std::string& grant) {
        return wechat("/sns/oauth2/access_token?appid=" + appid + "&secret=" + secret +
                      "&code=" + c + "&grant_type=" + grant);
    };
    // A successful answer has no errcode member; 0 stands for that, which lets the expired code
    // below be tested as simply not 0.
    const auto errcode = [](const rapidjson::Document& d) {
        return d.HasMember("errcode") ? d["errcode"].GetInt() : 0;
    };
    EXPECT_EQ(errcode(wechat("/dev/authorize?appid=wxnotours00000000&nickname=eve")), 40013);
    EXPECT_EQ(errcode(wechat(std::string("/dev/authorize?appid=") + kAppId + "&nickname=")), 41001);
    EXPECT_EQ(errcode(exchange("wxnotours00000000", kSecret, code(), "authorization_code")), 40013);
    EXPECT_EQ(errcode(exchange(kAppId, std::string(32, '0'), code(), "authorization_code")), 40125);
    EXPECT_EQ(errcode(exchange(kAppId, kSecret, code(), "client_credential")), 40002);
    EXPECT_EQ(errcode(exchange(kAppId, kSecret, "nosuchcode", "authorization_code")), 40029);

    const std::string once = code();
    const auto first = exchange(kAppId, kSecret, once, "authorization_code");
    ASSERT_TRUE(first.HasMember("access_token"));
    EXPECT_EQ(errcode(exchange(kAppId, kSecret, once, "authorization_code")), 40029);

    const std::string stale = code();
    // The code is now 301 seconds old and must be refused; the number it is refused with is not
    // fixed here.
    now_ += 301;
    EXPECT_NE(errcode(exchange(kAppId, kSecret, stale, "authorization_code")), 0);
}

TEST_P(SignInTest, UserInfoAnswersOnlyForTheTokensOwnOpenIdWhileItIsValid) {
    const auto c = wechat(std::string("/dev/authorize?appid=") + kAppId +
                          "&nickname=frank&headimgurl=http%3A%2F%2Fx%2Fa.png");
    const auto a =
        wechat(std::string("/sns/oauth2/access_token?appid=") + kAppId + "&secret=" + kSecret +
               "&code=" + c["code"].GetString() + "&grant_type=authorization_code");
    const std::string token = a["access_token"].GetString();
    const std::string openid = a["openid"].GetString();
    const auto info = wechat("/sns/userinfo?access_token=" + token + "&openid=" + openid);
    ASSERT_TRUE(info.HasMember("nickname"));
    EXPECT_STREQ(info["nickname"].GetString(), "frank");
    EXPECT_STREQ(info["headimgurl"].GetString(), "http://x/a.png");
    EXPECT_EQ(info["openid"].GetString(), openid);
    // Asked while the token is still valid, so 40003 can only be due to the open id. Once the
    // clock has moved, even the right open id gets 42001.
    EXPECT_EQ(wechat("/sns/userinfo?access_token=" + token + "&openid=o-other")["errcode"].GetInt(),
              40003);
    // At 7201 seconds of age an access token has to count as expired.
    now_ += 7201;
    EXPECT_EQ(
        wechat("/sns/userinfo?access_token=" + token + "&openid=" + openid)["errcode"].GetInt(),
        42001);
}

TEST_P(SignInTest, UsersWithoutAPictureGetTheirOwnGeneratedFace) {
    // Goes through authorize, code exchange and userinfo without sending a headimgurl, so the
    // address it returns is one the provider made up itself.
    const auto pictureOf = [this](const std::string& nickname) {
        const auto c =
            wechat(std::string("/dev/authorize?appid=") + kAppId + "&nickname=" + nickname);
        const auto a =
            wechat(std::string("/sns/oauth2/access_token?appid=") + kAppId + "&secret=" + kSecret +
                   "&code=" + c["code"].GetString() + "&grant_type=authorization_code");
        const auto info =
            wechat(std::string("/sns/userinfo?access_token=") + a["access_token"].GetString() +
                   "&openid=" + a["openid"].GetString());
        return std::string(info["headimgurl"].GetString());
    };
    const std::string url = pictureOf("henry");
    const std::string prefix = "https://localhost:" + std::to_string(httpsPort_) + "/dev/headimg/";
    ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;
    httplib::SSLClient client("localhost", httpsPort_);
    // With the fixture's certificate as the trusted authority, verification can stay on for this
    // connection.
    client.set_ca_cert_path(cert_.c_str());
    client.enable_server_certificate_verification(true);
    const auto png = client.Get(url.substr(url.find("/dev/")).c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->status, 200);
    EXPECT_EQ(png->get_header_value("Content-Type"), "image/png");
    // The checks below read bytes 0 to 23: the PNG signature, then the width and height from the
    // header chunk.
    ASSERT_GT(png->body.size(), 24u);
    EXPECT_EQ(png->body.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
    // Each side is a big-endian number of four bytes, and 0x84 is 8 * 16 + 4 = 132. The explicit
    // length of 8 keeps the zero bytes, at which a plain C string would end.
    EXPECT_EQ(png->body.substr(16, 8), std::string("\0\0\0\x84\0\0\0\x84", 8));  // 132 x 132
    // The offset comes from henry's address but fits iris's too, because both start with the same
    // scheme, host and port.
    const auto other = client.Get(pictureOf("iris").substr(url.find("/dev/")).c_str());
    ASSERT_TRUE(other);
    EXPECT_NE(other->body, png->body);
    EXPECT_EQ(client.Get("/dev/headimg/../../etc/passwd")->status, 404);
}

// The Host header is the client's to write: a picture address built from it would point a
// user's face, and every app that shows it, wherever the sender liked.
TEST_P(SignInTest, GeneratedFacesUseTheServicesOwnAddressNotTheHostHeader) {
    httplib::SSLClient client("localhost", httpsPort_);
    client.set_ca_cert_path(cert_.c_str());
    client.enable_server_certificate_verification(true);
    // The foreign Host goes with the authorize request alone, and the later steps use wechat as
    // usual. An address built from it here and stored with the user would therefore come out in
    // the userinfo answer.
    const auto code =
        client.Get((std::string("/dev/authorize?appid=") + kAppId + "&nickname=mallory").c_str(),
                   {{"Host", "evil.example"}});
    ASSERT_TRUE(code);
    const auto c = parse(code->body);
    ASSERT_TRUE(c.HasMember("code")) << code->body;
    const auto a =
        wechat(std::string("/sns/oauth2/access_token?appid=") + kAppId + "&secret=" + kSecret +
               "&code=" + c["code"].GetString() + "&grant_type=authorization_code");
    const auto info = wechat(std::string("/sns/userinfo?access_token=") +
                             a["access_token"].GetString() + "&openid=" + a["openid"].GetString());
    const std::string url = info["headimgurl"].GetString();
    EXPECT_EQ(url.rfind("https://localhost:" + std::to_string(httpsPort_) + "/dev/headimg/", 0), 0u)
        << url;
    EXPECT_EQ(url.find("evil"), std::string::npos) << url;
}

TEST_P(SignInTest, RemoteVerifierAsksTheProviderOverHttps) {
    const Session s = signInAs("remote user");
    const Session other = signInAs("someone");
    ASSERT_FALSE(s.accessToken.empty());
    // The verifier gets the address of the server under test, so its questions travel over a real
    // HTTPS connection.
    const RemoteVerifier verifier("https://localhost:" + std::to_string(httpsPort_), cert_);
    EXPECT_TRUE(verifier.confirms(s.accessToken, s.openid));
    EXPECT_FALSE(verifier.confirms(s.accessToken, other.openid));
    // Pasted unencoded into a query, this token would bring an openid parameter of its own; it
    // must be treated as one unknown token.
    EXPECT_FALSE(verifier.confirms("x&openid=" + s.openid, s.openid));
    EXPECT_FALSE(verifier.confirms("", s.openid));
    // Without trusting the service's certificate nothing is confirmed.
    EXPECT_FALSE(RemoteVerifier("https://localhost:" + std::to_string(httpsPort_), "")
                     .confirms(s.accessToken, s.openid));
    // Token and open id do belong together here, so the refusal comes from the connection: a
    // provider that cannot be reached confirms nothing.
    EXPECT_FALSE(RemoteVerifier("https://127.0.0.1:1", cert_).confirms(s.accessToken, s.openid));
}

// Sign-ins write; many at once must queue on the database, not fail with a lock error.
TEST_P(SignInTest, ConcurrentSignInsAndMarksAllSucceed) {
    constexpr int kThreads = 12;
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    // t is copied into each thread because the loop goes on changing it, while failures is shared
    // by reference and must outlive the threads, which the joins below ensure.
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t, &failures] {
            for (int round = 0; round < 3; ++round) {
                // Each thread has a name of its own, so a new sign-in replaces only that thread's
                // older token and never one that another thread is using.
                const Session s = signInAs("parallel " + std::to_string(t));
                const auto mark =
                    call("/api/operMyLabel", "cblIndex=1&cbrIndex=1&uid=" + std::to_string(s.uid),
                         s.token);
                // A uid of 0 means the sign-in itself failed. The same mark is sent in all three
                // rounds, and status 1 and status 2 both pass.
                if (s.uid == 0 || (statusOf(mark) != 1 && statusOf(mark) != 2)) ++failures;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures, 0);
}

// logRequests is a virtual method of the fixture, so turning the log on takes a class of its own,
// and SignInTest keeps the fixture's setting.
class LoggedSignInTest : public EndpointFixture {
    bool logRequests() const override { return true; }
};
TAVLON_ON_EVERY_BACKEND(LoggedSignInTest);

TEST_P(LoggedSignInTest, RequestLogNamesPathsButNoTokenOrSecret) {
    ::testing::internal::CaptureStderr();
    const Session s = signInAs("grace");
    // Sends the session token in its header, so that the log has had the chance to record it.
    call("/api/getOldToken", "openid=" + s.openid, s.token);
    const std::string log = ::testing::internal::GetCapturedStderr();
    // Checked only after the capture has ended: an ASSERT that returned earlier would leave stderr
    // captured for the tests that follow.
    ASSERT_GT(s.uid, 0);
    // Shows that the log was really written; with an empty one the three searches below would pass
    // without proving anything.
    EXPECT_NE(log.find("/api/getWXToken"), std::string::npos);
    EXPECT_EQ(log.find(s.token), std::string::npos);
    EXPECT_EQ(log.find(s.accessToken), std::string::npos);
    EXPECT_EQ(log.find(kSecret), std::string::npos);
}

}  // namespace
}  // namespace server::testing
