// The whole WeChat sign-in with the development provider, the app's reading of each answer
// and the game server: input is a nickname and a head picture address on two lines. Whatever
// bytes they hold, a nickname the provider takes must come back from each step as it went in
// and end up in the app's stored sign-in, which the game server must then honour.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ServerWorld.h"
#include "net/Answer.h"
#include "net/ServerApi.h"
#include "net/SignIn.h"
#include "platform/KeyValueStore.h"
#include "server/SignInService.h"

namespace {

constexpr std::int64_t kNow = 1'700'000'000;
constexpr const char* kAppId = "wx0123456789abcdef";
constexpr const char* kSecret = "0123456789abcdef0123456789abcdef";

std::string headerValue(const platform::HttpRequest& request, std::string_view name) {
    for (const std::string& line : request.headers)
        if (line.rfind(std::string(name) + ": ", 0) == 0) return line.substr(name.size() + 2);
    return {};
}

// The game server asks whichever provider the current input signs in with.
class CurrentProvider final : public server::AccessTokenVerifier {
  public:
    bool confirms(const std::string& accessToken, const std::string& openid) const override {
        return provider != nullptr && provider->confirms(accessToken, openid);
    }
    const server::SignInService* provider = nullptr;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static CurrentProvider current;
    static fuzzing::ServerWorld world(current, kNow);
    // The provider's clock moves on by hours per input, so the grants of earlier inputs have
    // expired and are dropped instead of piling up in the database.
    static std::int64_t providerNow = kNow;
    providerNow += 3 * 3600;
    const server::SignInService provider({kAppId, kSecret}, *world.storage,
                                         [] { return providerNow; });
    current.provider = &provider;

    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    const std::string nickname(input.substr(0, newline));
    const std::string headimg(newline == std::string_view::npos ? "" : input.substr(newline + 1));

    // The desktop host asks for a code; the bridge trades it for an access token, then asks
    // who the user is.
    const net::Answer code = net::Answer::parse(provider.authorize(kAppId, nickname, headimg));
    if (code.root().getString("code").empty()) {
        FUZZ_CHECK(code.root().getInt("errcode") != 0);
        return 0;
    }
    const net::Answer access = net::Answer::parse(
        provider.accessToken(kAppId, kSecret, code.root().getString("code"), "authorization_code"));
    const std::string accessToken = access.root().getString("access_token");
    const std::string openid = access.root().getString("openid");
    FUZZ_CHECK(!accessToken.empty() && openid == code.root().getString("openid"));
    const net::JsonView user = net::Answer::parse(provider.userInfo(accessToken, openid)).root();
    FUZZ_CHECK(user.getString("openid") == openid);
    FUZZ_CHECK(user.getString("nickname") == nickname);
    FUZZ_CHECK(user.getString("headimgurl") == headimg);

    // The game server's sign-in, answered to the app, stored by it.
    platform::MemoryStore store;
    const net::ServerApi api("http://127.0.0.1:8080", store);
    const platform::HttpRequest wx = api.getWXToken(openid, nickname, headimg, accessToken).http;
    const auto answer =
        world.game->answer("/api/getWXToken", wx.body, headerValue(wx, "Authorization"));
    FUZZ_CHECK(answer.has_value());
    const platform::HttpResponse response{"", true, 200, *answer, ""};
    FUZZ_CHECK(net::acceptSignIn(response, store, true) == net::SignInResult::SignedIn);
    FUZZ_CHECK(store.getString(net::kKeyOpenid) == openid);
    FUZZ_CHECK(store.getString(net::kKeyUname) == nickname);
    FUZZ_CHECK(store.getString(net::kKeyHeadimg) == headimg);

    // The stored sign-in opens the user's own data.
    const platform::HttpRequest info = api.getUserInfo().http;
    const auto infoAnswer =
        world.game->answer("/api/getUserInfo", info.body, headerValue(info, "Authorization"));
    FUZZ_CHECK(infoAnswer.has_value());
    const net::Answer read = net::Answer::parse(*infoAnswer);
    FUZZ_CHECK(read.accepted());
    return 0;
}
