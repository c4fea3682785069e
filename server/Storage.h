#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/Sqlite.h"

namespace server {

struct User {
    std::int64_t id = 0;
    std::string openid;
    std::string uname;
    std::string headimg;
    std::int64_t studySeconds = 0;
};

// A user and the token just issued to them; the token exists in the clear only here.
struct SignIn {
    User user;
    std::string token;
};

struct TokenPolicy {
    std::int64_t lifetimeSeconds = 30LL * 24 * 3600;
    // How long after expiry a token may still be traded in for a fresh one.
    std::int64_t renewalGraceSeconds = 7LL * 24 * 3600;
};

struct FolderRow {
    std::int64_t id = 0;
    std::string name;
    bool isNew = false;
    std::string dateStr;
};

struct CollectionRow {
    std::int64_t id = 0;
    std::string name;
    std::int64_t size = 0;
};

struct GameSummary {
    std::string event;
    std::string title;
    std::int64_t plies = 0;
    bool marked = false;
};

struct CollectionGames {
    std::string title;
    std::vector<GameSummary> games;
};

struct GameRecord {
    std::string event;
    std::string title;
    std::int64_t collectionSize = 0;
    std::string recordJson;
};

struct EndgameLevel {
    std::int64_t id = 0;
    std::int64_t pid = 0;
    std::int64_t level = 0;
    std::string name;
    std::string fen;
    std::int64_t target = 0;
};

enum class MarkState { Marked, Unmarked, NoSuchGame, Failed };

// Every query of the game server. Each call borrows one connection from a small pool, so
// request threads read in parallel (WAL) while writes queue on SQLite's lock.
class Storage {
  public:
    // Opens the file and creates the schema; nothing (and `error` set) when that fails.
    static std::unique_ptr<Storage> open(const std::string& path, std::string& error,
                                         TokenPolicy policy = {});
    ~Storage();
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    const std::string& path() const { return path_; }

    // Registers or updates the user of an open id and issues a fresh token, replacing the
    // user's older ones.
    std::optional<SignIn> signIn(const std::string& openid, const std::string& uname,
                                 const std::string& headimg, std::int64_t now);
    // Re-issues a token for `openid` only when `presented` is a token of that same user
    // that is current or expired less than the grace period ago.
    std::optional<SignIn> renew(const std::string& openid, const std::string& presented,
                                std::int64_t now);
    // The user a current token belongs to. Also accrues study time: a request within
    // 15 minutes of the previous one counts the gap as study.
    std::optional<User> authenticate(const std::string& token, std::int64_t now);

    std::vector<FolderRow> folders(std::int64_t cblType, std::int64_t offset, std::int64_t limit);
    std::vector<CollectionRow> collections(std::int64_t cblType, std::int64_t folder,
                                           std::int64_t offset, std::int64_t limit);
    std::optional<CollectionGames> collectionGames(std::int64_t collection, std::int64_t userId);
    // The game at a 0-based position of a collection.
    std::optional<GameRecord> game(std::int64_t collection, std::int64_t position);
    // Toggles the user's mark on the game at a 0-based position.
    MarkState toggleMark(std::int64_t userId, std::int64_t collection, std::int64_t position,
                         std::int64_t now);

    std::vector<EndgameLevel> endgameLevels(std::int64_t pid);
    std::optional<EndgameLevel> endgameLevel(std::int64_t id);
    std::vector<std::int64_t> solvedLevels(std::int64_t userId, std::int64_t pid);
    bool markSolved(std::int64_t userId, std::int64_t levelId, std::int64_t now);

    // True when the library holds no game and no endgame level (first start).
    bool libraryEmpty();

    // A connection of the pool, returned on destruction.
    class Lease {
      public:
        Lease(Storage& owner, std::unique_ptr<Database> db) : owner_(owner), db_(std::move(db)) {}
        ~Lease() { owner_.release(std::move(db_)); }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Database& operator*() { return *db_; }
        Database* operator->() { return db_.get(); }
        explicit operator bool() const { return db_ && db_->ok(); }

      private:
        Storage& owner_;
        std::unique_ptr<Database> db_;
    };
    Lease lease();

  private:
    Storage(std::string path, TokenPolicy policy) : path_(std::move(path)), policy_(policy) {}
    void release(std::unique_ptr<Database> db);
    std::optional<SignIn> issue(Database& db, const User& user, std::int64_t now);

    std::string path_;
    TokenPolicy policy_;
    std::mutex poolMutex_;
    std::vector<std::unique_ptr<Database>> pool_;
};

}  // namespace server
