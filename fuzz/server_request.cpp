// The game server's request handling without HTTP: a path, the "Authorization" header and a
// form body, over a small library in a real database. Input is three lines: path, header,
// body; "@T" in the header or body stands for a current token and "@U" for its user's id, so
// the fuzzer gets past sign-in. Every answer of a known path must be a JSON object with an
// integer "status", and no request may break the next one's sign-in.

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzCheck.h"
#include "fuzz/ServerWorld.h"
#include "server/GameServer.h"

namespace {

constexpr std::int64_t kNow = 1'700'000'000;

// The sign-in provider confirms "ok-<openid>" only.
class Verifier final : public server::AccessTokenVerifier {
  public:
    bool confirms(const std::string& accessToken, const std::string& openid) const override {
        return accessToken == "ok-" + openid;
    }
};

std::string replaced(std::string_view text, const std::string& token, const std::string& uid) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '@' && i + 1 < text.size() && (text[i + 1] == 'T' || text[i + 1] == 'U')) {
            out += text[i + 1] == 'T' ? token : uid;
            ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string_view line(std::string_view& rest) {
    const std::size_t end = rest.find('\n');
    const std::string_view first = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return first;
}

// The answer's integer "status"; the answer must be a JSON object that has one.
int statusOf(const std::string& answer) {
    rapidjson::Document doc;
    doc.Parse(answer.c_str(), answer.size());
    FUZZ_CHECK(!doc.HasParseError() && doc.IsObject());
    const auto status = doc.FindMember("status");
    FUZZ_CHECK(status != doc.MemberEnd() && status->value.IsInt());
    return status->value.GetInt();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const Verifier verifier;
    static fuzzing::ServerWorld world(verifier, kNow);
    const auto signIn = world.storage->signIn("o-fuzz", "fuzz", "", kNow);
    FUZZ_CHECK(static_cast<bool>(signIn));
    const std::string uid = std::to_string(signIn->user.id);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string path(line(rest));
    const std::string authorization = replaced(line(rest), signIn->token, uid);
    const std::string body = replaced(rest, signIn->token, uid);
    if (const auto answer = world.game->answer(path, body, authorization)) statusOf(*answer);

    // Whatever the request did, a fresh sign-in still works.
    const auto after = world.storage->signIn("o-fuzz", "fuzz", "", kNow);
    FUZZ_CHECK(static_cast<bool>(after));
    const auto info = world.game->answer("/api/getUserInfo", "uid=" + uid, after->token);
    FUZZ_CHECK(info && statusOf(*info) == 1);
    return 0;
}
