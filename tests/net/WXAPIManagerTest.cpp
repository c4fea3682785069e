/*
 * Drives net::WXAPIManager through whole sign-ins against two local servers, an HTTPS one in the
 * place of WeChat and a plain HTTP one in the place of the game server. A recording host stands at
 * the other end: it keeps the calls the manager makes and plays the native callbacks back from
 * another thread. Route handlers and manager callbacks append to lists in the fixture under one
 * mutex, and the tests read copies of them. The sign-in tests trigger a step, pump until a
 * condition holds or a time has passed, then check the recorded requests, the store and the
 * reported failures.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/WXAPIManager.h"
#include "platform/http/HttpClient.h"
#include "tests/support/LocalServer.h"

namespace {

using platform::HostArg;
using platform::HostCallStatus;
using tavlon_test::LocalServer;
using tavlon_test::pumpFor;
using tavlon_test::pumpUntil;
using namespace std::chrono_literals;

// Used twice: as the configured secret and as the value the access token route demands. A sign-in
// succeeds only if the manager carries it into the request unchanged.
constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";

// Records host calls and lets the test play the host calling back.
class FakeHost final : public platform::HostBridge {
  public:
    // Owns copies of the names and arguments, because callStatic is handed views and a span that
    // need not outlive the call.
    struct Call {
        std::string className, method, signature;
        std::vector<HostArg> args;
    };

    HostCallStatus callStatic(std::string_view className, std::string_view method,
                              std::string_view signature, std::span<const HostArg> args) override {
        calls.push_back({std::string(className), std::string(method), std::string(signature),
                         std::vector<HostArg>(args.begin(), args.end())});
        // The call is recorded before this result is returned, so a call answered with NotFound
        // still shows up in `calls`.
        return result;
    }
    void registerNative(std::string_view name, NativeCallback callback) override {
        // Registering a name again replaces the earlier callback, so with several managers on one
        // host callBack reaches the one created last.
        natives[std::string(name)] = std::move(callback);
    }
    // The host calls native code on its own thread.
    void callBack(const std::string& name, std::vector<std::string> args) {
        // Joining at once means the callback has finished when callBack returns, which keeps the
        // captured references valid and lets a test check direct effects without pumping. The name
        // must be registered: `at` would throw on the new thread and end the process.
        std::thread([&] { natives.at(name)(args); }).join();
    }

    HostCallStatus result = HostCallStatus::Ok;
    std::vector<Call> calls;
    // Entries stay after the manager that registered them is destroyed, which lets a test call
    // into a manager that is gone.
    std::map<std::string, NativeCallback> natives;
};

// The development sign-in service (HTTPS) and the game server's sign-in endpoint (HTTP).
class WXAPIManagerTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Made once for the suite because the tests only read it. If it can't be made, the
        // optional stays empty and SetUp skips each test.
        if (auto made = tavlon_test::TestCertificate::make())
            certificate_.emplace(std::move(*made));
    }
    static void TearDownTestSuite() { certificate_.reset(); }

    void SetUp() override {
        // The skip returns from SetUp before any server starts. TearDown still runs afterwards, so
        // it must not rely on anything set up below.
        if (!certificate_) GTEST_SKIP() << "the openssl tool is needed to make a test certificate";
        // Built here and not as a plain member because the HTTPS server needs the certificate's
        // files at construction.
        weChat_.emplace(certificate_->cert(), certificate_->key());
        weChat_->routes().Get("/sns/oauth2/access_token", [this](const httplib::Request& req,
                                                                 httplib::Response& res) {
            // Writes the decoded parameters in a fixed order, so the expected text does not depend
            // on the order in which the manager puts them in the query.
            note(req.path + "?appid=" + req.get_param_value("appid") + "&secret=" +
                 req.get_param_value("secret") + "&code=" + req.get_param_value("code") +
                 "&grant_type=" + req.get_param_value("grant_type"));
            const std::string code = req.get_param_value("code");
            // The error is an ordinary JSON answer and not an HTTP failure, so the manager has to
            // cope with a body that lacks access_token and openid.
            if (req.get_param_value("secret") != kSecret || code == "bad") {
                res.set_content(R"({"errcode":40029,"errmsg":"invalid code"})", "application/json");
                return;
            }
            // The token is built from the code, CODE1 giving AT-CODE1, so later requests show
            // which sign-in they belong to.
            res.set_content(R"({"access_token":"AT-)" + code + R"(","openid":"o-1"})",
                            "application/json");
        });
        weChat_->routes().Get(
            "/sns/userinfo", [this](const httplib::Request& req, httplib::Response& res) {
                note(req.path + "?access_token=" + req.get_param_value("access_token") +
                     "&openid=" + req.get_param_value("openid"));
                if (req.get_param_value("access_token").empty()) {
                    res.set_content(R"({"errcode":41001,"errmsg":"access_token missing"})",
                                    "application/json");
                    return;
                }
                // The nickname holds '&', '=' and Chinese characters, and the picture address has
                // its own query. Both would break the form body sent to the game server if they
                // were not escaped.
                res.set_content(
                    R"({"openid":"o-1","nickname":"甲&乙=丙","headimgurl":"http://img/x.png?s=1"})",
                    "application/json");
            });
        ASSERT_TRUE(weChat_->start());

        game_.routes().Post(
            "/api/getWXToken", [this](const httplib::Request& req, httplib::Response& res) {
                // Notes the raw body, unlike the two routes above, so that the percent-encoding
                // itself can be checked.
                note("getWXToken " + req.body);
                if (req.get_param_value("access_token").empty()) {
                    res.set_content(R"({"status":0})", "application/json");
                    return;
                }
                // The openid is echoed from the request, while token and headimg exist only in
                // this answer. Finding "h.png" in the store therefore proves that the server's
                // value was saved and not WeChat's picture address.
                res.set_content(
                    R"({"status":1,"user":{"id":7,"openid":")" + req.get_param_value("openid") +
                        R"(","token":"srv-token","uname":"甲&乙=丙","headimg":"h.png"}})",
                    "application/json");
            });
        ASSERT_TRUE(game_.start());

        platform::HttpClientOptions options;
        // No known authority signed the test certificate, so the client must be told to accept it
        // as its own authority or the HTTPS requests would fail.
        options.caFile = certificate_->cert();
        platform::HttpClient::setDefaultOptions(options);

        config_.serverBaseUrl = game_.base();
        config_.weChatHost = weChat_->base();
        config_.appSecret = kSecret;
    }

    void TearDown() override {
        // The client and its default options are shared by the whole process. Both are reset so
        // that the next test does not inherit this test's certificate.
        platform::HttpClient::destroyInstance();
        platform::HttpClient::setDefaultOptions({});
    }

    std::shared_ptr<net::WXAPIManager> makeManager() {
        // The callbacks capture the fixture, so a manager must not outlive it; the tests hold
        // theirs in a local variable. Changes to config_ or host_ meant for a manager are made
        // before this call.
        return net::WXAPIManager::create({host_, store_, config_, [this] { ++mainMenus_; },
                                          [this](std::string_view line) {
                                              std::lock_guard lock(mutex_);
                                              logs_.emplace_back(line);
                                          },
                                          [this](net::SignInFailure why) {
                                              std::lock_guard lock(mutex_);
                                              failures_.push_back(why);
                                          }});
    }
    std::vector<net::SignInFailure> failures() {
        // Returns a copy taken under the lock, so callers can compare or loop over it while other
        // threads keep appending.
        std::lock_guard lock(mutex_);
        return failures_;
    }

    void note(std::string line) {
        std::lock_guard lock(mutex_);
        seen_.push_back(std::move(line));
    }
    std::vector<std::string> seen() {
        std::lock_guard lock(mutex_);
        return seen_;
    }
    std::vector<std::string> logs() {
        std::lock_guard lock(mutex_);
        return logs_;
    }
    bool logged(const std::string& fragment) {
        for (const auto& line : logs()) {
            if (line.find(fragment) != std::string::npos) return true;
        }
        return false;
    }

    static inline std::optional<tavlon_test::TestCertificate> certificate_;
    std::optional<LocalServer> weChat_;
    LocalServer game_;
    FakeHost host_;
    platform::MemoryStore store_;
    net::NetConfig config_;
    int mainMenus_ = 0;
    // Guards seen_, logs_ and failures_, which are read only through the copying accessors.
    std::mutex mutex_;
    std::vector<std::string> seen_;
    std::vector<std::string> logs_;
    std::vector<net::SignInFailure> failures_;
};

TEST_F(WXAPIManagerTest, CodeLeadsThroughWeChatAndTheGameServerToTheMainMenu) {
    const auto manager = makeManager();
    manager->loginWX();
    // Checked without pumping: loginWX calls the host before it returns. The first web request
    // waits until the host delivers a code through onResp.
    ASSERT_EQ(host_.calls.size(), 1u);
    EXPECT_EQ(host_.calls[0].className, config_.hostActivityClass);
    EXPECT_EQ(host_.calls[0].method, "WXLogin");
    EXPECT_EQ(host_.calls[0].signature, "()V");

    host_.callBack("onResp", {"CODE1"});
    ASSERT_TRUE(pumpUntil([&] { return mainMenus_ == 1; }));

    // The order counts: token, user info, then game server. The last entry is the raw form body,
    // where %26 and %3D are the '&' and '=' of the nickname; left plain, they would split the
    // uname field.
    EXPECT_EQ(seen(), (std::vector<std::string>{
                          "/sns/oauth2/access_token?appid=" + config_.appId + "&secret=" + kSecret +
                              "&code=CODE1&grant_type=authorization_code",
                          "/sns/userinfo?access_token=AT-CODE1&openid=o-1",
                          "getWXToken openid=o-1&uname=%E7%94%B2%26%E4%B9%99%3D%E4%B8%99"
                          "&headimg=http%3A%2F%2Fimg%2Fx.png%3Fs%3D1&access_token=AT-CODE1",
                      }));
    // The server sends the id as the JSON number 7, and it is stored as text.
    EXPECT_EQ(store_.getString("uid"), "7");
    EXPECT_EQ(store_.getString("openid"), "o-1");
    EXPECT_EQ(store_.getString("token"), "srv-token");
    EXPECT_EQ(store_.getString("uname"), "甲&乙=丙");
    EXPECT_EQ(store_.getString("headimg"), "h.png");
    EXPECT_EQ(store_.getString("curLayerPos"), "0");
    EXPECT_EQ(store_.getString("logout"), "0");

    // Nothing secret reached the log.
    for (const auto& line : logs()) {
        for (const char* secret : {kSecret, "CODE1", "AT-CODE1", "srv-token"}) {
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
        }
    }
}

TEST_F(WXAPIManagerTest, SecondSignInAfterLogoutStartsAgainFromTheAccessToken) {
    const auto manager = makeManager();
    host_.callBack("onResp", {"CODE1"});
    ASSERT_TRUE(pumpUntil([&] { return mainMenus_ == 1; }));
    // The stage stays at user info after a finished sign-in, so the next code has to set it back.
    EXPECT_EQ(manager->loginStage(), net::WXAPIManager::kStageUserInfo);

    store_.setString("logout", "1");
    host_.callBack("onResp", {"CODE2"});
    // Holds before any pumping, so the stage is reset within the onResp callback itself.
    EXPECT_EQ(manager->loginStage(), net::WXAPIManager::kStageAccessToken);
    ASSERT_TRUE(pumpUntil([&] { return mainMenus_ == 2; }));
    const auto requests = seen();
    // Two sign-ins of three requests each. Index 3 is the second token request and index 5 the
    // second game server request, whose AT-CODE2 shows that the first token was not used again.
    ASSERT_EQ(requests.size(), 6u);
    EXPECT_NE(requests[3].find("code=CODE2"), std::string::npos);
    EXPECT_NE(requests[5].find("access_token=AT-CODE2"), std::string::npos);
    EXPECT_EQ(store_.getString("logout"), "0");
}

TEST_F(WXAPIManagerTest, ErrorAnswerWithoutAccessTokenStillAsksAndTheServerDecides) {
    const auto manager = makeManager();
    store_.setString("token", "old");
    host_.callBack("onResp", {"bad"});
    ASSERT_TRUE(pumpUntil([&] { return seen().size() == 3; }));
    // The error answer had neither field, so both parameters go out empty and the flow carries on
    // to the game server.
    EXPECT_EQ(seen()[1], "/sns/userinfo?access_token=&openid=");
    EXPECT_EQ(seen()[2], "getWXToken openid=&uname=&headimg=&access_token=");
    // A request is noted before its answer is handled, so having three requests is not enough; the
    // log line shows that the refusal has been processed.
    ASSERT_TRUE(pumpUntil([&] { return logged("refused the sign-in"); }));
    EXPECT_EQ(mainMenus_, 0);
    // A refusal leaves the token of an earlier sign-in in the store.
    EXPECT_EQ(store_.getString("token"), "old");
}

TEST_F(WXAPIManagerTest, RefusedBeforeAnythingIsSent) {
    struct Case {
        const char* name;
        std::string code;
        std::string secret;
        const char* logFragment;
    };
    // The 600-character code alone takes the address past the limit of 511.
    const Case cases[] = {
        {"address too long", std::string(600, 'c'), kSecret, "longer than 511"},
        {"no secret configured", "CODE1", "", "not configured"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_.appSecret = c.secret;
        const auto manager = makeManager();
        host_.callBack("onResp", {c.code});
        // Nothing is expected to happen, so there is no condition to wait for. The fixed time
        // gives a request sent by mistake a chance to arrive.
        pumpFor(100ms);
        EXPECT_TRUE(seen().empty());
        // The log is not cleared between cases, which works because each case looks for a
        // different fragment.
        EXPECT_TRUE(logged(c.logFragment));
    }
}

TEST_F(WXAPIManagerTest, EveryFlowThatStopsShortSaysWhy) {
    using net::SignInFailure;
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::optional<std::string> code;  // none: the flow starts with loginWX
        SignInFailure expected;
    };
    // The two cases with a server down use a local port where no listener is expected. An address
    // that is too long counts as WeChatUnreachable, although that request is never sent.
    const Case cases[] = {
        {"host without WeChat", [this] { host_.result = HostCallStatus::NotFound; }, std::nullopt,
         SignInFailure::HostUnavailable},
        {"no code from the host", [] {}, "", SignInFailure::NotAuthorised},
        {"no secret configured", [this] { config_.appSecret.clear(); }, "CODE1",
         SignInFailure::NotConfigured},
        {"address too long", [] {}, std::string(600, 'c'), SignInFailure::WeChatUnreachable},
        {"WeChat host down", [this] { config_.weChatHost = "https://127.0.0.1:1"; }, "CODE1",
         SignInFailure::WeChatUnreachable},
        {"game server down", [this] { config_.serverBaseUrl = "http://127.0.0.1:1"; }, "CODE1",
         SignInFailure::ServerUnreachable},
        {"server refuses", [] {}, "bad", SignInFailure::Refused},
    };
    // The cases edit config_ in place, so each one starts again from this copy.
    const net::NetConfig original = config_;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        config_ = original;
        host_.result = HostCallStatus::Ok;
        {
            std::lock_guard lock(mutex_);
            // Must happen before the new flow starts, or the wait below would be satisfied by the
            // failure of the previous case.
            failures_.clear();
        }
        c.arrange();
        // Created after arrange() so that the manager gets the edited settings.
        const auto manager = makeManager();
        // Asks whether a code is present, not what it holds: with one the host answers through
        // onResp, without one the flow begins at loginWX.
        if (c.code) {
            host_.callBack("onResp", {*c.code});
        } else {
            manager->loginWX();
        }
        ASSERT_TRUE(pumpUntil([&] { return !failures().empty(); }));
        // Leaves time for a second report after the first. Comparing with a list of one then
        // catches duplicates as well as a wrong reason.
        pumpFor(50ms);
        EXPECT_EQ(failures(), std::vector<SignInFailure>{c.expected}) << "told once, truly";
        EXPECT_EQ(mainMenus_, 0);
    }
}

TEST_F(WXAPIManagerTest, AnswerAfterTheBridgeIsGoneIsIgnored) {
    auto manager = makeManager();
    host_.callBack("onResp", {"CODE1"});
    // Dropped while the token request may still be under way, so its answer finds no manager.
    manager.reset();
    pumpFor(300ms);
    EXPECT_EQ(mainMenus_, 0);
    // The callback of a destroyed bridge does nothing.
    host_.callBack("onResp", {"CODE2"});
    pumpFor(100ms);
    // The CODE1 request may or may not have reached the server before the reset, so zero and one
    // are both right. A second entry would mean that the late answer or CODE2 had carried the flow
    // on.
    EXPECT_LE(seen().size(), 1u);
}

TEST(WXAPIManagerHost, ForwardsHostCallsAndLogsMissingMethods) {
    FakeHost host;
    platform::MemoryStore store;
    std::vector<std::string> logs;
    // Only the log callback is set. The failure callback stays empty although loginWX meets
    // NotFound below, so the manager has to cope without one.
    const auto manager = net::WXAPIManager::create(
        {host, store, {}, {}, [&](std::string_view line) { logs.emplace_back(line); }, {}});

    manager->sendToFriend("棋友", "http://s/p", 2);
    manager->marketComment();
    EXPECT_EQ(manager->eixtMyProg(), 0);
    ASSERT_EQ(host.calls.size(), 3u);
    EXPECT_EQ(host.calls[0].method, "WXShareMsgToFriends");
    // In JNI notation this is two strings and an int, returning void. The arguments must come in
    // the same order and with the same types.
    EXPECT_EQ(host.calls[0].signature, "(Ljava/lang/String;Ljava/lang/String;I)V");
    EXPECT_EQ(host.calls[0].args, (std::vector<HostArg>{"棋友", "http://s/p", 2}));
    EXPECT_EQ(host.calls[1].method, "marketComment");
    EXPECT_EQ(host.calls[2].method, "eixtMyProg");
    EXPECT_TRUE(logs.empty());
    EXPECT_EQ(host.natives.count("onResp"), 1u);
    EXPECT_EQ(host.natives.count("reShow"), 1u);

    // From here the host still records each call but answers NotFound.
    host.result = HostCallStatus::NotFound;
    manager->loginWX();
    manager->marketComment();
    manager->sendToFriend("a", "b", 1);
    EXPECT_EQ(manager->eixtMyProg(), 0);
    // The lines follow the call order and carry the host's method name, so sendToFriend appears as
    // WXShareMsgToFriends.
    EXPECT_EQ(logs, (std::vector<std::string>{"jni:WXLogin is null", "jni:marketComment is null",
                                              "jni:WXShareMsgToFriends is null",
                                              "jni:eixtMyProg is null"}));
}

}  // namespace
