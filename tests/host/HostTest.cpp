/*
 * Tests text conversion between UTF-8 and UTF-16, the reading of JNI signatures, and the desktop
 * host that answers the app's Java-style calls. Calls such as sharing and exit are checked as soon
 * as callStatic returns. Sign-in runs on a thread of the host and reports through the onResp
 * handler, so those tests put the host in an inner scope: its destructor joins the thread, and the
 * results are complete afterwards. Whatever a test's handlers and log function capture is
 * therefore declared before the host.
 */
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/DesktopHost.h"
#include "host/JniSignature.h"
#include "host/Utf16.h"
#include "tests/support/HostileHttpServer.h"

namespace host {
namespace {

using platform::HostArg;
using platform::HostCallStatus;

// The samples cover one-byte, three-byte and four-byte UTF-8 and the empty string. The four-byte
// one must become two UTF-16 units.
TEST(Utf16, RoundTripsEveryPlane) {
    for (const std::string& text : {std::string("h2e2"), std::string("炮二平五 马８进７"),
                                    std::string("棋\xF0\x9F\x98\x80 & ="), std::string()}) {
        EXPECT_EQ(utf16ToUtf8(utf8ToUtf16(text)), text);
    }
    EXPECT_EQ(utf8ToUtf16("\xF0\x9F\x98\x80").size(), 2u) << "outside the basic plane: a pair";
}

// Bad input is replaced, not refused, and the text around it is kept. A broken sequence yields one
// U+FFFD, not one for each byte: E6 A3 lacks its third byte, and C0 AF spells a slash in two
// bytes, yet both give a single mark. In the other direction a lone surrogate becomes EF BF BD,
// the same character in UTF-8.
TEST(Utf16, ReplacesMalformedInput) {
    EXPECT_EQ(utf8ToUtf16("a\xFFz"), u"a\uFFFDz");
    EXPECT_EQ(utf8ToUtf16("\xE6\xA3"), u"\uFFFD") << "truncated sequence";
    EXPECT_EQ(utf8ToUtf16("\xC0\xAF"), u"\uFFFD") << "overlong encoding";
    EXPECT_EQ(utf16ToUtf8(u"\xD800x"), "\xEF\xBF\xBDx") << "lone surrogate";
}

// Only void methods taking strings and ints are supported, so the valid JNI signatures "()I" and
// "(J)V" are refused too. "()V" gives an empty list, which differs from nullopt.
TEST(JniSignature, ReadsSupportedSignatures) {
    using K = JniArgKind;
    const struct {
        const char* signature;
        std::optional<std::vector<K>> kinds;
    } cases[] = {
        {"()V", std::vector<K>{}},
        {"(Ljava/lang/String;Ljava/lang/String;I)V", std::vector<K>{K::String, K::String, K::Int}},
        {"(I)V", std::vector<K>{K::Int}},
        {"()I", std::nullopt},
        {"(J)V", std::nullopt},
        {"(Ljava/lang/Object;)V", std::nullopt},
        {"(Ljava/lang/String)V", std::nullopt},
        {"V", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(parseVoidSignature(c.signature), c.kinds) << c.signature;
}

constexpr const char* kActivity = "org/tavlon/host/HostActivity";

TEST(DesktopHost, MapsHostCallsToDesktopBehaviour) {
    std::vector<std::string> lines, opened, copied, told;
    int exits = 0;
    DesktopHostConfig config;
    config.ratePageUrl = "https://example.invalid/rate";
    // The log and the other text callbacks receive views, so the text is copied into a string
    // before the callback returns.
    config.log = [&](std::string_view l) { lines.emplace_back(l); };
    config.openUrl = [&](std::string_view u) { opened.emplace_back(u); };
    config.copyToClipboard = [&](std::string_view t) { copied.emplace_back(t); };
    config.notify = [&](std::string_view t) { told.emplace_back(t); };
    config.onExit = [&] { ++exits; };
    DesktopHost host(config);

    // The last argument is the scene. With 2, the log line checked below has to mention the
    // timeline.
    const std::vector<HostArg> share{std::string("棋友"), std::string("https://x/?a=1&b=2"), 2};
    EXPECT_EQ(host.callStatic(kActivity, "WXShareMsgToFriends",
                              "(Ljava/lang/String;Ljava/lang/String;I)V", share),
              HostCallStatus::Ok);
    // The text and the link, where they can be pasted, and the user is told so.
    EXPECT_EQ(copied, std::vector<std::string>{"棋友\nhttps://x/?a=1&b=2"});
    EXPECT_EQ(told, std::vector<std::string>{DesktopHost::kSharedToClipboard});
    // A fatal check, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("timeline"), std::string::npos);

    EXPECT_EQ(host.callStatic(kActivity, "marketComment", "()V", {}), HostCallStatus::Ok);
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.invalid/rate"});
    EXPECT_EQ(host.callStatic(kActivity, "eixtMyProg", "()V", {}), HostCallStatus::Ok);
    EXPECT_EQ(exits, 1);

    EXPECT_EQ(host.callStatic(kActivity, "noSuchMethod", "()V", {}), HostCallStatus::NotFound);
    EXPECT_EQ(host.callStatic("org/other/Activity", "WXLogin", "()V", {}),
              HostCallStatus::NotFound);
    // WXLogin exists, but only as "()V", so another signature counts as a method that is not
    // there.
    EXPECT_EQ(host.callStatic(kActivity, "WXLogin", "(I)V", {}), HostCallStatus::NotFound);
    // The number of arguments is right, but an int stands where the signature wants the first
    // string. The method is known, so the answer is Failed.
    const std::vector<HostArg> wrong{1, std::string("x"), 2};
    EXPECT_EQ(host.callStatic(kActivity, "WXShareMsgToFriends",
                              "(Ljava/lang/String;Ljava/lang/String;I)V", wrong),
              HostCallStatus::Failed);
}

// A stand-in for the development sign-in service on a free loopback port.
class SignInService {
  public:
    // Binding comes first so that url() knows the port. The constructor returns only when the
    // server is running, so a sign-in can follow at once.
    SignInService() {
        server_.Get("/dev/authorize", [this](const httplib::Request& req, httplib::Response& res) {
            {
                std::lock_guard lock(mutex_);
                nicknames_.push_back(req.get_param_value("nickname"));
                appIds_.push_back(req.get_param_value("appid"));
            }
            res.set_content(answer_, "application/json");
        });
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // stop() ends the listening loop and lets the join return. The thread must be gone before the
    // members its handler uses.
    ~SignInService() {
        server_.stop();
        thread_.join();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // answer_ is not covered by the mutex, so change it only while no sign-in is running. The test
    // below does so after its first host is destroyed.
    void answer(std::string body) { answer_ = std::move(body); }
    // Returns a copy made under the lock, so the caller can compare it freely.
    std::vector<std::string> nicknames() {
        std::lock_guard lock(mutex_);
        return nicknames_;
    }

  private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<std::string> nicknames_, appIds_;
    std::string answer_ = R"({"code":"code-1"})";
};

// Two sign-ins against one service: the first answer holds a code, the second an error. Each has
// its own host.
TEST(DesktopHost, SignInHandsTheCodeToOnRespOnItsOwnThread) {
    SignInService service;
    DesktopHostConfig config;
    config.signInBaseUrl = service.url();
    config.appId = "wx0123456789abcdef";
    config.nickname = "象棋 & 朋友";
    std::vector<std::string> lines;
    std::mutex m;
    config.log = [&](std::string_view l) {
        // The log function may run on the sign-in thread while the test thread is active.
        std::lock_guard lock(m);
        lines.emplace_back(l);
    };

    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> codes;
    std::thread::id callbackThread;
    {
        DesktopHost host(config);
        host.registerNative("onResp", [&](std::span<const std::string> args) {
            std::lock_guard lock(mutex);
            codes.assign(args.begin(), args.end());
            callbackThread = std::this_thread::get_id();
            cv.notify_all();
        });
        ASSERT_EQ(host.callStatic(kActivity, "WXLogin", "()V", {}), HostCallStatus::Ok);
        std::unique_lock lock(mutex);
        // The predicate also covers a callback that came before the wait began: codes is then
        // already filled and the wait ends at once. The lock is declared after the host and so is
        // released before the host joins its thread, which leaves a late callback free to take the
        // mutex.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return !codes.empty(); }));
    }
    EXPECT_EQ(codes, std::vector<std::string>{"code-1"});
    EXPECT_NE(callbackThread, std::this_thread::get_id());
    EXPECT_EQ(service.nicknames(), std::vector<std::string>{"象棋 & 朋友"})
        << "the nickname arrives whole, however it is spelt";

    // Well-formed JSON but with no code in it.
    service.answer(R"({"errcode":40029})");
    // One inner list for each callback, so {{""}} below means exactly one call with one empty
    // argument. No lock is needed, because it is read after the host has joined its thread.
    std::vector<std::vector<std::string>> answers;
    {
        DesktopHost host(config);
        host.registerNative("onResp", [&](std::span<const std::string> args) {
            answers.emplace_back(args.begin(), args.end());
        });
        EXPECT_EQ(host.callStatic(kActivity, "WXLogin", "()V", {}), HostCallStatus::Ok);
        // Destroying the host joins its sign-in thread.
    }
    EXPECT_EQ(answers, (std::vector<std::vector<std::string>>{{""}}))
        << "a refused sign-in still calls back, without a code";
    std::lock_guard lock(m);
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines.back().find("without a code"), std::string::npos);
}

// Whatever the service answers, the host neither crashes nor waits past its deadline, and
// the app hears back once, without a code.
TEST(DesktopHost, AHostileSignInServiceNeitherCrashesNorHoldsTheHost) {
    using tavlon_test::HostileAnswer;
    struct Case {
        const char* name;
        HostileAnswer answer;
    };
    // The first case would exhaust the stack of a parser that recurses for each bracket. The third
    // sends 115 bytes at 200 ms each, about 23 seconds in all. Each byte comes soon after the
    // last, so a timeout on single reads would not end it; the deadline has to cover the whole
    // request.
    const Case cases[] = {
        {"nested three million deep", {std::string(3'000'000, '['), {}, false}},
        {"a body without end", {std::string(64 * 1024, ' '), {}, true}},
        {"one byte every 200 ms",
         {std::string(100, ' ') + R"({"code":"late"})", std::chrono::milliseconds(200), false}},
    };
    for (const Case& c : cases) {
        tavlon_test::HostileHttpServer service(c.answer);
        ASSERT_TRUE(service.start());
        std::vector<std::string> lines;
        std::mutex m;
        DesktopHostConfig config;
        config.signInBaseUrl = service.base();
        // The deadline is 2 seconds and the test allows 6, which leaves 4 for starting up and
        // joining on a slow machine.
        config.signInDeadlineSeconds = 2;
        config.log = [&](std::string_view l) {
            std::lock_guard lock(m);
            lines.emplace_back(l);
        };
        std::vector<std::string> codes;
        const auto started = std::chrono::steady_clock::now();
        {
            DesktopHost host(config);
            host.registerNative("onResp", [&](std::span<const std::string> args) {
                std::lock_guard lock(m);
                // Codes are appended, so a second callback would show as a second entry. The "?"
                // keeps a call without arguments apart from one with an empty code.
                codes.push_back(args.empty() ? "?" : args[0]);
            });
            EXPECT_EQ(host.callStatic(kActivity, "WXLogin", "()V", {}), HostCallStatus::Ok);
        }  // joins the sign-in thread
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(6)) << c.name;
        std::lock_guard lock(m);
        EXPECT_EQ(codes, std::vector<std::string>{""}) << c.name;
        EXPECT_EQ(lines.size(), 1u) << c.name;
    }
}

// A service that cannot be reached ends like one that refuses: one onResp with an empty string.
// Only the log tells them apart, with "did not answer" here and "without a code" there.
TEST(DesktopHost, SignInWithoutServiceCallsBackWithoutACode) {
    std::vector<std::string> lines;
    std::vector<std::vector<std::string>> answers;
    DesktopHostConfig config;
    config.signInBaseUrl = "http://127.0.0.1:1";  // nothing listens on port 1
    config.log = [&](std::string_view l) { lines.emplace_back(l); };
    {
        DesktopHost host(config);
        host.registerNative("onResp", [&](std::span<const std::string> args) {
            answers.emplace_back(args.begin(), args.end());
        });
        EXPECT_EQ(host.callStatic(kActivity, "WXLogin", "()V", {}), HostCallStatus::Ok);
    }
    EXPECT_EQ(answers, (std::vector<std::vector<std::string>>{{""}}));
    // Fatal, because lines[0] is read next.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("did not answer"), std::string::npos);
}

}  // namespace
}  // namespace host
