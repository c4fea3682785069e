#include "net/NetConfig.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>
#include <vector>

namespace net {
namespace {

bool allDigits(std::string_view text) {
    if (text.empty()) return false;
    for (const char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// Decimal without leading zeros (which some parsers read as octal) and at most `max`.
bool plainNumber(std::string_view text, long max) {
    if (!allDigits(text) || text.size() > 5 || (text.size() > 1 && text[0] == '0')) return false;
    return std::strtol(std::string(text).c_str(), nullptr, 10) <= max;
}

bool isIpv4(std::string_view host) {
    int parts = 0;
    while (true) {
        const auto dot = host.find('.');
        if (!plainNumber(host.substr(0, dot), 255)) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        host.remove_prefix(dot + 1);
    }
    return parts == 4;
}

bool isHostName(std::string_view host) {
    if (host.empty() || host.size() > 253) return false;
    while (true) {
        const auto dot = host.find('.');
        const auto label = host.substr(0, dot);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
            return false;
        }
        for (const char c : label) {
            if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-') return false;
        }
        if (dot == std::string_view::npos) return true;
        host.remove_prefix(dot + 1);
    }
}

bool validPort(std::string_view port) {
    return plainNumber(port, 65535) && port != "0";
}

// scheme://host[:port] with nothing after it; `hostOk` decides which hosts pass.
bool isOrigin(std::string_view url, std::string_view scheme, bool (*hostOk)(std::string_view)) {
    if (url.substr(0, scheme.size()) != scheme) return false;
    url.remove_prefix(scheme.size());
    const auto colon = url.find(':');
    if (colon == std::string_view::npos) return hostOk(url);
    return hostOk(url.substr(0, colon)) && validPort(url.substr(colon + 1));
}

bool hostOrIpv4(std::string_view host) {
    return isIpv4(host) || isHostName(host);
}

bool isClassPath(std::string_view path) {
    if (path.empty()) return false;
    for (const char c : path) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '/' && c != '_' && c != '$') {
            return false;
        }
    }
    return true;
}

std::string trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The field a key names, or null.
std::string* field(NetConfig& config, std::string_view key) {
    if (key == "server_url") return &config.serverBaseUrl;
    if (key == "wx_host") return &config.weChatHost;
    // "appid" and "secret" are how the development sign-in service writes its settings
    // file, so the app can read that file as it stands.
    if (key == "wx_appid" || key == "appid") return &config.appId;
    if (key == "wx_secret" || key == "secret") return &config.appSecret;
    if (key == "share_url") return &config.sharePage;
    if (key == "rate_url") return &config.ratePage;
    if (key == "ca_file") return &config.caFile;
    if (key == "host_activity") return &config.hostActivityClass;
    if (key == "native_bridge") return &config.nativeBridgeClass;
    if (key == "nickname") return &config.nickname;
    return nullptr;
}

}  // namespace

bool isWebAddress(std::string_view url) {
    std::string_view rest;
    for (std::string_view scheme : {"http://", "https://"}) {
        if (url.size() < scheme.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            same = same && std::tolower(static_cast<unsigned char>(url[i])) == scheme[i];
        if (same) rest = url.substr(scheme.size());
    }
    if (rest.empty() || rest[0] == '/') return false;  // no host
    for (const char c : url) {
        if (static_cast<unsigned char>(c) <= ' ' || c == 0x7F) return false;
    }
    return true;
}

EnvLookup processEnvironment() {
    return [](std::string_view name) -> std::optional<std::string> {
        const char* value = std::getenv(std::string(name).c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    };
}

std::string checkServerBaseUrl(std::string_view url) {
    if (isOrigin(url, "http://", &isIpv4)) return {};
    return "the server base URL \"" + std::string(url) +
           "\" must be http:// followed by an IPv4 address and an optional :port, with no "
           "path and no trailing slash";
}

std::string checkWeChatHost(std::string_view url) {
    if (isOrigin(url, "https://", &hostOrIpv4)) return {};
    return "the WeChat host \"" + std::string(url) +
           "\" must be https:// followed by a host name or IPv4 address and an optional "
           ":port, with no path and no trailing slash";
}

std::string checkNetConfig(const NetConfig& config) {
    if (auto error = checkServerBaseUrl(config.serverBaseUrl); !error.empty()) return error;
    if (auto error = checkWeChatHost(config.weChatHost); !error.empty()) return error;
    const auto& id = config.appId;
    bool idOk = id.size() == 18 && id.rfind("wx", 0) == 0;
    for (const char c : id) idOk = idOk && std::isalnum(static_cast<unsigned char>(c));
    if (!idOk) {
        return "the WeChat AppID \"" + id +
               "\" must be 18 letters and digits beginning with \"wx\"";
    }
    const auto& secret = config.appSecret;
    bool secretOk = secret.empty() || secret.size() == 32;
    for (const char c : secret)
        secretOk = secretOk && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'));
    if (!secretOk) return "the WeChat app secret must be 32 lowercase hexadecimal digits";
    if (!isWebAddress(config.sharePage)) {
        return "the share page \"" + config.sharePage + "\" must be an http:// or https:// address";
    }
    if (!config.ratePage.empty() && !isWebAddress(config.ratePage)) {
        return "the rating page \"" + config.ratePage + "\" must be an http:// or https:// address";
    }
    // The error-code form: a name the system refuses (too long, say) must not throw.
    std::error_code ec;
    if (!config.caFile.empty() && !std::filesystem::is_regular_file(config.caFile, ec)) {
        return "the trusted certificate file \"" + config.caFile + "\" does not exist";
    }
    if (!isClassPath(config.hostActivityClass) || !isClassPath(config.nativeBridgeClass)) {
        return "the host class paths must be Java class paths such as org/tavlon/HostActivity";
    }
    return {};
}

board::Parsed<NetConfig> parseNetConfig(std::string_view text, NetConfig base) {
    std::istringstream lines{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        const std::string content = trim(line);
        if (content.empty() || content[0] == '#') continue;
        const auto equals = content.find('=');
        if (equals == std::string::npos) {
            return board::Parsed<NetConfig>::fail("line " + std::to_string(number) +
                                                  ": expected key = value");
        }
        const std::string key = trim(std::string_view(content).substr(0, equals));
        std::string* target = field(base, key);
        if (!target) {
            return board::Parsed<NetConfig>::fail("line " + std::to_string(number) +
                                                  ": unknown setting \"" + key + "\"");
        }
        *target = trim(std::string_view(content).substr(equals + 1));
    }
    return board::Parsed<NetConfig>::ok(std::move(base));
}

board::Parsed<NetConfig> loadNetConfig(const std::string& file, const EnvLookup& env) {
    NetConfig config;
    if (!file.empty()) {
        std::ifstream in(file, std::ios::binary);
        if (!in) return board::Parsed<NetConfig>::fail("cannot read the settings file " + file);
        std::ostringstream text;
        text << in.rdbuf();
        auto parsed = parseNetConfig(text.str(), config);
        if (!parsed) return board::Parsed<NetConfig>::fail(file + ": " + parsed.error());
        config = parsed.value();
    }
    const std::pair<const char*, std::string*> fromEnv[] = {
        {"TAVLON_SERVER_URL", &config.serverBaseUrl}, {"TAVLON_WX_HOST", &config.weChatHost},
        {"TAVLON_WX_APPID", &config.appId},           {"TAVLON_WX_SECRET", &config.appSecret},
        {"TAVLON_SHARE_URL", &config.sharePage},      {"TAVLON_CA_FILE", &config.caFile},
        {"TAVLON_NICKNAME", &config.nickname},        {"TAVLON_RATE_URL", &config.ratePage},
    };
    if (env) {
        for (const auto& [name, target] : fromEnv) {
            if (auto value = env(name)) *target = trim(*value);
        }
    }
    if (auto error = checkNetConfig(config); !error.empty()) {
        return board::Parsed<NetConfig>::fail(error);
    }
    return board::Parsed<NetConfig>::ok(std::move(config));
}

platform::HttpClientOptions httpClientOptions(const NetConfig& config) {
    platform::HttpClientOptions options;
    options.caFile = config.caFile;
    return options;
}

}  // namespace net
