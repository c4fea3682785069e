#include "server/RemoteVerifier.h"

#include <httplib.h>
#include <rapidjson/document.h>

#include "server/Log.h"

namespace server {
namespace {

bool unreserved(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '_' || c == '.' || c == '~';
}

std::string encode(const std::string& value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : value) {
        if (unreserved(c)) {
            out.push_back(c);
        } else {
            const auto b = static_cast<unsigned char>(c);
            out += '%';
            out += kHex[b >> 4];
            out += kHex[b & 15];
        }
    }
    return out;
}

}  // namespace

bool RemoteVerifier::confirms(const std::string& accessToken, const std::string& openid) const {
    if (accessToken.empty() || openid.empty()) return false;
    httplib::Client client(baseUrl_);
    if (!caFile_.empty()) client.set_ca_cert_path(caFile_.c_str());
    client.enable_server_certificate_verification(true);
    client.set_connection_timeout(5);
    client.set_read_timeout(5);
    const auto res = client.Get(
        ("/sns/auth?access_token=" + encode(accessToken) + "&openid=" + encode(openid)).c_str());
    if (!res) {
        // The query holds the access token, so only the failure kind is logged.
        logLine("sign-in provider unreachable: " + httplib::to_string(res.error()));
        return false;
    }
    rapidjson::Document d;
    d.Parse(res->body.c_str());
    return res->status == 200 && d.IsObject() && d.HasMember("errcode") && d["errcode"].IsInt() &&
           d["errcode"].GetInt() == 0;
}

}  // namespace server
