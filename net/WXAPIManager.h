#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "net/LogSink.h"
#include "net/NetConfig.h"
#include "platform/HostBridge.h"
#include "platform/KeyValueStore.h"
#include "platform/http/HttpClient.h"

namespace net {

// Why a WeChat sign-in did not reach the main menu.
enum class SignInFailure {
    HostUnavailable,    // the host could not start WeChat's authorisation
    NotAuthorised,      // the host called back without a code: refused or abandoned
    NotConfigured,      // no app secret is set, so the code cannot be exchanged
    WeChatUnreachable,  // a WeChat request failed or its address was refused
    ServerUnreachable,  // "/api/getWXToken" got no answer
    Refused,            // the game server answered, but issued no sign-in
};

// The native side of the WeChat bridge: host calls for login, share, market comment and exit,
// and the sign-in flow that the host's "onResp" callback starts with an authorisation code:
// access token, then user information (both from the WeChat host), then "/api/getWXToken",
// then the stored sign-in and the main menu.
//
// One instance serves the process (install() then getInstance()); create() makes a separate
// one, which is what tests use. Handlers are bound to the instance's lifetime.
class WXAPIManager : public std::enable_shared_from_this<WXAPIManager> {
  public:
    struct Services {
        platform::HostBridge& host;
        platform::KeyValueStore& store;
        NetConfig config;
        std::function<void()> goMainMenu;  // replaces the running scene, or runs the first one
        LogSink log = stderrLog("wx");
        // Told of every flow that stops before the main menu, so the scene on show can let
        // the user try again. May be called on the host's thread.
        std::function<void(SignInFailure)> signInFailed;
    };

    // Login stages: which WeChat answer comes next.
    static constexpr int kStageAccessToken = 2;
    static constexpr int kStageUserInfo = 3;
    // Longer WeChat addresses are refused, never cut.
    static constexpr std::size_t kMaxAddressLength = 511;

    // Makes an instance and registers its "onResp" (and the no-op "reShow") with the host.
    static std::shared_ptr<WXAPIManager> create(Services services);
    // The process-wide instance: made once by install(); getInstance() is null before that.
    static WXAPIManager& install(Services services);
    static WXAPIManager* getInstance();

    WXAPIManager(const WXAPIManager&) = delete;
    WXAPIManager& operator=(const WXAPIManager&) = delete;

    void setGoMainMenu(std::function<void()> hook) { services_.goMainMenu = std::move(hook); }

    // Asks the host to start WeChat's authorisation; the code comes back through onResp. A
    // host that answers without a code (an empty one) ends the flow as not authorised.
    void loginWX();
    void sendToFriend(std::string_view text, std::string_view link, int scene);
    void marketComment();
    int eixtMyProg();

    // GET `address` (no header, no time-out) with onResponse as handler; a GET has no body,
    // so `body` must be empty. False when the address is refused.
    bool WX_RequestHttp(std::string_view address, std::string_view body);
    void onResponse(platform::HttpClient& client, const platform::HttpResponse& response);
    void onEndResponse(platform::HttpClient& client, const platform::HttpResponse& response);

    // The host's callback with the authorisation code; may come on any thread.
    void onResp(std::string_view code);

    int loginStage() const { return loginStage_; }

  private:
    explicit WXAPIManager(Services services) : services_(std::move(services)) {}
    void registerCallbacks();
    bool callHost(std::string_view method, std::string_view signature,
                  std::span<const platform::HostArg> args);
    bool getWeChat(std::string address, unsigned flow);
    void readAccessToken(const platform::HttpResponse& response);
    void readUserInfo(const platform::HttpResponse& response);
    void log(std::string_view line) const {
        if (services_.log) services_.log(line);
    }
    void fail(SignInFailure why) const {
        if (services_.signInFailed) services_.signInFailed(why);
    }

    Services services_;
    std::atomic<int> loginStage_{kStageAccessToken};
    // Each authorisation code starts a new flow; answers of an older flow are ignored.
    std::atomic<unsigned> flow_{0};
    std::string accessToken_;  // main thread; sent with /api/getWXToken
};

}  // namespace net
