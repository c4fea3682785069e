#include "host/DesktopHost.h"

#include <httplib.h>
#include <rapidjson/document.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>
#include <optional>
#include <string>
#include <utility>

extern char** environ;

namespace host {
namespace {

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

const std::string* stringArg(std::span<const platform::HostArg> args, std::size_t i) {
    return i < args.size() ? std::get_if<std::string>(&args[i]) : nullptr;
}

}  // namespace

bool spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    std::vector<char*> raw;
    for (const std::string& a : argv) raw.push_back(const_cast<char*>(a.c_str()));
    raw.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, raw[0], nullptr, nullptr, raw.data(), environ) != 0) return false;
    // The opener returns at once; reap it on a thread so no zombie is left.
    std::thread([pid] { waitpid(pid, nullptr, 0); }).detach();
    return true;
}

DesktopHost::DesktopHost(DesktopHostConfig config) : config_(std::move(config)) {
    if (!config_.openUrl)
        config_.openUrl = [](std::string_view url) {
            spawnDetached({"xdg-open", std::string(url)});
        };
}

DesktopHost::~DesktopHost() {
    std::lock_guard lock(workersMutex_);
    workers_.clear();  // jthreads join
}

void DesktopHost::log(std::string_view line) const {
    if (config_.log) {
        config_.log(line);
    } else {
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
        const int* scene = args.size() == 3 ? std::get_if<int>(&args[2]) : nullptr;
        if (text == nullptr || link == nullptr || scene == nullptr) return HostCallStatus::Failed;
        log(std::string(*scene == 2 ? "share to timeline: " : "share to chat: ") + *text + " " +
            *link);
        if (config_.copyToClipboard) config_.copyToClipboard(*link);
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
    const std::vector<std::string> args{code.value_or(std::string())};
    if (!callbacks_.invoke("onResp", args)) log("sign-in: no onResp callback registered");
}

std::optional<std::string> DesktopHost::fetchCode() {
    if (config_.signInBaseUrl.empty()) {
        log("sign-in: no sign-in service configured");
        return std::nullopt;
    }
    httplib::Client client(config_.signInBaseUrl);
    if (!config_.caFile.empty()) client.set_ca_cert_path(config_.caFile.c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5, 0);
    client.set_read_timeout(10, 0);
    const std::string path = config_.authorizePath + "?appid=" + formEncode(config_.appId) +
                             "&nickname=" + formEncode(config_.nickname);
    const httplib::Result res = client.Get(path);
    if (!res || res->status != 200) {
        log("sign-in: the sign-in service did not answer");
        return std::nullopt;
    }
    rapidjson::Document doc;
    doc.Parse(res->body.c_str(), res->body.size());
    if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("code") ||
        !doc["code"].IsString()) {
        log("sign-in: the sign-in service answered without a code");
        return std::nullopt;
    }
    return std::string(doc["code"].GetString());
}

}  // namespace host
