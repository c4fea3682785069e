#pragma once

#include <string>
#include <string_view>

#include "net/Answer.h"
#include "platform/KeyValueStore.h"

namespace net {

// Settings keys of the stored sign-in.
inline constexpr std::string_view kKeyOpenid = "openid";
inline constexpr std::string_view kKeyToken = "token";
inline constexpr std::string_view kKeyUid = "uid";
inline constexpr std::string_view kKeyUname = "uname";
inline constexpr std::string_view kKeyHeadimg = "headimg";
inline constexpr std::string_view kKeyLogout = "logout";
inline constexpr std::string_view kKeyCurLayerPos = "curLayerPos";

// The sign-in a server answer issues, from its "user" object.
struct SignIn {
    std::string uid;  // decimal text of "id"; "0" when missing
    std::string openid;
    std::string token;
    std::string uname;
    std::string headimg;
};

SignIn readSignIn(const JsonView& user);

// Writes "uid", "openid", "token", "uname", "headimg" in that order, then "curLayerPos" = "0"
// so the tab container opens on its first page.
void storeSignIn(platform::KeyValueStore& store, const SignIn& signIn);

// Forgets the whole stored sign-in, the open id included, so that the next start asks for a
// WeChat sign-in afresh ("logout" = "1"): what an account that no longer exists leaves.
void forgetSignIn(platform::KeyValueStore& store);

// What a sign-in answer ("/api/getOldToken", "/api/getWXToken") came to.
enum class SignInResult {
    NoAnswer,  // the transfer failed
    Refused,   // an answer, but not a JSON object with "status" 1
    SignedIn,  // stored
};

// Reads a sign-in answer and, on status 1, stores the sign-in from its "user" object (then
// "logout" = "0" when `clearLogout`: the login scene and the WeChat flow do, the launch
// refresh does not).
SignInResult acceptSignIn(const platform::HttpResponse& response, platform::KeyValueStore& store,
                          bool clearLogout);

}  // namespace net
