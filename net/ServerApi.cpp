/*
 * Turns calls such as getCblList() into complete HTTP requests and, as a separate step, sends
 * them. A builder lays out its form text, reads what belongs to the user from the key-value store
 * and hands the text to post(), which adds the address, the token header and the time-outs.
 * headPicture() bypasses post() because it fetches a stored address by GET. The caller passes the
 * result to send(), which attaches the handler and gives the request to the shared client. A
 * request keeps the token it was built with, so build it after a new sign-in has been stored, not
 * before.
 */
#include "net/ServerApi.h"

#include "net/FormBody.h"
#include "net/NetConfig.h"
#include "net/SignIn.h"
#include "platform/http/HttpClient.h"

namespace net {
namespace {

void setTimeouts(platform::HttpRequest& request, ApiTimeouts timeouts) {
    request.connectTimeout = timeouts.connect;
    request.readTimeout = timeouts.read;
}

}  // namespace

ApiRequest ServerApi::post(std::string_view path, std::string body, bool signedIn,
                           ApiTimeouts timeouts) const {
    ApiRequest request;
    request.http.method = platform::HttpMethod::Post;
    request.http.url = baseUrl_ + std::string(path);
    request.http.tag = std::string(path);
    // The token goes bare after the colon: no scheme word, no quotes; blank when none.
    if (signedIn) request.http.headers.push_back("Authorization: " + stored(kKeyToken));
    request.http.body = std::move(body);
    setTimeouts(request.http, timeouts);
    return request;
}

ApiRequest ServerApi::getOldToken() const {
    // An open id is no secret; the stored token is what shows the caller is that user.
    return post("/api/getOldToken", FormBody().add("openid=", stored(kKeyOpenid)).text(), true,
                kRequestTimeouts);
}

// The user's details come in as arguments because nothing is stored until the server accepts them.
// For the same reason no Authorization header is sent: a token still in the store would belong to
// an earlier sign-in.
ApiRequest ServerApi::getWXToken(std::string_view openid, std::string_view uname,
                                 std::string_view headimg, std::string_view accessToken) const {
    // The access token comes last, after the fields every server knows, so the server can
    // ask WeChat whether the open id really belongs to it.
    FormBody body;
    body.add("openid=", openid)
        .add("&uname=", uname)
        .add("&headimg=", headimg)
        .add("&access_token=", accessToken);
    return post("/api/getWXToken", body.text(), false, kRequestTimeouts);
}

ApiRequest ServerApi::getUserInfo() const {
    // This body starts with "&"; servers expect it that way.
    return post("/api/getUserInfo", FormBody().add("&uid=", stored(kKeyUid)).text(), true,
                kRequestTimeouts);
}

ApiRequest ServerApi::cancelAccount() const {
    return post("/api/cancelAccount", FormBody().add("uid=", stored(kKeyUid)).text(), true,
                kRequestTimeouts);
}

ApiRequest ServerApi::getFolderList(int cblType, int pgno, int pgsz) const {
    FormBody body;
    // Each key text carries its own separator, so only the first goes without "&": type 1, page 2,
    // size 20 become "cblType=1&pgno=2&pgsz=20". A field put in front must take over that role.
    body.add("cblType=", cblType).add("&pgno=", pgno).add("&pgsz=", pgsz);
    return post("/api/getFolderList", body.text(), true, kRequestTimeouts);
}

ApiRequest ServerApi::getCblList(int cblType, int pgno, int pgsz, int folder) const {
    FormBody body;
    // "uid" stands second here, while getCbrList() and getMyEndGameList() put it last. The order
    // belongs to the endpoint, so don't align them.
    body.add("cblType=", cblType)
        .add("&uid=", stored(kKeyUid))
        .add("&pgno=", pgno)
        .add("&pgsz=", pgsz)
        .add("&folder=", folder);
    return post("/api/getCblList", body.text(), true, kCollectionListTimeouts);
}

ApiRequest ServerApi::getCbrList(int cblIndex) const {
    FormBody body;
    body.add("cblIndex=", cblIndex).add("&uid=", stored(kKeyUid));
    return post("/api/getCbrList", body.text(), true, kRequestTimeouts);
}

// The body names no user; the token header alone ties the request to one.
ApiRequest ServerApi::getCbrInfo(int cblIndex, int cbrIndex) const {
    FormBody body;
    body.add("cblIndex=", cblIndex).add("&cbrIndex=", cbrIndex);
    return post("/api/getCbrInfo", body.text(), true, kRequestTimeouts);
}

ApiRequest ServerApi::operMyLabel(int cblIndex, int cbrIndex) const {
    FormBody body;
    body.add("cblIndex=", cblIndex).add("&cbrIndex=", cbrIndex).add("&uid=", stored(kKeyUid));
    return post("/api/operMyLabel", body.text(), true, kRequestTimeouts);
}

ApiRequest ServerApi::getMyEndGameList(int pid) const {
    FormBody body;
    body.add("pid=", pid).add("&uid=", stored(kKeyUid));
    return post("/api/getMyEndGameList", body.text(), true, kRequestTimeouts);
}

ApiRequest ServerApi::getEndGameInfo(int endId) const {
    return post("/api/getEndGameInfo", FormBody().add("endId=", endId).text(), true,
                kRequestTimeouts);
}

ApiRequest ServerApi::setMyEndGame(int endId) const {
    FormBody body;
    body.add("endId=", endId).add("&uid=", stored(kKeyUid));
    return post("/api/setMyEndGame", body.text(), true, kRequestTimeouts);
}

ApiRequest ServerApi::getOpeningStats(std::string_view fen) const {
    return post("/api/getOpeningStats", FormBody().add("fen=", fen).text(), true,
                kRequestTimeouts);
}

std::optional<ApiRequest> ServerApi::headPicture() const {
    const std::string address = stored(kKeyHeadimg);
    // After forgetSignIn() the stored address is empty and fails this check, so callers must be
    // ready for no request at all.
    if (!isWebAddress(address)) return std::nullopt;
    ApiRequest request;
    request.http.method = platform::HttpMethod::Get;
    // This may be any host, and going through post() would hand it the user's token.
    request.http.url = address;
    request.http.tag = "headimg";
    request.http.maxBodyBytes = kHeadPictureMaxBytes;
    setTimeouts(request.http, kRequestTimeouts);
    return request;
}

// The owner is held weakly, so a pending request does not keep a closed scene alive.
std::uint64_t ServerApi::send(ApiRequest request, std::weak_ptr<const void> owner,
                              platform::HttpHandler handler) {
    request.http.owner = std::move(owner);
    return send(std::move(request), std::move(handler));
}

// The request is used up by sending; to repeat it, build a new one. Without an owner, whatever the
// handler captures must outlive the answer.
std::uint64_t ServerApi::send(ApiRequest request, platform::HttpHandler handler) {
    request.http.handler = std::move(handler);
    return platform::HttpClient::shared()->send(std::move(request.http));
}

}  // namespace net
