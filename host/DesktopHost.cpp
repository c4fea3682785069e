/*
 * Answers the app's static host calls on a Linux desktop, where a phone would hand them to its
 * Java activity. callStatic matches class, method and signature, then acts through the hooks and
 * settings in config_. Sharing, rating and exit finish within the call. Sign-in goes to a worker
 * thread, which fetches a code over HTTP and delivers it through the "onResp" callback, so that
 * callback should be registered before the login is requested.
 */
#include "host/DesktopHost.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

#include "net/Answer.h"
#include "platform/http/Fetch.h"

// POSIX leaves this declaration to the program; passing it to posix_spawnp gives the child the
// app's own environment.
extern char** environ;

namespace host {
namespace {

// Percent-encodes byte by byte, so UTF-8 needs no special care: "é" is C3 A9 and becomes "%C3%A9",
// and a blank becomes "%20". The unsigned char matters, since std::isalnum is undefined for
// negative values.
std::string formEncode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : value) {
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

// Null means either too few arguments or one of another type. The pointer refers into the caller's
// span and is valid only as long as that is.
const std::string* stringArg(std::span<const platform::HostArg> args, std::size_t i) {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}

}  // namespace

// True means the program was started, not that it did its work: the exit status is dropped. The
// name is looked up in PATH, and no shell is involved, so characters in a URL are not interpreted.
bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    // The argument array must end in a null pointer.
    raw.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) return false;
    // The opener returns at once; reap it on a thread so no zombie is left.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

DesktopHost::DesktopHost(DesktopHostConfig config) : config_(std::move(config)) {
    // With this default in place, callStatic can call openUrl without a test, unlike the other
    // hooks, which may be empty.
    if (!config_.openUrl)
        config_.openUrl = [](std::string_view url) {
            spawnDetached({"xdg-open", std::string(url)});
        };
}

// Workers use this object's members, so they have to end before those are destroyed; destruction
// can therefore wait for a sign-in still under way.
DesktopHost::~DesktopHost() {
    std::lock_guard lock(workersMutex_);
    workers_.clear();  // jthreads join
}

// Also reached from the sign-in worker, so a configured log hook can be called off the caller's
// thread.
void DesktopHost::log(std::string_view line) const {
    if (config_.log) {
        config_.log(line);
    } else {
        // A string_view need not end in a null, hence the explicit length.
        std::fprintf(stderr, "[host] %.*s\n", static_cast<int>(line.size()), line.data());
    }
}

platform::HostCallStatus DesktopHost::callStatic(std::string_view className,
                                                 std::string_view method,
                                                 std::string_view signature,
                                                 std::span<const platform::HostArg> args) {
    using platform::HostCallStatus;
    if (className != config_.hostActivityClass) return HostCallStatus::NotFound;
    if (signature == "()V" && args.empty()) {
        if (method == "WXLogin") {
            // Ok here says only that the sign-in has begun; its outcome comes later through
            // "onResp".
            startSignIn();
            return HostCallStatus::Ok;
        }
        if (method == "marketComment") {
            if (config_.ratePageUrl.empty()) {
                log("rate: no page configured");
            } else {
                config_.openUrl(config_.ratePageUrl);
            }
            return HostCallStatus::Ok;
        }
        if (method == "eixtMyProg") {
            if (config_.onExit) config_.onExit();
            return HostCallStatus::Ok;
        }
    }
    if (method == "WXShareMsgToFriends" &&
        signature == "(Ljava/lang/String;Ljava/lang/String;I)V") {
        const std::string* text = stringArg(args, 0);
        const std::string* link = stringArg(args, 1);
        // The exact count also turns away surplus arguments, which stringArg would not notice.
        const int* scene = args.size() == 3 ? std::get_if<int>(&args[2]) : nullptr;
        if (text == nullptr || link == nullptr || scene == nullptr) return HostCallStatus::Failed;
        log(std::string(*scene == 2 ? "share to timeline: " : "share to chat: ") + *text + " " +
            *link);
        // A desktop has no WeChat: what would be shared goes where the user can paste it.
        if (config_.copyToClipboard) {
            config_.copyToClipboard(*text + "\n" + *link);
            if (config_.notify) config_.notify(kSharedToClipboard);
        }
        return HostCallStatus::Ok;
    }
    return HostCallStatus::NotFound;
}

void DesktopHost::startSignIn() {
    std::lock_guard lock(workersMutex_);
    workers_.emplace_back([this] { signIn(); });
}

void DesktopHost::signIn() {
    // Whatever goes wrong, the app hears back (without a code), as it would from a phone's
    // WeChat when the user refuses, so the scene on show can offer the login again.
    const std::optional<std::string> code = fetchCode();
    // The callback gets exactly one string, and an empty one stands for failure.
    const std::vector<std::string> args{code.value_or(std::string())};
    if (!callbacks_.invoke("onResp", args)) log("sign-in: no onResp callback registered");
}

std::optional<std::string> DesktopHost::fetchCode() {
    if (config_.signInBaseUrl.empty()) {
        log("sign-in: no sign-in service configured");
        return std::nullopt;
    }
    // The service may be anything the settings point at: its answer is capped in size and
    // nesting, and the exchange in time, so a hostile one cannot take the app down or hold it.
    platform::HttpClientOptions limits;
    limits.connectTimeoutSeconds = 5;
    limits.readTimeoutSeconds = 10;
    limits.deadlineSeconds = config_.signInDeadlineSeconds;
    limits.maxBodyBytes = 64 * 1024;
    limits.caFile = config_.caFile;
    platform::HttpRequest request;
    // The base URL and path are joined as they are, so the slash between them must come from the
    // settings. Encoding keeps a nickname such as "a&b" in one parameter, as "a%26b".
    request.url = config_.signInBaseUrl + config_.authorizePath +
                  "?appid=" + formEncode(config_.appId) +
                  "&nickname=" + formEncode(config_.nickname);
    const platform::HttpResponse res = platform::fetchNow(request, limits);
    if (!res.succeeded || res.responseCode != 200) {
        log("sign-in: the sign-in service did not answer" +
            (res.error.empty() ? std::string() : ": " + res.error));
        return std::nullopt;
    }
    const net::JsonView code = net::Answer::parse(res.body).root()["code"];
    if (code.asString().empty()) {
        log("sign-in: the sign-in service answered without a code");
        return std::nullopt;
    }
    return code.asString();
}

}  // namespace host
