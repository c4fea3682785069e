/*
 * Seeds a small game library into a fresh database file, then opens that file as storage and runs
 * a game server on top of it for fuzz targets. Seeding finishes and its writer is gone before the
 * storage opens the file. A failed step aborts through FUZZ_CHECK, so a target does not run
 * against a half-built world.
 */
#pragma once

#include <unistd.h>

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

namespace fuzzing {

// One category with a folder, two collections of games and an endgame collection.
inline bool seedLibrary(const std::string& db) {
    // Every early return below leaves before commit, the last step.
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
        // Games g0 and g1 go to the first collection, g2 to the endgame one.
        if (!id || !w.addToCollection(i < 2 ? *c1 : *c2, *id)) return false;
    }
    if (!w.endgameCollection(1, "适情雅趣")) return false;
    for (int level = 1; level <= 2; ++level)
        if (!w.endgameLevel(1, level, "第" + std::to_string(level) + "局",
                            "4k4/9/9/9/9/9/9/9/4P4/3K5 w - - 0 1", 1, "e" + std::to_string(level)))
            return false;
    return w.commit();
}

// The game server over a small library in a real database, in memory when the system has a
// memory file system; the database goes when the process ends.
struct ServerWorld {
    ServerWorld(const server::AccessTokenVerifier& verifier, std::int64_t now) {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::path base =
            fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        // The process id keeps parallel fuzzers apart; two worlds alive in one process would share
        // this folder, and the second would delete the first's database.
        folder = base / ("tavlon-fuzz-server-" + std::to_string(::getpid()));
        // Clears what an earlier process with the same id left, so seeding starts from an empty
        // folder.
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
        const std::string db = (folder / "game.db").string();
        FUZZ_CHECK(seedLibrary(db));
        std::string error;
        storage = server::Storage::open(db, error);
        FUZZ_CHECK(storage != nullptr);
        // The clock is frozen at `now`, so an input replays with the same time.
        game = std::make_unique<server::GameServer>(*storage, verifier, [now] { return now; });
    }
    // Teardown runs in reverse: the server before the storage it was built on, then the files.
    ~ServerWorld() {
        game.reset();
        storage.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }
    // A copy's destructor would remove the folder still in use.
    ServerWorld(const ServerWorld&) = delete;
    ServerWorld& operator=(const ServerWorld&) = delete;

    std::filesystem::path folder;
    std::unique_ptr<server::Storage> storage;
    std::unique_ptr<server::GameServer> game;
};

}  // namespace fuzzing
