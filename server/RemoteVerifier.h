#pragma once

#include <string>

#include "platform/http/HttpClient.h"
#include "server/GameServer.h"

namespace server {

// Confirms access tokens with a sign-in provider over HTTPS ("/sns/auth" with the keys
// "access_token" and "openid"; "errcode" 0 means the token belongs to the open id). Used
// when the app signs in with a provider other than this server's own development service.
//
// The provider is outside this server's control: its answer is read with a cap on its size
// and nesting, and the whole exchange has a deadline, so a broken or hostile provider costs a
// refused sign-in, never the server.
class RemoteVerifier : public AccessTokenVerifier {
  public:
    // A few hundred bytes are a real answer; a sign-in waits on it, so it must be quick.
    static platform::HttpClientOptions defaultLimits();

    // `baseUrl` is "https://host[:port]"; `caFile`, when not empty, is trusted in addition
    // to the system's certificates.
    RemoteVerifier(std::string baseUrl, std::string caFile,
                   platform::HttpClientOptions limits = defaultLimits());

    bool confirms(const std::string& accessToken, const std::string& openid) const override;

  private:
    std::string baseUrl_;
    platform::HttpClientOptions limits_;
};

}  // namespace server
