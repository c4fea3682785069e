#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/KeyValueStore.h"
#include "platform/http/HttpRequest.h"

namespace net {

// How long a request may take, set on the request itself: a value never sticks to the shared
// client, so one scene's time-outs cannot reach the next scene's requests.
struct ApiTimeouts {
    std::chrono::milliseconds connect;
    std::chrono::milliseconds read;
};
// Every request: the connection within 6 s, and no stall of more than 15 s in the answer.
inline constexpr ApiTimeouts kRequestTimeouts{std::chrono::milliseconds(6000),
                                              std::chrono::milliseconds(15000)};
// The collection list: a shorter connect, and 10 s of stall, as a long list takes a while.
inline constexpr ApiTimeouts kCollectionListTimeouts{std::chrono::milliseconds(3000),
                                                     std::chrono::milliseconds(10000)};

// A request built by the conventions, ready for send(); its time-outs are in `http`.
struct ApiRequest {
    platform::HttpRequest http;
};

// The one place that builds game-server requests: the address from the base URL, the method,
// the single "Authorization: " header with the stored token, the form body in the endpoint's
// order, the time-outs. Values the signed-in user owns ("token", "uid", "openid",
// "headimg") are read from the store at build time.
class ServerApi {
  public:
    ServerApi(std::string baseUrl, const platform::KeyValueStore& store)
        : baseUrl_(std::move(baseUrl)), store_(store) {}

    // Sign-in. Both also prove who asks: the refresh carries the stored token, the WeChat
    // sign-in the WeChat access token; a server that does not check them ignores them.
    ApiRequest getOldToken() const;
    ApiRequest getWXToken(std::string_view openid, std::string_view uname, std::string_view headimg,
                          std::string_view accessToken) const;

    ApiRequest getUserInfo() const;
    // Deletes the signed-in user's account and everything the server keeps of them.
    ApiRequest cancelAccount() const;
    ApiRequest getFolderList(int cblType, int pgno, int pgsz) const;
    ApiRequest getCblList(int cblType, int pgno, int pgsz, int folder) const;
    ApiRequest getCbrList(int cblIndex) const;
    ApiRequest getCbrInfo(int cblIndex, int cbrIndex) const;
    ApiRequest operMyLabel(int cblIndex, int cbrIndex) const;
    ApiRequest getMyEndGameList(int pid) const;
    ApiRequest getEndGameInfo(int endId) const;
    // Tells the server the signed-in user solved puzzle `endId`, so progress outlives the device.
    ApiRequest setMyEndGame(int endId) const;
    // The opening explorer: the moves the library's games played from a position, given as
    // FEN (board field and side to move).
    ApiRequest getOpeningStats(std::string_view fen) const;
    // The user's head picture: a GET of the stored "headimg" address, no header, and no more
    // than kHeadPictureMaxBytes of answer. None when the address is not a web address: the
    // stored text came from the sign-in provider, and no other kind of address is fetched.
    static constexpr std::size_t kHeadPictureMaxBytes = 1 << 20;
    std::optional<ApiRequest> headPicture() const;

    // Sends on the shared client. With an owner the handler runs only while the owner lives
    // (a scene's lifetime token).
    static std::uint64_t send(ApiRequest request, std::weak_ptr<const void> owner,
                              platform::HttpHandler handler);
    // For senders that live as long as the process (the app shell, the WeChat bridge).
    static std::uint64_t send(ApiRequest request, platform::HttpHandler handler);

  private:
    ApiRequest post(std::string_view path, std::string body, bool signedIn,
                    ApiTimeouts timeouts) const;
    std::string stored(std::string_view key) const { return store_.getString(key); }

    std::string baseUrl_;
    const platform::KeyValueStore& store_;
};

}  // namespace net
