#include "server/PublicAddress.h"

#include <curl/curl.h>

#include <cctype>
#include <memory>

namespace server {
namespace {

using Address = board::Parsed<std::string>;

struct UrlFree {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using Url = std::unique_ptr<CURLU, UrlFree>;

// One part of a parsed address; empty when the address has none.
std::string part(const Url& url, CURLUPart which) {
    char* text = nullptr;
    if (curl_url_get(url.get(), which, &text, 0) != CURLUE_OK) return {};
    std::string value(text);
    curl_free(text);
    return value;
}

bool hasControlCharacter(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return true;
    return false;
}

// The parser below also takes "http:/host" and other schemes; a base address is written out
// in full.
bool hasWebScheme(std::string_view text) {
    for (const std::string_view scheme : {"http://", "https://"}) {
        if (text.size() < scheme.size()) continue;
        bool same = true;
        for (std::size_t i = 0; i < scheme.size(); ++i)
            same = same && std::tolower(static_cast<unsigned char>(text[i])) == scheme[i];
        if (same) return true;
    }
    return false;
}

// The parser's refusals in the words of the other options' messages.
std::string whyRefused(CURLUcode code) {
    switch (code) {
        case CURLUE_NO_HOST:
            return "it names no host";
        case CURLUE_BAD_HOSTNAME:
            return "the host is not a host name or IP address";
        case CURLUE_BAD_PORT_NUMBER:
            return "the port must be 1 to 65535";
        default:
            return std::string("it is not an address (") + curl_url_strerror(code) + ")";
    }
}

// A bind to every address: clients on this machine reach it on loopback.
bool isWildcard(const std::string& host) {
    return host == "0.0.0.0" || host == "::" || host.empty();
}

}  // namespace

Address parsePublicAddress(std::string_view text) {
    if (hasControlCharacter(text)) return Address::fail("it holds a control character");
    if (!hasWebScheme(text)) return Address::fail("it must begin with http:// or https://");
    if (text.find_first_of("?#") != std::string_view::npos)
        return Address::fail("it may have no query or fragment");
    // libcurl's parser, the one the app's HTTP client reads a face's address with, checks
    // the host and port as that client will.
    const Url url(curl_url());
    if (!url) return Address::fail("out of memory");
    const CURLUcode read = curl_url_set(url.get(), CURLUPART_URL, std::string(text).c_str(), 0);
    if (read != CURLUE_OK) return Address::fail(whyRefused(read));
    if (!part(url, CURLUPART_USER).empty() || !part(url, CURLUPART_PASSWORD).empty())
        return Address::fail("it may have no user name or password");
    if (part(url, CURLUPART_PATH) != "/")
        return Address::fail("it may have no path (the faces are under /dev/headimg/ of it)");
    if (part(url, CURLUPART_PORT) == "0") return Address::fail(whyRefused(CURLUE_BAD_PORT_NUMBER));
    std::string written = part(url, CURLUPART_URL);
    if (!written.empty() && written.back() == '/') written.pop_back();
    return Address::ok(written);
}

std::string ownAddress(const std::string& host, int port) {
    std::string reached = host;
    if (isWildcard(host))
        reached = "127.0.0.1";
    else if (host.find(':') != std::string::npos)
        reached = "[" + host + "]";
    return "https://" + reached + ":" + std::to_string(port);
}

std::vector<std::string> certificateHosts(const std::string& host, const std::string& publicUrl) {
    std::vector<std::string> hosts;
    if (!isWildcard(host)) hosts.push_back(host);
    const Url url(curl_url());
    if (url && publicUrl.starts_with("https://") &&
        curl_url_set(url.get(), CURLUPART_URL, publicUrl.c_str(), 0) == CURLUE_OK) {
        std::string reached = part(url, CURLUPART_HOST);
        // An IPv6 address is written in brackets in an address, bare in a certificate.
        if (reached.size() > 2 && reached.front() == '[' && reached.back() == ']')
            reached = reached.substr(1, reached.size() - 2);
        if (!reached.empty()) hosts.push_back(std::move(reached));
    }
    return hosts;
}

}  // namespace server
