#pragma once

#include <string>

#include "server/GameServer.h"

namespace server {

// Confirms access tokens with a sign-in provider over HTTPS ("/sns/auth" with the keys
// "access_token" and "openid"; "errcode" 0 means the token belongs to the open id). Used
// when the app signs in with a provider other than this server's own development service.
class RemoteVerifier : public AccessTokenVerifier {
  public:
    // `baseUrl` is "https://host[:port]"; `caFile`, when not empty, is trusted in addition
    // to the system's certificates.
    RemoteVerifier(std::string baseUrl, std::string caFile)
        : baseUrl_(std::move(baseUrl)), caFile_(std::move(caFile)) {}

    bool confirms(const std::string& accessToken, const std::string& openid) const override;

  private:
    std::string baseUrl_;
    std::string caFile_;
};

}  // namespace server
