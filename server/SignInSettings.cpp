/*
 * Reads the AppID and secret from a text file, or makes and stores a random pair when the file
 * cannot be opened, so that later starts find the same identity.
 */
#include "server/SignInSettings.h"

#include <fstream>
#include <sstream>

#include "server/Certificate.h"
#include "server/Secrets.h"

namespace server {

board::Parsed<SignInConfig> loadSignInSettings(const std::string& path) {
    std::ifstream in(path);
    if (!in) {
        const auto id = randomHex(8);
        const auto secret = randomHex(16);
        if (!id || !secret) return board::Parsed<SignInConfig>::fail("no random source");
        SignInConfig config{"wx" + *id, *secret};
        const std::string text =
            "# Development sign-in service: AppID and app secret.\n"
            "appid=" +
            config.appId + "\nsecret=" + config.secret + "\n";
        // Stored before it is returned, so a pair that could not be kept is not used.
        if (!writeFileAtomically(path, text, 0600))
            return board::Parsed<SignInConfig>::fail("cannot write " + path);
        return board::Parsed<SignInConfig>::ok(config);
    }
    SignInConfig config;
    std::string line;
    while (std::getline(in, line)) {
        // Only a line that starts with the key counts. What follows is taken as it stands, spaces
        // included, and the last of repeated lines wins.
        if (line.rfind("appid=", 0) == 0) config.appId = line.substr(6);
        if (line.rfind("secret=", 0) == 0) config.secret = line.substr(7);
    }
    if (config.appId.empty() || config.secret.empty())
        return board::Parsed<SignInConfig>::fail(path + " lacks an appid= or secret= line");
    return board::Parsed<SignInConfig>::ok(config);
}

}  // namespace server
