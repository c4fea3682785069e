#pragma once

#include <cstdint>
#include <string>

#include "server/GameServer.h"
#include "server/Storage.h"

namespace server {

class HttpServer;

struct SignInConfig {
    std::string appId;
    std::string secret;
    // The service's address as clients reach it ("https://host:port": its own, or a load
    // balancer's in front of several), the base of the head pictures it generates; never taken
    // from a request, whose Host header anyone can write.
    std::string publicUrl = {};
    std::int64_t codeLifetimeSeconds = 300;
    std::int64_t accessLifetimeSeconds = 7200;
};

// Development stand-in for the WeChat OAuth provider. It answers the two endpoints the
// app's bridge calls, with their query keys, and lets the desktop host obtain an
// authorisation code for a nickname of its choosing. Codes work once; AppID and secret are
// checked. Codes and access tokens live in the storage's database (as digests), so several
// servers over one database are one provider: a code from one is taken by another.
class SignInService : public AccessTokenVerifier {
  public:
    SignInService(SignInConfig config, Storage& storage, Clock clock = systemSeconds)
        : config_(std::move(config)), storage_(storage), clock_(std::move(clock)) {}

    // GET /sns/oauth2/access_token, /sns/userinfo, /sns/auth and /dev/authorize.
    void mount(HttpServer& https) const;

    bool confirms(const std::string& accessToken, const std::string& openid) const override;

    // The JSON answers, independent of HTTP (each takes the request's query values).
    std::string authorize(const std::string& appId, const std::string& nickname,
                          const std::string& headimgurl) const;
    std::string accessToken(const std::string& appId, const std::string& secret,
                            const std::string& code, const std::string& grantType) const;
    std::string userInfo(const std::string& accessToken, const std::string& openid) const;

    // The open id this provider gives a nickname: stable, so a nickname is one user.
    std::string openidFor(const std::string& nickname) const;

  private:
    SignInConfig config_;
    Storage& storage_;
    Clock clock_;
};

}  // namespace server
