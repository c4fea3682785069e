/*
 * Reduces a sign-in check to one request and a yes or no: an empty argument, a failed exchange, a
 * status other than 200 or a nonzero errcode all give false. The limits fixed at construction
 * apply to every call.
 */
#include "server/RemoteVerifier.h"

#include "net/Answer.h"
#include "net/FormBody.h"
#include "platform/http/Fetch.h"
#include "server/Log.h"

namespace server {

platform::HttpClientOptions RemoteVerifier::defaultLimits() {
    platform::HttpClientOptions limits;
    limits.connectTimeoutSeconds = 5;
    limits.readTimeoutSeconds = 5;
    limits.deadlineSeconds = 10;
    limits.maxBodyBytes = 64 * 1024;
    limits.userAgent = "tavlon-server";
    return limits;
}

RemoteVerifier::RemoteVerifier(std::string baseUrl, std::string caFile,
                               platform::HttpClientOptions limits)
    : baseUrl_(std::move(baseUrl)), limits_(std::move(limits)) {
    // Replaces any caFile already set in the limits passed in, even when the argument is empty.
    limits_.caFile = std::move(caFile);
}

bool RemoteVerifier::confirms(const std::string& accessToken, const std::string& openid) const {
    if (accessToken.empty() || openid.empty()) return false;
    platform::HttpRequest request;
    // Encoding keeps a value inside its own parameter: a token "a&b" goes out as "a%26b".
    request.url = baseUrl_ + "/sns/auth?access_token=" + net::formEncode(accessToken) +
                  "&openid=" + net::formEncode(openid);
    const platform::HttpResponse res = platform::fetchNow(request, limits_);
    if (!res.succeeded) {
        // The address holds the access token, so only the failure is logged.
        logLine("sign-in provider unreachable: " + res.error);
        return false;
    }
    const net::JsonView errcode = net::Answer::parse(res.body).root()["errcode"];
    // Without the isInt test, a missing or non-numeric errcode might read as 0 and confirm the
    // token.
    return res.responseCode == 200 && errcode.isInt() && errcode.asInt() == 0;
}

}  // namespace server
