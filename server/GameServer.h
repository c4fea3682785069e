#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "server/Form.h"
#include "server/Storage.h"

namespace server {

class HttpServer;

// Confirms that an OAuth access token was issued to an open id (the sign-in provider).
class AccessTokenVerifier {
  public:
    virtual ~AccessTokenVerifier() = default;
    virtual bool confirms(const std::string& accessToken, const std::string& openid) const = 0;
};

// Status values of refused requests.
inline constexpr int kStatusBadRequest = 0;
inline constexpr int kStatusSignInRefused = -1;
// The request was sound but the server could not read or write its data (a full disk, a
// damaged file): the same answer from every endpoint, and worth trying again later.
inline constexpr int kStatusStorageFailed = -2;

using Clock = std::function<std::int64_t()>;  // seconds since the epoch
std::int64_t systemSeconds();

// The game server's endpoints: one route table, each handler parses its fields, calls one
// storage function and writes the JSON answer.
class GameServer {
  public:
    GameServer(Storage& storage, const AccessTokenVerifier& verifier, Clock clock = systemSeconds)
        : storage_(storage), verifier_(verifier), clock_(std::move(clock)) {}

    // Registers every route, the refusal answers and the unknown-path answer on the server.
    void mount(HttpServer& http, bool logRequests) const;

    // One request, independent of HTTP: the answer body for a path, a form body and the
    // value of the "Authorization" header. Unknown paths answer nothing.
    std::optional<std::string> answer(const std::string& path, const std::string& body,
                                      const std::string& authorization) const;

  private:
    std::string getOldToken(const Form& form, const std::string& authorization) const;
    std::string getWXToken(const Form& form) const;
    std::string getUserInfo(const Form& form, const User& user) const;
    std::string cancelAccount(const Form& form, const User& user) const;
    std::string getFolderList(const Form& form, const User& user) const;
    std::string getCblList(const Form& form, const User& user) const;
    std::string getCbrList(const Form& form, const User& user) const;
    std::string getCbrInfo(const Form& form, const User& user) const;
    std::string operMyLabel(const Form& form, const User& user) const;
    std::string getMyEndGameList(const Form& form, const User& user) const;
    std::string getEndGameInfo(const Form& form, const User& user) const;
    std::string setMyEndGame(const Form& form, const User& user) const;
    // The opening explorer (OpeningAnswer.cpp).
    std::string getOpeningStats(const Form& form, const User& user) const;

    Storage& storage_;
    const AccessTokenVerifier& verifier_;
    Clock clock_;
};

}  // namespace server
