/*
 * Drives the desktop bridge with Java-style calls and judges them by what reaches a loopback HTTP
 * server, a registered callback or the vectors filled by the configured lambdas. The fixture
 * starts the server, and config() points a bridge at it with lambdas that write into the fixture,
 * so a bridge must not outlive its test body. Sign-in runs in the background, so tests call
 * waitIdle before they look at its outcome. Signature parsing and URL encoding are checked without
 * the fixture.
 */
#include "host/DesktopHostBridge.h"

#include <gtest/gtest.h>
#include <httplib.h>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "host/JniSignature.h"

namespace host {
namespace {

using platform::HostArg;
using platform::HostCallStatus;

TEST(JavaSignature, ReadsTheShapesHostCallsUse) {
    struct Case {
        const char* text;
        std::optional<std::vector<JavaType>> params;
        JavaType result;
    };
    // A nullopt in the second column means the text must be refused, and the result column is then
    // not looked at. V is accepted as a result but not as a parameter, and a class name must end
    // with its semicolon.
    const Case cases[] = {
        {"()V", std::vector<JavaType>{}, JavaType::Void},
        {"(Ljava/lang/String;Ljava/lang/String;I)V",
         std::vector<JavaType>{JavaType::String, JavaType::String, JavaType::Int}, JavaType::Void},
        {"(ZJ)Ljava/lang/String;", std::vector<JavaType>{JavaType::Boolean, JavaType::Long},
         JavaType::String},
        {"(V)V", std::nullopt, JavaType::Void},
        {"([I)V", std::nullopt, JavaType::Void},
        {"(Ljava/lang/Object;)V", std::nullopt, JavaType::Void},
        {"(Ljava/lang/String)V", std::nullopt, JavaType::Void},
        {"()", std::nullopt, JavaType::Void},
        {"()VV", std::nullopt, JavaType::Void},
        {"V", std::nullopt, JavaType::Void},
        {"", std::nullopt, JavaType::Void},
    };
    for (const Case& c : cases) {
        const auto parsed = parseJavaSignature(c.text);
        ASSERT_EQ(parsed.has_value(), c.params.has_value()) << c.text;
        // The assertion above has shown that both sides agree, so a refused signature has nothing
        // more to compare.
        if (!parsed) continue;
        EXPECT_EQ(parsed->params, *c.params) << c.text;
        EXPECT_EQ(parsed->result, c.result) << c.text;
    }
    const auto share = *parseJavaSignature("(Ljava/lang/String;Ljava/lang/String;I)V");
    const std::vector<HostArg> good{std::string("t"), std::string("l"), 1};
    // Has the right three kinds of argument but the int in second place, so a check that only
    // counted them would let it through.
    const std::vector<HostArg> swapped{std::string("t"), 1, std::string("l")};
    const std::vector<HostArg> short_{std::string("t")};
    EXPECT_TRUE(argumentsFit(share, good));
    EXPECT_FALSE(argumentsFit(share, swapped));
    EXPECT_FALSE(argumentsFit(share, short_));
}

// A stand-in for the development sign-in service's code endpoint, on a free loopback port.
class DesktopHostTest : public ::testing::Test {
  protected:
    // The port is bound before the thread starts, so config() can put it in the URL, and the test
    // body waits until the server is running. If binding fails, the assertion returns before a
    // thread exists.
    void SetUp() override {
        server.Get("/dev/authorize", [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            nicknames.push_back(req.get_param_value("nickname"));
            appIds.push_back(req.get_param_value("appid"));
            // The code carries the number of requests so far, so the first sign-in of a test gets
            // c0de-1.
            res.set_content(R"({"code":"c0de-)" + std::to_string(nicknames.size()) + R"("})",
                            "application/json");
        });
        port = server.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port, 0);
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running()) std::this_thread::yield();
    }
    // TearDown also runs after a failed SetUp, hence the joinable check. The server thread must
    // end before the members its handler writes to are destroyed.
    void TearDown() override {
        server.stop();
        if (thread.joinable()) thread.join();
    }

    DesktopHostConfig config() {
        DesktopHostConfig c;
        c.signInBaseUrl = "http://127.0.0.1:" + std::to_string(port);
        c.appId = "wx0123456789abcdef";
        // The space, & and = have a meaning in a query string. Sent unescaped, the value would be
        // cut at the &.
        c.nickname = "楚河 & 汉界=1";
        c.openUrl = [this](const std::string& url) { opened.push_back(url); };
        c.share = [this](const std::string& text, const std::string& link, int scene) {
            shared.push_back(text + "|" + link + "|" + std::to_string(scene));
        };
        c.exit = [this] { ++exits; };
        return c;
    }

    httplib::Server server;
    std::thread thread;
    int port = 0;
    // Guards nicknames and appIds, which the handler fills on a server thread.
    std::mutex mutex;
    std::vector<std::string> nicknames, appIds, opened, shared;
    int exits = 0;
};

constexpr const char* kHost = "org/tavlon/HostActivity";

TEST_F(DesktopHostTest, LoginFetchesACodeAndCallsOnRespFromAnotherThread) {
    DesktopHostBridge bridge(config());
    std::vector<std::string> codes;
    std::thread::id caller;
    bridge.registerNative("onResp", [&](std::span<const std::string> args) {
        codes.assign(args.begin(), args.end());
        caller = std::this_thread::get_id();
    });
    // Ok means only that the sign-in was started. The code comes later, and waitIdle makes codes
    // and caller ready to read.
    EXPECT_EQ(bridge.callStatic(kHost, "WXLogin", "()V", {}), HostCallStatus::Ok);
    bridge.waitIdle();
    EXPECT_EQ(codes, (std::vector<std::string>{"c0de-1"}));
    EXPECT_NE(caller, std::this_thread::get_id());
    std::lock_guard lock(mutex);
    EXPECT_EQ(nicknames, (std::vector<std::string>{"楚河 & 汉界=1"}));  // arrived whole
    EXPECT_EQ(appIds, (std::vector<std::string>{"wx0123456789abcdef"}));
}

TEST_F(DesktopHostTest, ShareRateAndExitMapToDesktopActions) {
    DesktopHostBridge bridge(config());
    const std::vector<HostArg> share{std::string("象棋学堂"), std::string("https://x.example"), 2};
    EXPECT_EQ(bridge.callStatic(kHost, "WXShareMsgToFriends",
                                "(Ljava/lang/String;Ljava/lang/String;I)V", share),
              HostCallStatus::Ok);
    // The class name may be written with dots as well as slashes. config() sets no rate page, so
    // the address expected below is one the host supplies itself.
    EXPECT_EQ(bridge.callStatic("org.tavlon.HostActivity", "marketComment", "()V", {}),
              HostCallStatus::Ok);
    EXPECT_EQ(bridge.callStatic(kHost, "eixtMyProg", "()V", {}), HostCallStatus::Ok);
    EXPECT_EQ(shared, (std::vector<std::string>{"象棋学堂|https://x.example|2"}));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://tavlon.example/rate"}));
    EXPECT_EQ(exits, 1);
}

// A call is looked up by class, name and signature before its arguments matter: "(I)V" is NotFound
// although three ints do not fit it either. Only a known signature with unfitting arguments gives
// Failed, and then nothing is shared.
TEST_F(DesktopHostTest, UnknownCallsAreNotFoundAndBadArgumentsFail) {
    DesktopHostBridge bridge(config());
    const std::vector<HostArg> wrong{1, 2, 3};
    EXPECT_EQ(bridge.callStatic(kHost, "WXLogout", "()V", {}), HostCallStatus::NotFound);
    EXPECT_EQ(bridge.callStatic("org/other/Activity", "WXLogin", "()V", {}),
              HostCallStatus::NotFound);
    EXPECT_EQ(bridge.callStatic(kHost, "WXLogin", "(I)V", wrong), HostCallStatus::NotFound);
    EXPECT_EQ(bridge.callStatic(kHost, "WXShareMsgToFriends",
                                "(Ljava/lang/String;Ljava/lang/String;I)V", wrong),
              HostCallStatus::Failed);
    EXPECT_TRUE(shared.empty());
}

TEST_F(DesktopHostTest, NoServiceMeansNoCallback) {
    DesktopHostConfig c = config();
    c.signInBaseUrl = "http://127.0.0.1:1";  // nothing listens there
    DesktopHostBridge bridge(c);
    int calls = 0;
    bridge.registerNative("onResp", [&](std::span<const std::string>) { ++calls; });
    EXPECT_EQ(bridge.callStatic(kHost, "WXLogin", "()V", {}), HostCallStatus::Ok);
    // Without this wait a count of zero would prove nothing, since the attempt could still be
    // running.
    bridge.waitIdle();
    EXPECT_EQ(calls, 0);
}

TEST(UrlEncode, KeepsUnreservedAndEscapesTheRest) {
    EXPECT_EQ(urlEncode("aZ09-_.~"), "aZ09-_.~");
    EXPECT_EQ(urlEncode("a b&c=d/%"), "a%20b%26c%3Dd%2F%25");
    // Escaping works on UTF-8 bytes, so this one character becomes three escapes.
    EXPECT_EQ(urlEncode("汉"), "%E6%B1%89");
}

}  // namespace
}  // namespace host
