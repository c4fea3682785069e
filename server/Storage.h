#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/PositionText.h"
#include "server/Database.h"
#include "server/FaultLog.h"
#include "server/OpeningIndex.h"
#include "server/StudyClock.h"
#include "server/WriteQueue.h"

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
// What a signed-in request is, for study time: only studying counts.
enum class Activity { Study, Other };

// What the development sign-in service hands out (SignInService.h): one-use codes and access
// tokens. They live in the database, so a sign-in begun on one server can end on another.
enum class GrantKind : std::int64_t { Code = 1, Access = 2 };
struct Grant {
    std::string openid;
    std::string nickname;
    std::string headimgurl;
    std::int64_t expires = 0;
};
enum class GrantStored { Stored, Full, Failed };

// What a storage call found: a value, nothing by that name, or a failure of the storage
// itself (a full disk, a damaged file, a lock held too long). A failure is never reported as
// "no such thing": the request was sound, the server could not serve it.
enum class Outcome { Found, Missing, Failed };

// What a call returns when the storage itself failed: the failure of any result type.
struct StorageFailure {
    operator Outcome() const { return Outcome::Failed; }
    operator MarkState() const { return MarkState::Failed; }
};

template <class T>
class Stored {
  public:
    // Implicit, so a call returns what it found as it stands.
    Stored(T value) : outcome_(Outcome::Found), value_(std::move(value)) {}
    Stored(StorageFailure) : outcome_(Outcome::Failed) {}
    static Stored missing() { return Stored(Outcome::Missing); }

    Outcome outcome() const { return outcome_; }
    bool failed() const { return outcome_ == Outcome::Failed; }
    explicit operator bool() const { return outcome_ == Outcome::Found; }
    const T& operator*() const { return *value_; }
    T& operator*() { return *value_; }
    const T* operator->() const { return &*value_; }

  private:
    explicit Stored(Outcome outcome) : outcome_(outcome) {}
    Outcome outcome_;
    std::optional<T> value_;
};

struct StorageSettings {
    TokenPolicy tokens;
    // Where storage failures are reported, once per cause; the server log by default.
    std::function<void(std::string_view line)> log;
    // How often study time noted by token checks is written out.
    std::chrono::milliseconds studyWriteInterval{2000};
    // How often the write-ahead log is folded into the database file, away from the writes.
    std::chrono::milliseconds checkpointInterval{200};
    // The most reading connections open at once (the server: one per request thread and one
    // for upkeep); a read waits for one to come back. 0: one for every thread that asks.
    std::size_t connections = 0;
};

// Every query of the game server; the one module that knows the database (a SQLite file or a
// PostgreSQL server, Database.h). Each read borrows one connection from a small pool, so
// request threads read in parallel. Writes go through one queue that runs those waiting
// together, in one short transaction. Nothing another server over the same database would
// need stays here: study time is counted against the database's last moment when written.
class Storage {
  public:
    // Opens the file or connects to the server (`location`: a path or a postgresql:// URL),
    // checks that it is a sound database of ours (or empty) and brings its schema up to date;
    // nothing (and `error` set, a message for the person who started the server) when it is
    // damaged, foreign, of a newer version or cannot be opened.
    static std::unique_ptr<Storage> open(const std::string& location, std::string& error,
                                         StorageSettings settings = {});
    ~Storage();  // writes out the study time still pending
    Storage(const Storage&) = delete;
    Storage& operator=(const Storage&) = delete;

    const std::string& path() const { return path_; }

    // Registers or updates the user of an open id and issues a fresh token, replacing the
    // user's older ones.
    Stored<SignIn> signIn(const std::string& openid, const std::string& uname,
                          const std::string& headimg, std::int64_t now);
    // Re-issues a token for `openid` only when `presented` is a token of that same user
    // that is current or expired less than the grace period ago; missing otherwise.
    Stored<SignIn> renew(const std::string& openid, const std::string& presented, std::int64_t now);
    // The user a current token belongs to, with the study time stored so far. A read only:
    // a request of studying is noted for study time, which is written out later.
    Stored<User> authenticate(const std::string& token, std::int64_t now, Activity activity);

    Stored<std::vector<FolderRow>> folders(std::int64_t cblType, std::int64_t offset,
                                           std::int64_t limit);
    Stored<std::vector<CollectionRow>> collections(std::int64_t cblType, std::int64_t folder,
                                                   std::int64_t offset, std::int64_t limit);
    Stored<CollectionGames> collectionGames(std::int64_t collection, std::int64_t userId);
    // The game at a 0-based position of a collection.
    Stored<GameRecord> game(std::int64_t collection, std::int64_t position);
    // Toggles the user's mark on the game at a 0-based position.
    MarkState toggleMark(std::int64_t userId, std::int64_t collection, std::int64_t position,
                         std::int64_t now);

    // Deletes the user's account with everything kept of them (tokens, marks, solved
    // endgames, the profile and its study time, also what is not written out yet), in one
    // write; missing when there is no such user.
    Outcome cancelAccount(std::int64_t userId);

    Stored<std::vector<EndgameLevel>> endgameLevels(std::int64_t pid);
    Stored<EndgameLevel> endgameLevel(std::int64_t id);
    Stored<std::vector<std::int64_t>> solvedLevels(std::int64_t userId, std::int64_t pid);
    // Found when the level exists (solved now or before), missing when it does not.
    Outcome markSolved(std::int64_t userId, std::int64_t levelId, std::int64_t now);

    // The moves the library's games played from a position, most played first (empty: none
    // came by); the index itself is OpeningIndex.h.
    Stored<std::vector<OpeningMove>> openingMoves(const board::Position& position);

    // Keeps a grant under its secret (stored as a digest), after dropping the expired ones of
    // its kind; full when `limit` of them are outstanding.
    GrantStored storeGrant(GrantKind kind, const std::string& secret, const Grant& grant,
                           std::int64_t now, std::size_t limit);
    // Takes a grant out, whether or not it has expired: a code works once, on any server.
    Stored<Grant> spendGrant(GrantKind kind, const std::string& secret);
    // The grant kept under a secret, expired or not.
    Stored<Grant> findGrant(GrantKind kind, const std::string& secret);

    // True when the library holds no game and no endgame level (first start).
    bool libraryEmpty();

    // Writes the study time noted so far; false when the write failed (it is kept for the
    // next one). Runs by itself every few seconds.
    bool writeStudyTime();

  private:
    class Lease;
    Storage(std::string path, StorageSettings settings);
    Lease lease();
    void release(std::unique_ptr<Database> db);
    Stored<SignIn> issue(Database& db, const User& user, std::int64_t now);
    // Logs the cause once and answers a failure.
    StorageFailure fault(std::string_view where, std::string_view cause);
    bool writeFailed(std::string_view where, std::string_view cause);  // the same, in a write
    void upkeep(std::stop_token stop);

    std::string path_;
    StorageSettings settings_;
    FaultLog faults_;
    StudyClock study_;
    std::mutex poolMutex_;
    std::condition_variable poolReturned_;
    std::vector<std::unique_ptr<Database>> pool_;
    std::size_t open_ = 0;  // connections made and not yet dropped, lent out or in the pool
    WriteQueue writes_;
    std::mutex wakeMutex_;
    std::condition_variable_any wake_;
    std::jthread upkeepThread_;  // last: stopped before the members it uses go
};

}  // namespace server
