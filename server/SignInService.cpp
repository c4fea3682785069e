/*
 * Answers a small OAuth-style sign-in over HTTPS: a nickname gets a code, the code is exchanged
 * for an access token, and the token opens the user's profile or a plain yes or no. mount() ties
 * the routes to methods that take query values and return JSON text. What links the steps is a
 * Grant in storage, kept first under the code and then copied under the token with a new expiry.
 * The methods keep no state of their own between calls, and their errors travel in the body as
 * errcode and errmsg, with status 200 unless a handler sets another.
 */
#include "server/SignInService.h"

#include <optional>

#include "records/TextEncoding.h"
#include "server/Form.h"
#include "server/HeadPicture.h"
#include "server/HttpServer.h"
#include "server/JsonAnswer.h"
#include "server/Secrets.h"

namespace server {
namespace {

// The provider's own error numbers, so a client written for it reads them the same way.
constexpr int kInvalidCredential = 40001;
constexpr int kInvalidOpenid = 40003;
constexpr int kInvalidAppId = 40013;
constexpr int kInvalidCode = 40029;
constexpr int kInvalidGrantType = 40002;
constexpr int kInvalidSecret = 40125;
constexpr int kCodeUsed = 40163;
constexpr int kAccessTokenExpired = 42001;
constexpr int kInvalidNickname = 41001;
constexpr int kSystemBusy = -1;

// Counted in bytes, as std::string::size() does: 256 bytes hold 85 Chinese characters of three
// bytes each.
constexpr std::size_t kMaxNickname = 256;
constexpr std::size_t kMaxOutstanding = 10000;  // bounds memory if someone floods /dev

std::string error(int code, std::string_view message) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("errcode");
    w.Int(code);
    w.Key("errmsg");
    w.String(message.data(), static_cast<rapidjson::SizeType>(message.size()));
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Why a grant could not be kept, as the provider's error answer; nothing when it was kept.
std::optional<std::string> refusal(GrantStored stored, std::string_view whenFull) {
    switch (stored) {
        case GrantStored::Stored:
            return std::nullopt;
        case GrantStored::Full:
            return error(kSystemBusy, whenFull);
        case GrantStored::Failed:
            break;
    }
    return error(kSystemBusy, "system error");
}

using Writer = rapidjson::Writer<rapidjson::StringBuffer>;
void put(Writer& w, const char* key, const std::string& value) {
    w.Key(key);
    w.String(value.c_str(), static_cast<rapidjson::SizeType>(value.size()));
}

}  // namespace

// Hashes the AppID, a newline and the nickname, and puts the first 27 hex digits after the "o", 28
// characters in all. Servers with the same AppID therefore agree without a lookup, while a new
// AppID gives everyone a new id. isOurOpenid() tests this exact shape, so change both together.
std::string SignInService::openidFor(const std::string& nickname) const {
    std::string openid = "o";
    openid.append(sha256Hex(config_.appId + "\n" + nickname), 0, 27);
    return openid;
}

std::string SignInService::authorize(const std::string& appId, const std::string& nickname,
                                     const std::string& headimgurl) const {
    if (!constantTimeEquals(appId, config_.appId)) return error(kInvalidAppId, "invalid appid");
    // Names are JSON text on every later step, and the game server takes UTF-8 only.
    if (nickname.empty() || nickname.size() > kMaxNickname || headimgurl.size() > 1024 ||
        !records::isValidUtf8(nickname) || !records::isValidUtf8(headimgurl))
        return error(kInvalidNickname, "invalid nickname");
    const auto code = randomHex(16);
    if (!code) return error(kSystemBusy, "system error");
    // One reading serves both the expiry and storeGrant()'s pruning. With the default 300 seconds,
    // a code made at 1000 expires at 1300.
    const std::int64_t now = clock_();
    const Grant grant{openidFor(nickname), nickname, headimgurl, now + config_.codeLifetimeSeconds};
    if (auto refused =
            refusal(storage_.storeGrant(GrantKind::Code, *code, grant, now, kMaxOutstanding),
                    "too many pending codes"))
        return *refused;
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    put(w, "code", *code);
    put(w, "openid", grant.openid);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Checks the AppID, secret and grant type before touching storage, so a request that fails them
// does not use up the user's code.
std::string SignInService::accessToken(const std::string& appId, const std::string& secret,
                                       const std::string& code,
                                       const std::string& grantType) const {
    if (!constantTimeEquals(appId, config_.appId)) return error(kInvalidAppId, "invalid appid");
    if (!constantTimeEquals(secret, config_.secret)) return error(kInvalidSecret, "invalid secret");
    if (grantType != "authorization_code") return error(kInvalidGrantType, "invalid grant_type");
    if (code.empty()) return error(kInvalidCode, "invalid code");
    const std::int64_t now = clock_();
    // A code is spent by its first use, whether or not it had expired.
    const auto spent = storage_.spendGrant(GrantKind::Code, code);
    // Tested before the plain check below, which is also false when storage failed; only an
    // unknown code is the client's mistake.
    if (spent.failed()) return error(kSystemBusy, "system error");
    if (!spent) return error(kInvalidCode, "invalid code");
    // The expiry second itself is too late: a code expiring at 1300 passes at 1299 and fails at
    // 1300. Its row is gone by now, so sending it again gives kInvalidCode.
    if (spent->expires <= now) return error(kCodeUsed, "code been used or expired");
    const auto token = randomHex(32);
    const auto refresh = randomHex(32);
    if (!token || !refresh) return error(kSystemBusy, "system error");
    // Carries the identity over from the code, so userInfo() can answer from the token's grant
    // alone.
    Grant access = *spent;
    access.expires = now + config_.accessLifetimeSeconds;
    if (auto refused =
            refusal(storage_.storeGrant(GrantKind::Access, *token, access, now, kMaxOutstanding),
                    "too many tokens"))
        return *refused;
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    put(w, "access_token", *token);
    w.Key("expires_in");
    w.Int64(config_.accessLifetimeSeconds);
    put(w, "refresh_token", *refresh);
    put(w, "openid", access.openid);
    put(w, "scope", "snsapi_userinfo");
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string SignInService::userInfo(const std::string& accessToken,
                                    const std::string& openid) const {
    const std::int64_t now = clock_();
    // An empty token skips the database and ends like an unknown one.
    const auto grant = accessToken.empty() ? Stored<Grant>::missing()
                                           : storage_.findGrant(GrantKind::Access, accessToken);
    if (grant.failed()) return error(kSystemBusy, "system error");
    if (!grant) return error(kInvalidCredential, "invalid credential");
    if (grant->expires <= now) return error(kAccessTokenExpired, "access_token expired");
    const Grant& p = *grant;
    if (p.openid != openid) return error(kInvalidOpenid, "invalid openid");
    rapidjson::StringBuffer buffer;
    Writer w(buffer);
    w.StartObject();
    put(w, "openid", p.openid);
    put(w, "nickname", p.nickname);
    w.Key("sex");
    // A grant holds only the open id, nickname and picture besides its expiry, so the other
    // profile keys go out with fixed values.
    w.Int(0);
    put(w, "province", "");
    put(w, "city", "");
    put(w, "country", "");
    put(w, "headimgurl", p.headimgurl);
    w.Key("privilege");
    w.StartArray();
    w.EndArray();
    put(w, "unionid", p.openid);
    w.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

// Applies userInfo()'s tests but folds unknown, expired, mismatched and failed lookups into false,
// so the caller cannot tell an outage from a bad token.
bool SignInService::confirms(const std::string& accessToken, const std::string& openid) const {
    if (accessToken.empty() || openid.empty()) return false;
    const std::int64_t now = clock_();
    const auto grant = storage_.findGrant(GrantKind::Access, accessToken);
    return grant && grant->expires > now && grant->openid == openid;
}

namespace {

WebAnswer json(std::string body, int status = 200) {
    WebAnswer a;
    a.status = status;
    a.body = std::move(body);
    return a;
}

// "o" and 27 hexadecimal digits: the open ids this service makes, and nothing else.
bool isOurOpenid(std::string_view id) {
    // The length test comes first so that id[0] exists. The search starts at 1 because "o" is no
    // hex digit; capital digits fail.
    return id.size() == 28 && id[0] == 'o' &&
           id.find_first_not_of("0123456789abcdef", 1) == std::string_view::npos;
}

}  // namespace

// The handlers capture this, so the service must outlive the server's use of them.
void SignInService::mount(HttpServer& https) const {
    https.route("GET", "/sns/oauth2/access_token", [this](const WebRequest& req) {
        const Form q = Form::parse(req.query);
        return json(
            accessToken(q.text("appid"), q.text("secret"), q.text("code"), q.text("grant_type")));
    });
    https.route("GET", "/sns/userinfo", [this](const WebRequest& req) {
        const Form q = Form::parse(req.query);
        return json(userInfo(q.text("access_token"), q.text("openid")));
    });
    https.route("GET", "/sns/auth", [this](const WebRequest& req) {
        const Form q = Form::parse(req.query);
        return json(confirms(q.text("access_token"), q.text("openid"))
                        ? error(0, "ok")
                        : error(kInvalidCredential, "invalid credential"));
    });
    // Anyone who reaches this endpoint can sign in under any nickname, so it answers only
    // on this machine, where the desktop host runs.
    const auto authorizeHandler = [this](const WebRequest& req) {
        if (req.remoteAddress != "127.0.0.1" && req.remoteAddress != "::1")
            return json(error(kInvalidCredential, "authorisation only from this machine"), 403);
        // The query first, then a form body: the first occurrence of a key counts.
        const Form q = Form::parse(req.body.empty() ? req.query : req.query + "&" + req.body);
        std::string picture = q.text("headimgurl");
        const std::string nickname = q.text("nickname");
        // Without publicUrl the picture stays empty. openidFor() gives here the same id that
        // authorize() will store, so the address names the user's own picture.
        if (picture.empty() && !nickname.empty() && !config_.publicUrl.empty())
            picture = config_.publicUrl + "/dev/headimg/" + openidFor(nickname) + ".png";
        return json(authorize(q.text("appid"), nickname, picture));
    };
    https.route("GET", "/dev/authorize", authorizeHandler);
    https.route("POST", "/dev/authorize", authorizeHandler);
    https.routePrefix("GET", "/dev/headimg/", [](const WebRequest& req) {
        // remove_prefix() must not go past the end, so this relies on routePrefix() passing only
        // paths that start with kPrefix.
        constexpr std::string_view kPrefix = "/dev/headimg/", kSuffix = ".png";
        std::string_view name(req.path);
        name.remove_prefix(kPrefix.size());
        // Strictly longer, so a bare ".png" is no name and the substr() offset cannot wrap below
        // zero.
        const bool png =
            name.size() > kSuffix.size() && name.substr(name.size() - kSuffix.size()) == kSuffix;
        if (png) name.remove_suffix(kSuffix.size());
        if (!png || !isOurOpenid(name)) return json(error(kInvalidCredential, "not found"), 404);
        WebAnswer a;
        a.contentType = "image/png";
        a.body = headPicturePng(std::string(name));
        return a;
    });
    https.setFallback(
        [](const WebRequest&) { return json(error(kInvalidCredential, "not found"), 404); });
    // Gives the server's own refusals the same JSON shape; the status number is not used in the
    // text.
    https.setRefusalBody(
        [](int, std::string_view reason) { return error(kInvalidCredential, reason); });
}

}  // namespace server
