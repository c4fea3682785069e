/*
 * Answers the app's host calls on a desktop. callStatic checks the class, the method and the
 * arguments, then runs the matching action; sharing, rating and exit run on the calling thread
 * through functions in the config. Sign-in runs on a worker thread: signIn asks the service for a
 * code over HTTP and gives it to callNative, which runs the registered callback on that same
 * worker. mutex_ guards the callback map and the worker list, and is released before a callback
 * runs or a thread is joined.
 */
#include "host/DesktopHostBridge.h"

#include <SDL.h>
#include <curl/curl.h>
#include <rapidjson/document.h>

#include <array>
#include <cctype>
#include <memory>

#include "host/JniSignature.h"
#include "platform/core/Log.h"

namespace host {

using platform::HostCallStatus;

namespace {

struct Method {
    std::string_view name;
    std::string_view signature;
};

// Name and signature must both match an entry exactly. callStatic then picks the action by name,
// so a new entry needs a branch there too, or the call answers Ok and does nothing.
constexpr std::array<Method, 4> kMethods{{
    {"WXLogin", "()V"},
    {"WXShareMsgToFriends", "(Ljava/lang/String;Ljava/lang/String;I)V"},
    {"marketComment", "()V"},
    {"eixtMyProg", "()V"},
}};

constexpr long kConnectSeconds = 6;
// Includes the time spent connecting, and so bounds how long waitIdle can be held up by one
// request.
constexpr long kTotalSeconds = 15;
constexpr std::size_t kMaxAnswer = 64 * 1024;

std::string classPath(std::string_view name) {
    std::string path(name);
    for (char& c : path) {
        if (c == '.') c = '/';
    }
    return path;
}

// libcurl may deliver an answer in several pieces. Returning fewer bytes than it offered makes it
// abort the transfer, so an oversized answer ends as a failed request in requestCode.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    auto* body = static_cast<std::string*>(user);
    const std::size_t bytes = size * count;
    // A sign-in answer is tiny; anything larger is not one.
    if (body->size() + bytes > kMaxAnswer) return 0;
    body->append(data, bytes);
    return bytes;
}

struct CurlDeleter {
    void operator()(CURL* c) const { curl_easy_cleanup(c); }
};

// Anything without a lower-case http or https prefix, an empty URL included, is dropped silently.
void defaultOpen(const std::string& url) {
    if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return;
    if (SDL_OpenURL(url.c_str()) != 0) {
        platform::logWarning("host", "cannot open ", url, ": ", SDL_GetError());
    }
}

void defaultShare(const std::string& text, const std::string& link, int scene) {
    const std::string message = text + " " + link;
    platform::logDebug("host", "share to ", scene == 2 ? "timeline" : "chat", ": ", message);
    // SDL's clipboard needs the video subsystem; without it the share is only logged.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_SetClipboardText(message.c_str()) == 0) {
        platform::logDebug("host", "the share text is on the clipboard");
    }
}

}  // namespace

std::string urlEncode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : text) {
        // Where char is signed, a byte above 7F would be negative, which std::isalnum does not
        // accept and which would index kHex out of range. UTF-8 is encoded byte by byte: C3 A9
        // becomes "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

DesktopHostBridge::DesktopHostBridge(DesktopHostConfig config) : config_(std::move(config)) {
    if (!config_.openUrl) config_.openUrl = defaultOpen;
    if (!config_.share) config_.share = defaultShare;
    config_.hostClass = classPath(config_.hostClass);
}

DesktopHostBridge::~DesktopHostBridge() {
    // This does not cut a running request short; it makes a sign-in that has yet to test the flag
    // drop its code. The join then keeps the members alive until the workers are done with them.
    stopping_ = true;
    waitIdle();
}

void DesktopHostBridge::waitIdle() {
    std::vector<std::thread> workers;
    {
        // The list is taken out under the lock but joined without it, because a worker needs
        // mutex_ in callNative and would deadlock with the join. For the same reason of
        // self-waiting, do not call this from a callback running on a worker.
        std::lock_guard lock(mutex_);
        workers.swap(workers_);
    }
    for (std::thread& t : workers) t.join();
}

void DesktopHostBridge::registerNative(std::string_view name, NativeCallback callback) {
    std::lock_guard lock(mutex_);
    callbacks_.insert_or_assign(std::string(name), std::move(callback));
}

void DesktopHostBridge::callNative(std::string_view name, std::span<const std::string> args) {
    NativeCallback callback;
    {
        std::lock_guard lock(mutex_);
        const auto it = callbacks_.find(name);
        if (it == callbacks_.end()) return;
        // Copied so that it can run unlocked: the callback may register others or call the host
        // again, and replacing it meanwhile does not destroy the function being run.
        callback = it->second;
    }
    if (callback) callback(args);
}

HostCallStatus DesktopHostBridge::callStatic(std::string_view className, std::string_view method,
                                             std::string_view signature,
                                             std::span<const platform::HostArg> args) {
    // The same answers a JVM gives: a wrong class, name or signature is "not found".
    if (classPath(className) != config_.hostClass) return HostCallStatus::NotFound;
    const auto known = std::find_if(kMethods.begin(), kMethods.end(), [&](const Method& m) {
        return m.name == method && m.signature == signature;
    });
    if (known == kMethods.end()) return HostCallStatus::NotFound;
    // The std::get calls below rely on this check for the number and types of the arguments.
    const auto parsed = parseJavaSignature(signature);
    if (!parsed || !argumentsFit(*parsed, args)) return HostCallStatus::Failed;

    if (method == "WXLogin") {
        std::lock_guard lock(mutex_);
        // Ok only means that the request was started; the code arrives later through "onResp", or
        // not at all. A finished thread stays in the list until waitIdle joins it.
        workers_.emplace_back([this] { signIn(); });
    } else if (method == "WXShareMsgToFriends") {
        config_.share(std::get<std::string>(args[0]), std::get<std::string>(args[1]),
                      std::get<int>(args[2]));
    } else if (method == "marketComment") {
        config_.openUrl(config_.ratePageUrl);
    } else if (method == "eixtMyProg") {
        if (config_.exit) config_.exit();
    }
    return HostCallStatus::Ok;
}

std::string DesktopHostBridge::requestCode() const {
    const std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl) return {};
    const std::string url = config_.signInBaseUrl +
                            "/dev/authorize?appid=" + urlEncode(config_.appId) +
                            "&nickname=" + urlEncode(config_.nickname) +
                            "&headimgurl=" + urlEncode(config_.headImageUrl);
    std::string body;
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    // Keeps libcurl from using signals for its timeouts, which is unsuitable on a worker thread.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // A proxy set in the environment must not catch requests to a service on this machine.
    curl_easy_setopt(c, CURLOPT_NOPROXY, "127.0.0.1,localhost");
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(c, CURLOPT_TIMEOUT, kTotalSeconds);
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &body);
    if (!config_.caFile.empty()) curl_easy_setopt(c, CURLOPT_CAINFO, config_.caFile.c_str());
    const CURLcode result = curl_easy_perform(c);
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // A completed transfer can still carry an error status, so both are tested. Redirects are not
    // followed, so a 302 also ends without a code.
    if (result != CURLE_OK || status != 200) {
        platform::logWarning("host", "sign-in service unreachable: ", curl_easy_strerror(result),
                             " (HTTP ", status, ")");
        return {};
    }
    rapidjson::Document doc;
    doc.Parse(body.c_str(), body.size());
    if (doc.HasParseError() || !doc.IsObject()) return {};
    const auto code = doc.FindMember("code");
    if (code == doc.MemberEnd() || !code->value.IsString()) {
        platform::logWarning("host", "the sign-in service gave no code");
        return {};
    }
    return std::string(code->value.GetString(), code->value.GetStringLength());
}

void DesktopHostBridge::signIn() {
    const std::string code = requestCode();
    // Like a user who backs out of the WeChat screen: no code, no callback.
    if (code.empty() || stopping_) return;
    callNative("onResp", std::span<const std::string>(&code, 1));
}

}  // namespace host
