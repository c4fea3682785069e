#pragma once

#include <string_view>

#include "net/WXAPIManager.h"

namespace app {

// What the user is told when a sign-in stops short, so they know whether to try again, check
// the network or wait.
inline constexpr std::string_view kServerUnreachable = "无法连接服务器，请检查网络后重试";
inline constexpr std::string_view kSignInTimedOut = "登录超时，请重试";

constexpr std::string_view signInFailureText(net::SignInFailure why) {
    switch (why) {
        case net::SignInFailure::HostUnavailable:
            return "无法启动微信登录，请重试";
        case net::SignInFailure::NotAuthorised:
            return "微信授权未完成，请重试";
        case net::SignInFailure::NotConfigured:
            return "微信登录暂不可用，请稍后再试";
        case net::SignInFailure::WeChatUnreachable:
            return "无法连接微信，请检查网络后重试";
        case net::SignInFailure::ServerUnreachable:
            return kServerUnreachable;
        case net::SignInFailure::Refused:
            break;
    }
    return "登录失败，请重试";
}

}  // namespace app
