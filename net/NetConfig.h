#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "board/Parsed.h"
#include "platform/http/HttpClient.h"

namespace net {

// Where the app's servers are and who it is to WeChat. Defaults point at the local game
// server and its development sign-in service; the app secret has none, so WeChat sign-in
// stays off until one is configured.
struct NetConfig {
    std::string serverBaseUrl = "http://127.0.0.1:8080";  // http://IPv4[:port], nothing after
    std::string weChatHost = "https://127.0.0.1:8443";    // https://host[:port], nothing after
    std::string appId = "wxtavlondevapp0001";             // 18 characters beginning with "wx"
    std::string appSecret;                                // 32 lowercase hex digits, or empty
    std::string sharePage = "http://127.0.0.1:8080/";     // the page a share links to
    std::string ratePage;  // the page "rate the app" opens on a desktop; empty: the share page
    std::string caFile;    // extra trusted certificate file (PEM) for HTTPS, or empty
    std::string hostActivityClass = "org/tavlon/HostActivity";
    std::string nativeBridgeClass = "org/tavlon/NativeBridge";
    // The name a desktop signs in under at the development sign-in service; empty: the
    // user's login name. A phone's WeChat knows its user and never reads it.
    std::string nickname;
};

// Reads one environment variable; nullopt when it is not set.
using EnvLookup = std::function<std::optional<std::string>(std::string_view name)>;
EnvLookup processEnvironment();

// "http://" or "https://" (in any case) with a host after it, and no blank or control
// character anywhere.
bool isWebAddress(std::string_view url);

// An empty string when the value is acceptable, else the reason it is not. Messages never
// repeat the app secret.
std::string checkServerBaseUrl(std::string_view url);
std::string checkWeChatHost(std::string_view url);
std::string checkNetConfig(const NetConfig& config);

// "key = value" lines over `base`; "#" starts a comment line. Keys: server_url, wx_host,
// wx_appid (or appid), wx_secret (or secret), share_url, rate_url, ca_file, host_activity,
// native_bridge, nickname.
// An unknown key is an error, so a misspelt setting does not silently keep its default.
board::Parsed<NetConfig> parseNetConfig(std::string_view text, NetConfig base = {});

// The start-up configuration: defaults, then the file (when `file` is not empty; it must
// exist), then the environment (TAVLON_SERVER_URL, TAVLON_WX_HOST, TAVLON_WX_APPID,
// TAVLON_WX_SECRET, TAVLON_SHARE_URL, TAVLON_RATE_URL, TAVLON_CA_FILE, TAVLON_NICKNAME), then
// every value is checked.
board::Parsed<NetConfig> loadNetConfig(const std::string& file, const EnvLookup& env);

// The HTTP client's start-up options under this configuration (the trusted certificate file);
// pass them to HttpClient::setDefaultOptions before the first request.
platform::HttpClientOptions httpClientOptions(const NetConfig& config);

}  // namespace net
