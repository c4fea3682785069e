/*
 * Carries a WeChat sign-in from the host's callback to the main menu as a chain of asynchronous
 * requests. onResp() asks for the access token; WeChat's answers arrive in onResponse(), where
 * loginStage_ selects the reader, and the game server's answer ends the chain in onEndResponse().
 * flow_ holds the chain together: the number captured with a request must still be current when
 * its answer comes, or the answer is dropped. Errors that stop the chain are reported through
 * fail(). The remaining calls pass sharing, market comment and exit on to the host.
 */
#include "net/WXAPIManager.h"

#include <array>
#include <mutex>
#include <utility>

#include "net/Answer.h"
#include "net/FormBody.h"
#include "net/ServerApi.h"
#include "net/SignIn.h"

namespace net {
namespace {

constexpr std::string_view kVoidSignature = "()V";
// Two strings and an int, returning void; sendToFriend() must fill its array in this order.
constexpr std::string_view kShareSignature = "(Ljava/lang/String;Ljava/lang/String;I)V";

struct InstanceSlot {
    std::mutex mutex;
    std::shared_ptr<WXAPIManager> instance;
};

InstanceSlot& slot() {
    static InstanceSlot shared;
    return shared;
}

}  // namespace

std::shared_ptr<WXAPIManager> WXAPIManager::create(Services services) {
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<WXAPIManager> manager(new WXAPIManager(std::move(services)));
    // This has to wait until a shared_ptr owns the object: inside the constructor weak_from_this()
    // would be empty, and the host's callback would never find the manager.
    manager->registerCallbacks();
    return manager;
}

// A second call returns the existing instance and drops its own `services`. create() runs with the
// mutex held, so nothing it calls may come back to install() or getInstance().
WXAPIManager& WXAPIManager::install(Services services) {
    std::lock_guard lock(slot().mutex);
    if (!slot().instance) slot().instance = create(std::move(services));
    return *slot().instance;
}

// The slot is never emptied once filled, so the raw pointer stays valid until static objects are
// destroyed at exit.
WXAPIManager* WXAPIManager::getInstance() {
    std::lock_guard lock(slot().mutex);
    return slot().instance.get();
}

void WXAPIManager::registerCallbacks() {
    const std::weak_ptr<WXAPIManager> self = weak_from_this();
    // The host may keep this callback longer than the manager lives, hence the weak reference. A
    // call without arguments is passed on as an empty code, which ends the sign-in as not
    // authorised.
    services_.host.registerNative("onResp", [self](std::span<const std::string> args) {
        if (const auto manager = self.lock()) manager->onResp(args.empty() ? "" : args[0]);
    });
    // The host calls it when it comes back to the front; nothing native is needed then.
    services_.host.registerNative("reShow", [](std::span<const std::string>) {});
}

bool WXAPIManager::callHost(std::string_view method, std::string_view signature,
                            std::span<const platform::HostArg> args) {
    const auto status =
        services_.host.callStatic(services_.config.hostActivityClass, method, signature, args);
    if (status == platform::HostCallStatus::NotFound) {
        log("jni:" + std::string(method) + " is null");
    } else if (status == platform::HostCallStatus::Failed) {
        log("jni:" + std::string(method) + " failed");
    }
    return status == platform::HostCallStatus::Ok;
}

void WXAPIManager::loginWX() {
    // Success here only means that the host took the call; the flow itself begins in onResp().
    if (!callHost("WXLogin", kVoidSignature, {})) fail(SignInFailure::HostUnavailable);
}

void WXAPIManager::sendToFriend(std::string_view text, std::string_view link, int scene) {
    const std::array<platform::HostArg, 3> args = {std::string(text), std::string(link), scene};
    callHost("WXShareMsgToFriends", kShareSignature, args);
}

void WXAPIManager::marketComment() {
    callHost("marketComment", kVoidSignature, {});
}

int WXAPIManager::eixtMyProg() {
    callHost("eixtMyProg", kVoidSignature, {});
    return 0;
}

void WXAPIManager::onResp(std::string_view code) {
    loginStage_ = kStageAccessToken;
    // Counting up before the checks means that even an empty code retires a sign-in under way. If
    // flow 1 awaits an answer and the host calls again, flow_ becomes 2 and the answer that
    // captured 1 is ignored.
    const unsigned flow = ++flow_;
    const NetConfig& config = services_.config;
    if (code.empty()) {
        log("the host answered without an authorisation code; sign-in stopped");
        fail(SignInFailure::NotAuthorised);
        return;
    }
    if (config.appSecret.empty()) {
        log("WeChat sign-in is not configured (no app secret); sign-in stopped");
        fail(SignInFailure::NotConfigured);
        return;
    }
    // Every value is encoded: a code from outside must not be able to add query keys.
    std::string address = config.weChatHost +
                          "/sns/oauth2/access_token?appid=" + formEncode(config.appId) +
                          "&secret=" + formEncode(config.appSecret) + "&code=" + formEncode(code) +
                          "&grant_type=authorization_code";
    // The local number is passed, not flow_, because another callback may have raised flow_ in the
    // meantime.
    if (!getWeChat(std::move(address), flow)) fail(SignInFailure::WeChatUnreachable);
}

// Starts no flow of its own: the request joins the current one, and its answer is read according
// to the present loginStage_.
bool WXAPIManager::WX_RequestHttp(std::string_view address, std::string_view body) {
    if (!body.empty()) {
        log("a WeChat request carries no body; request not sent");
        return false;
    }
    const bool sent = getWeChat(std::string(address), flow_);
    if (!sent) fail(SignInFailure::WeChatUnreachable);
    return sent;
}

bool WXAPIManager::getWeChat(std::string address, unsigned flow) {
    // The length is counted after encoding; 511 characters still pass, 512 do not. The callers
    // turn the false into a failure report.
    if (address.size() > kMaxAddressLength) {
        // The address holds the secret or a token, so only its length is told.
        log("a WeChat request address of " + std::to_string(address.size()) +
            " characters is longer than " + std::to_string(kMaxAddressLength) + "; not sent");
        return false;
    }
    platform::HttpRequest request;
    request.method = platform::HttpMethod::Get;
    request.url = std::move(address);
    request.tag = "wechat";
    request.connectTimeout = kRequestTimeouts.connect;
    request.readTimeout = kRequestTimeouts.read;
    // The handler captures a bare `this` and relies on this owner to keep it from running once the
    // manager is gone.
    request.owner = std::weak_ptr<const void>(weak_from_this());
    request.handler = [this, flow](platform::HttpClient& client,
                                   const platform::HttpResponse& response) {
        if (flow == flow_) onResponse(client, response);
    };
    platform::HttpClient::shared()->send(std::move(request));
    return true;
}

void WXAPIManager::onResponse(platform::HttpClient&, const platform::HttpResponse& response) {
    switch (loginStage_) {
        case kStageAccessToken:
            readAccessToken(response);
            break;
        case kStageUserInfo:
            readUserInfo(response);
            break;
        default:
            break;
    }
}

void WXAPIManager::readAccessToken(const platform::HttpResponse& response) {
    if (!response.succeeded) {
        log("the WeChat access-token request failed: " + response.error);
        fail(SignInFailure::WeChatUnreachable);
        return;
    }
    // An error answer has no "access_token"; the user-information request still goes out and
    // the game server decides.
    const Answer answer = Answer::read(response);
    // Kept in a member because readUserInfo() needs it one answer later, for the game server.
    accessToken_ = answer.root().getString("access_token");
    const std::string openid = answer.root().getString("openid");
    std::string address = services_.config.weChatHost +
                          "/sns/userinfo?access_token=" + formEncode(accessToken_) +
                          "&openid=" + formEncode(openid);
    // The stage must advance before the request goes out, or the answer could be read as another
    // access token. It stays here after a failure until onResp() resets it.
    loginStage_ = kStageUserInfo;
    if (!getWeChat(std::move(address), flow_)) fail(SignInFailure::WeChatUnreachable);
}

void WXAPIManager::readUserInfo(const platform::HttpResponse& response) {
    if (!response.succeeded) {
        log("the WeChat user-information request failed: " + response.error);
        fail(SignInFailure::WeChatUnreachable);
        return;
    }
    const JsonView user = Answer::read(response).root();
    // A local object is enough: the request holds its own copies of the address and the values,
    // and send() is static.
    const ServerApi api(services_.config.serverBaseUrl, services_.store);
    const unsigned flow = flow_;
    ApiRequest request = api.getWXToken(user.getString("openid"), user.getString("nickname"),
                                        user.getString("headimgurl"), accessToken_);
    ServerApi::send(
        std::move(request), std::weak_ptr<const void>(weak_from_this()),
        [this, flow](platform::HttpClient& client, const platform::HttpResponse& answer) {
            if (flow == flow_) onEndResponse(client, answer);
        });
}

void WXAPIManager::onEndResponse(platform::HttpClient&, const platform::HttpResponse& response) {
    // The sign-in is stored and "logout" cleared before this returns, so the main menu opened
    // below already finds the new user.
    switch (acceptSignIn(response, services_.store, true)) {
        case SignInResult::NoAnswer:
            log("the game-server sign-in failed: " + response.error);
            fail(SignInFailure::ServerUnreachable);
            return;
        case SignInResult::Refused:
            log("the game server refused the sign-in (status " +
                std::to_string(Answer::read(response).status()) + ")");
            fail(SignInFailure::Refused);
            return;
        case SignInResult::SignedIn:
            break;
    }
    log("signed in as user " + services_.store.getString(kKeyUid));
    if (services_.goMainMenu) {
        services_.goMainMenu();
    } else {
        // Not reported through fail(), since the sign-in itself succeeded and is stored.
        log("signed in, but no main-menu hook is set");
    }
}

}  // namespace net
