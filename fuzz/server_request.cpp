// The game server's request handling without HTTP: a path, the "Authorization" header and a
// form body, over a small library in a real database. Input is three lines: path, header,
// body; "@T" in the header or body stands for a current token and "@U" for its user's id, so
// the fuzzer gets past sign-in. Every answer of a known path must be a JSON object with an
// integer "status", and no request may break the next one's sign-in.
#include <unistd.h>

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "board/PositionText.h"
#include "fuzz/FuzzCheck.h"
#include "server/GameServer.h"
#include "server/LibraryWriter.h"
#include "server/RecordWriter.h"
#include "server/Storage.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kNow = 1'700'000'000;

// The sign-in provider confirms "ok-<openid>" only.
class Verifier final : public server::AccessTokenVerifier {
  public:
    bool confirms(const std::string& accessToken, const std::string& openid) const override {
        return accessToken == "ok-" + openid;
    }
};

// One category with a folder, two collections of games and an endgame collection.
bool seed(const std::string& db) {
    server::LibraryWriter w(db);
    if (!w.begin() || !w.category(1, "赛事对局", true) || !w.category(4, "实战残局", false))
        return false;
    const auto folder = w.folder(1, "全国赛", 0, true, "2013年");
    if (!folder) return false;
    const auto c1 = w.collection(1, *folder, "个人赛", 0);
    const auto c2 = w.collection(4, 0, "残局", 0);
    if (!c1 || !c2) return false;
    const std::vector<std::vector<std::string_view>> lines = {
        {"h2e2", "h9g7", "h0g2"}, {"b2e2", "b9c7"}, {"c3c4"}};
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const server::RecordHeader h{"title", "event", "A00", "红", "黑", 1};
        const auto built =
            server::buildRecord(h, board::Position{board::startGrid(), board::kRed}, lines[i]);
        if (!built) return false;
        const auto id =
            w.game("g" + std::to_string(i), h.event, h.title, built->plies, built->json);
        if (!id || !w.addToCollection(i < 2 ? *c1 : *c2, *id)) return false;
    }
    if (!w.endgameCollection(1, "适情雅趣")) return false;
    for (int level = 1; level <= 2; ++level)
        if (!w.endgameLevel(1, level, "第" + std::to_string(level) + "局",
                            "4k4/9/9/9/9/9/9/9/4P4/3K5 w - - 0 1", 1, "e" + std::to_string(level)))
            return false;
    return w.commit();
}

struct World {
    World() {
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder = base / ("tavlon-fuzz-server-" + std::to_string(::getpid()));
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
        const std::string db = (folder / "game.db").string();
        FUZZ_CHECK(seed(db));
        std::string error;
        storage = server::Storage::open(db, error);
        FUZZ_CHECK(storage != nullptr);
        game = std::make_unique<server::GameServer>(*storage, verifier, [] { return kNow; });
    }
    ~World() {
        game.reset();
        storage.reset();
        std::error_code ec;
        fs::remove_all(folder, ec);
    }
    fs::path folder;
    Verifier verifier;
    std::unique_ptr<server::Storage> storage;
    std::unique_ptr<server::GameServer> game;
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
    static World world;
    const auto signIn = world.storage->signIn("o-fuzz", "fuzz", "", kNow);
    FUZZ_CHECK(signIn.has_value());
    const std::string uid = std::to_string(signIn->user.id);

    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string path(line(rest));
    const std::string authorization = replaced(line(rest), signIn->token, uid);
    const std::string body = replaced(rest, signIn->token, uid);
    if (const auto answer = world.game->answer(path, body, authorization)) statusOf(*answer);

    // Whatever the request did, a fresh sign-in still works.
    const auto after = world.storage->signIn("o-fuzz", "fuzz", "", kNow);
    FUZZ_CHECK(after.has_value());
    const auto info = world.game->answer("/api/getUserInfo", "uid=" + uid, after->token);
    FUZZ_CHECK(info && statusOf(*info) == 1);
    return 0;
}
