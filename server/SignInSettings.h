#pragma once

#include <string>

#include "board/Parsed.h"
#include "server/SignInService.h"

namespace server {

// The AppID and app secret of the development sign-in service, kept in a small settings
// file ("appid=..." and "secret=..." lines) readable by its owner only. A missing file is
// made with a fresh random AppID ("wx" and 16 hex digits) and secret (32 hex digits), the
// shapes the app expects; the app's configuration takes the same two values.
board::Parsed<SignInConfig> loadSignInSettings(const std::string& path);

}  // namespace server
