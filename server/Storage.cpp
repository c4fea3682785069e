/*
 * Keeps users, tokens, games, endgames and sign-in grants in a SQL database shared by several
 * threads. Plain lookups lease a pooled connection for the length of the call; changes go as
 * callbacks to writes_.run(), and a callback's true or false says whether its statements worked. A
 * row that is not there comes back as missing() and a database failure as StorageFailure, reported
 * on the way, so callers can tell the two apart. Study time gathers in memory in study_ and is
 * written out by a background thread, which also runs checkpoints, and once more on destruction.
 */
#include "server/Storage.h"

#include "server/AccountDeletion.h"
#include "server/Compression.h"
#include "server/Log.h"
#include "server/Schema.h"
#include "server/Secrets.h"

namespace server {
namespace {

constexpr std::size_t kTokenBytes = 32;   // 256 bits
constexpr std::size_t kPoolLimit = 1024;  // one per request thread at most

// Needs five columns from `first` on, in this order: id, openid, uname, headimg, study_seconds.
// signIn(), renew() and authenticate() each select them so.
User readUser(Statement& st, int first) {
    User u;
    u.id = st.integer(first);
    u.openid = st.text(first + 1);
    u.uname = st.text(first + 2);
    u.headimg = st.text(first + 3);
    u.studySeconds = st.integer(first + 4);
    return u;
}

}  // namespace

// A connection of the pool, returned on destruction.
class Storage::Lease {
  public:
    Lease(Storage& owner, std::unique_ptr<Database> db) : owner_(owner), db_(std::move(db)) {}
    // Runs even when the connection never opened: release() must then take it off open_, or its
    // slot would stay taken and lease() could wait for ever.
    ~Lease() { owner_.release(std::move(db_)); }
    // With no copying or moving, a Lease can only be returned as a fresh temporary, which C++17
    // builds in place, so each connection goes back once.
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;
    Database& operator*() { return *db_; }
    Database* operator->() { return db_.get(); }
    explicit operator bool() const { return db_ && db_->ok(); }
    std::string error() const { return db_ ? db_->error() : "no database connection"; }

  private:
    Storage& owner_;
    std::unique_ptr<Database> db_;
};

// Members are built in the order the class declares them, whatever the order here: settings_ has
// to come before faults_, which reads settings_.log, and path_ before writes_.
Storage::Storage(std::string path, StorageSettings settings)
    : path_(std::move(path)),
      settings_(std::move(settings)),
      faults_(settings_.log ? settings_.log : FaultLog::Sink(logLine)),
      writes_(path_, [this](std::string_view where, std::string_view cause) {
          faults_.report(where, cause);
      }) {}

// Prepares the database on the first connection before the upkeep thread starts, so that thread
// does not meet an unprepared one. On failure it fills `error` and returns null.
std::unique_ptr<Storage> Storage::open(const std::string& path, std::string& error,
                                       StorageSettings settings) {
    std::unique_ptr<Storage> storage(new Storage(path, std::move(settings)));
    auto db = std::make_unique<Database>(path);
    if (!db->ok()) {
        error = "cannot open database " + displayLocation(path) + ": " + db->error();
        return nullptr;
    }
    if (const std::string refused = prepareDatabase(*db); !refused.empty()) {
        error = "database " + displayLocation(path) + " " + refused;
        return nullptr;
    }
    // This connection was not opened through lease(), so it is counted by hand; release() only
    // ever lowers the count.
    storage->open_ = 1;
    storage->release(std::move(db));
    storage->upkeepThread_ =
        std::jthread([raw = storage.get()](std::stop_token stop) { raw->upkeep(stop); });
    return storage;
}

// The thread is joined first, so the last write of study time runs with no upkeep round beside it
// and with every member still alive.
Storage::~Storage() {
    upkeepThread_.request_stop();
    wake_.notify_all();
    if (upkeepThread_.joinable()) upkeepThread_.join();
    writeStudyTime();
}

// Study time and checkpoints, each on its own period, on a thread of their own.
void Storage::upkeep(std::stop_token stop) {
    using Clock = std::chrono::steady_clock;
    auto nextStudy = Clock::now() + settings_.studyWriteInterval;
    auto nextCheckpoint = Clock::now() + settings_.checkpointInterval;
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(wakeMutex_);
            // The condition is always false, so only the earlier deadline or a stop request ends
            // the wait; a stray wake-up does not start a round early.
            wake_.wait_until(lock, stop, std::min(nextStudy, nextCheckpoint), [] { return false; });
        }
        if (stop.stop_requested()) break;
        const auto now = Clock::now();
        if (now >= nextStudy) {
            writeStudyTime();
            // Counted from this round, not from the missed deadline, so a delay causes no burst:
            // due at 60 with a period of 60 but run at 200, the next is at 260.
            nextStudy = now + settings_.studyWriteInterval;
        }
        if (now >= nextCheckpoint) {
            if (auto db = lease(); db && !db->checkpoint())
                fault("folding the log into the database", db->lastError());
            nextCheckpoint = now + settings_.checkpointInterval;
        }
    }
}

// Takes the connection returned last, or opens a new one while fewer than `limit` exist, or waits.
// With a limit of 4 and all four lent out, a fifth caller sleeps until release(). A failed opening
// still gives a Lease, which tests false, so callers check it before use.
Storage::Lease Storage::lease() {
    {
        std::unique_lock lock(poolMutex_);
        // Zero means the built-in limit, not no connections.
        const std::size_t limit = settings_.connections == 0 ? kPoolLimit : settings_.connections;
        poolReturned_.wait(lock, [&] { return !pool_.empty() || open_ < limit; });
        if (!pool_.empty()) {
            auto db = std::move(pool_.back());
            pool_.pop_back();
            return Lease(*this, std::move(db));
        }
        // The slot is reserved under the lock but the connection opened outside it, so a slow
        // opening does not hold the lock and two threads cannot take the same last slot.
        ++open_;
    }
    return Lease(*this, std::make_unique<Database>(path_));
}

// A connection that broke (a server restarted) is dropped, and the next lease opens another.
void Storage::release(std::unique_ptr<Database> db) {
    {
        std::lock_guard lock(poolMutex_);
        if (db && db->ok() && pool_.size() < kPoolLimit)
            pool_.push_back(std::move(db));
        else if (open_ > 0)
            --open_;
    }
    // One waiter can go on in either case: open_ counts idle connections too, so keeping one
    // leaves it unchanged and fills the pool, while dropping one frees a slot.
    poolReturned_.notify_one();
}

// Reports and hands back a StorageFailure, which converts to whichever Stored type the caller
// returns, so one return statement does both.
StorageFailure Storage::fault(std::string_view where, std::string_view cause) {
    faults_.report(where, cause);
    return {};
}

bool Storage::writeFailed(std::string_view where, std::string_view cause) {
    faults_.report(where, cause);
    return false;
}

// Works on the caller's database, so it belongs to the caller's write. All the user's earlier
// tokens go first, which leaves one token per user: a sign-in on a second device ends the first.
// Only the digest is stored; the token itself is handed out in the returned SignIn.
Stored<SignIn> Storage::issue(Database& db, const User& user, std::int64_t now) {
    const auto token = randomHex(kTokenBytes);
    if (!token) return fault("issuing a token", "no random bytes from the system");
    auto drop = db.prepare("DELETE FROM tokens WHERE user_id = ?");
    if (!drop.bind(user.id).run()) return fault("issuing a token", drop.error());
    auto insert =
        db.prepare("INSERT INTO tokens(digest, user_id, issued_at, expires_at) VALUES(?,?,?,?)");
    if (!insert.bind(sha256Hex(*token))
             .bind(user.id)
             .bind(now)
             .bind(now + settings_.tokens.lifetimeSeconds)
             .run())
        return fault("issuing a token", insert.error());
    return SignIn{user, *token};
}

Stored<SignIn> Storage::signIn(const std::string& openid, const std::string& uname,
                               const std::string& headimg, std::int64_t now) {
    if (openid.empty()) return Stored<SignIn>::missing();
    constexpr std::string_view kWhere = "signing in";
    std::optional<SignIn> issued;
    const bool written = writes_.run(kWhere, [&](Database& db) {
        // A known openid keeps its row, with its id, created_at and study time; only name and
        // picture change.
        auto upsert = db.prepare(
            "INSERT INTO users(openid, uname, headimg, created_at) VALUES(?,?,?,?) "
            "ON CONFLICT(openid) DO UPDATE SET uname = excluded.uname, "
            "headimg = excluded.headimg");
        if (!upsert.bind(openid).bind(uname).bind(headimg).bind(now).run())
            return writeFailed(kWhere, upsert.error());
        auto st = db.prepare(
            "SELECT id, openid, uname, headimg, study_seconds FROM users WHERE openid = ?");
        st.bind(openid);
        if (!st.step())
            return writeFailed(kWhere, st.failed() ? st.error() : "the new user is not there");
        const User user = readUser(st, 0);
        // Ends the read before issue() writes on the same connection; the row's values are already
        // copied into `user`.
        st.reset();
        auto fresh = issue(db, user, now);
        if (fresh) issued = *fresh;
        return static_cast<bool>(fresh);
    });
    if (!written || !issued) return StorageFailure{};
    return *issued;
}

// Exchanges a token, current or lately expired, for a new one, provided it belongs to this openid.
// The old token ends with issue().
Stored<SignIn> Storage::renew(const std::string& openid, const std::string& presented,
                              std::int64_t now) {
    if (openid.empty() || presented.empty()) return Stored<SignIn>::missing();
    constexpr std::string_view kWhere = "renewing a sign-in";
    std::optional<SignIn> issued;
    bool refused = false;
    const bool written = writes_.run(kWhere, [&](Database& db) {
        auto st = db.prepare(
            "SELECT u.id, u.openid, u.uname, u.headimg, u.study_seconds FROM tokens t "
            "JOIN users u ON u.id = t.user_id "
            "WHERE t.digest = ? AND u.openid = ? AND t.expires_at + ? > ?");
        // With a grace of 500, a token that expired at 1000 can be renewed at 1499 but not at
        // 1500.
        st.bind(sha256Hex(presented))
            .bind(openid)
            .bind(settings_.tokens.renewalGraceSeconds)
            .bind(now);
        if (!st.step()) {
            if (st.failed()) return writeFailed(kWhere, st.error());
            // A refusal is an answer, not a fault: returning true ends the write normally, and the
            // flag becomes missing() afterwards.
            refused = true;
            return true;
        }
        const User user = readUser(st, 0);
        st.reset();
        auto fresh = issue(db, user, now);
        if (fresh) issued = *fresh;
        return static_cast<bool>(fresh);
    });
    if (!written) return StorageFailure{};
    if (refused) return Stored<SignIn>::missing();
    if (!issued) return StorageFailure{};
    return *issued;
}

// Looks the token up by digest, without renew()'s grace. Study activity is only noted in memory
// here, so checking a token needs no write.
Stored<User> Storage::authenticate(const std::string& token, std::int64_t now, Activity activity) {
    if (token.empty()) return Stored<User>::missing();
    auto db = lease();
    if (!db) return fault("checking a token", db.error());
    auto st = db->prepare(
        "SELECT u.id, u.openid, u.uname, u.headimg, u.study_seconds "
        "FROM tokens t JOIN users u ON u.id = t.user_id "
        "WHERE t.digest = ? AND t.expires_at > ?");
    st.bind(sha256Hex(token)).bind(now);
    if (!st.step()) {
        if (st.failed()) return fault("checking a token", st.error());
        return Stored<User>::missing();
    }
    User user = readUser(st, 0);
    if (activity == Activity::Study) study_.note(user.id, now);
    return user;
}

// take() hands over the noted moments, and after a failed write restore() gives them back, so the
// next round can try again. Having nothing to write counts as success.
bool Storage::writeStudyTime() {
    constexpr std::string_view kWhere = "writing study time";
    const auto visits = study_.take();
    if (visits.empty()) return true;
    const bool written = writes_.run(kWhere, [&](Database& db) {
        // Another server over the same database may write the same user meanwhile: on
        // PostgreSQL the row stays locked from this read to the update (SQLite's writer holds
        // the whole file already). NO KEY UPDATE, as the update itself takes: a plain FOR
        // UPDATE also shuts out the key-share locks that every insert referring to the user
        // (a mark, a token) takes, so another server's batch of those, locking its users in
        // its own order, deadlocked with this one.
        auto read = db.prepare(db.dialect() == Dialect::Postgres
                                   ? "SELECT sitting_start, last_seen FROM users WHERE id = ? "
                                     "FOR NO KEY UPDATE"
                                   : "SELECT sitting_start, last_seen FROM users WHERE id = ?");
        auto write = db.prepare(
            "UPDATE users SET sitting_start = ?, last_seen = ?, "
            "study_seconds = study_seconds + ? WHERE id = ?");
        for (const auto& v : visits) {
            read.reset();
            if (!read.bind(v.userId).step()) {
                if (read.failed()) return writeFailed(kWhere, read.error());
                continue;  // the account is gone
            }
            const StudyClock::Sitting stored{read.integer(0), read.integer(1), 0};
            read.reset();
            const auto sitting = StudyClock::credit(stored, v.moments);
            if (sitting.start == stored.start && sitting.lastSeen == stored.lastSeen) continue;
            write.reset();
            if (!write.bind(sitting.start)
                     .bind(sitting.lastSeen)
                     .bind(sitting.added)
                     .bind(v.userId)
                     .run())
                return writeFailed(kWhere, write.error());
        }
        return true;
    });
    if (!written) study_.restore(visits);
    return written;
}

Stored<std::vector<FolderRow>> Storage::folders(std::int64_t cblType, std::int64_t offset,
                                                std::int64_t limit) {
    auto db = lease();
    if (!db) return fault("listing folders", db.error());
    // Sorting by id after sort_key gives equal keys a fixed order, so pages neither repeat nor
    // skip rows while the table stands still. Limit 10 at offset 20 gives rows 21 to 30.
    auto st = db->prepare(
        "SELECT id, name, is_new, date_str FROM folders WHERE cbl_type = ? "
        "ORDER BY sort_key, id LIMIT ? OFFSET ?");
    st.bind(cblType).bind(limit).bind(offset);
    std::vector<FolderRow> rows;
    while (st.step()) rows.push_back({st.integer(0), st.text(1), st.integer(2) != 0, st.text(3)});
    // step() returns false at the end and on failure alike; without this test a list cut short
    // would pass for a whole one. The other step() loops end the same way.
    if (st.failed()) return fault("listing folders", st.error());
    return rows;
}

Stored<std::vector<CollectionRow>> Storage::collections(std::int64_t cblType, std::int64_t folder,
                                                        std::int64_t offset, std::int64_t limit) {
    auto db = lease();
    if (!db) return fault("listing collections", db.error());
    auto st = db->prepare(
        "SELECT id, name, size FROM collections WHERE cbl_type = ? AND folder_id = ? "
        "ORDER BY sort_key, id LIMIT ? OFFSET ?");
    st.bind(cblType).bind(folder).bind(limit).bind(offset);
    std::vector<CollectionRow> rows;
    while (st.step()) rows.push_back({st.integer(0), st.text(1), st.integer(2)});
    if (st.failed()) return fault("listing collections", st.error());
    return rows;
}

Stored<CollectionGames> Storage::collectionGames(std::int64_t collection, std::int64_t userId) {
    using Result = Stored<CollectionGames>;
    auto db = lease();
    if (!db) return fault("listing games", db.error());
    // Looked up first, so an unknown collection is missing() while a known one without games is an
    // empty list.
    auto head = db->prepare("SELECT name FROM collections WHERE id = ?");
    head.bind(collection);
    if (!head.step()) {
        if (head.failed()) return fault("listing games", head.error());
        return Result::missing();
    }
    CollectionGames out{head.text(0), {}};
    auto st = db->prepare(
        "SELECT g.event, g.title, g.plies, EXISTS(SELECT 1 FROM marks m "
        "WHERE m.user_id = ? AND m.game_id = g.id) FROM collection_games cg "
        "JOIN games g ON g.id = cg.game_id WHERE cg.collection_id = ? ORDER BY cg.position");
    st.bind(userId).bind(collection);
    while (st.step())
        out.games.push_back({st.text(0), st.text(1), st.integer(2), st.integer(3) != 0});
    if (st.failed()) return fault("listing games", st.error());
    return out;
}

Stored<GameRecord> Storage::game(std::int64_t collection, std::int64_t position) {
    using Result = Stored<GameRecord>;
    auto db = lease();
    if (!db) return fault("reading a game", db.error());
    auto st = db->prepare(
        "SELECT g.event, g.title, g.record, g.record_size, c.size FROM collection_games cg "
        "JOIN games g ON g.id = cg.game_id JOIN collections c ON c.id = cg.collection_id "
        "WHERE cg.collection_id = ? AND cg.position = ?");
    st.bind(collection).bind(position);
    if (!st.step()) {
        if (st.failed()) return fault("reading a game", st.error());
        return Result::missing();
    }
    // The record is stored compressed, with its size beside it. A row that is there but does not
    // unpack is a fault, not a missing game.
    auto json = decompressText(st.blob(2), static_cast<std::size_t>(st.integer(3)));
    if (!json) return fault("reading a game", "a stored record is damaged");
    return GameRecord{st.text(0), st.text(1), st.integer(4), std::move(*json)};
}

// Deletes the mark first and lets the number of deleted rows decide: a deleted row means it was
// set and is now off, none means it must be added.
MarkState Storage::toggleMark(std::int64_t userId, std::int64_t collection, std::int64_t position,
                              std::int64_t now) {
    constexpr std::string_view kWhere = "marking a game";
    MarkState state = MarkState::Failed;
    const bool written = writes_.run(kWhere, [&](Database& db) {
        auto find = db.prepare(
            "SELECT game_id FROM collection_games WHERE collection_id = ? AND position = ?");
        find.bind(collection).bind(position);
        if (!find.step()) {
            if (find.failed()) return writeFailed(kWhere, find.error());
            state = MarkState::NoSuchGame;
            return true;
        }
        // Marks belong to the game, not to its place, so a game in two collections shows as marked
        // in both.
        const std::int64_t gameId = find.integer(0);
        find.reset();
        auto drop = db.prepare("DELETE FROM marks WHERE user_id = ? AND game_id = ?");
        if (!drop.bind(userId).bind(gameId).run()) return writeFailed(kWhere, drop.error());
        // Read before any other statement changes rows on this connection, since it counts the
        // latest change only.
        if (db.changes() != 0) {
            state = MarkState::Unmarked;
            return true;
        }
        auto add = db.prepare("INSERT INTO marks(user_id, game_id, marked_at) VALUES(?,?,?)");
        if (!add.bind(userId).bind(gameId).bind(now).run()) return writeFailed(kWhere, add.error());
        state = MarkState::Marked;
        return true;
    });
    // The callback may have set `state` before the write failed, so it counts only after success.
    return written ? state : MarkState::Failed;
}

Outcome Storage::cancelAccount(std::int64_t userId) {
    constexpr std::string_view kWhere = "cancelling an account";
    bool deleted = false;
    const bool written = writes_.run(kWhere, [&](Database& db) {
        return deleteUser(db, userId, deleted) || writeFailed(kWhere, db.lastError());
    });
    if (!written) return Outcome::Failed;
    // Study time this server noted but has not written out yet goes with the account.
    study_.forget(userId);
    return deleted ? Outcome::Found : Outcome::Missing;
}

Stored<std::vector<EndgameLevel>> Storage::endgameLevels(std::int64_t pid) {
    auto db = lease();
    if (!db) return fault("listing endgames", db.error());
    auto st = db->prepare(
        "SELECT id, pid, level, name, fen, target FROM endgame_levels WHERE pid = ? "
        "ORDER BY level");
    st.bind(pid);
    std::vector<EndgameLevel> rows;
    while (st.step())
        rows.push_back(
            {st.integer(0), st.integer(1), st.integer(2), st.text(3), st.text(4), st.integer(5)});
    if (st.failed()) return fault("listing endgames", st.error());
    return rows;
}

Stored<EndgameLevel> Storage::endgameLevel(std::int64_t id) {
    using Result = Stored<EndgameLevel>;
    auto db = lease();
    if (!db) return fault("reading an endgame", db.error());
    auto st =
        db->prepare("SELECT id, pid, level, name, fen, target FROM endgame_levels WHERE id = ?");
    st.bind(id);
    if (!st.step()) {
        if (st.failed()) return fault("reading an endgame", st.error());
        return Result::missing();
    }
    return EndgameLevel{st.integer(0), st.integer(1), st.integer(2),
                        st.text(3),    st.text(4),    st.integer(5)};
}

Stored<std::vector<OpeningMove>> Storage::openingMoves(const board::Position& position) {
    auto db = lease();
    if (!db) return fault("reading the opening index", db.error());
    auto moves = readOpeningMoves(*db, position);
    if (!moves) return fault("reading the opening index", db->lastError());
    return std::move(*moves);
}

Stored<std::vector<std::int64_t>> Storage::solvedLevels(std::int64_t userId, std::int64_t pid) {
    auto db = lease();
    if (!db) return fault("listing solved endgames", db.error());
    auto st = db->prepare(
        "SELECT s.level_id FROM endgame_solved s JOIN endgame_levels l ON l.id = s.level_id "
        "WHERE s.user_id = ? AND l.pid = ? ORDER BY l.level");
    st.bind(userId).bind(pid);
    std::vector<std::int64_t> ids;
    while (st.step()) ids.push_back(st.integer(0));
    if (st.failed()) return fault("listing solved endgames", st.error());
    return ids;
}

// Looks the level up first, so an unknown id comes back with its own outcome and nothing is
// written. Solving a level again keeps the first solved_at and still answers Found.
Outcome Storage::markSolved(std::int64_t userId, std::int64_t levelId, std::int64_t now) {
    constexpr std::string_view kWhere = "marking an endgame solved";
    const auto level = endgameLevel(levelId);
    if (!level) return level.outcome();
    const bool written = writes_.run(kWhere, [&](Database& db) {
        auto add = db.prepare(
            "INSERT INTO endgame_solved(user_id, level_id, solved_at) VALUES(?,?,?) "
            "ON CONFLICT DO NOTHING");
        if (!add.bind(userId).bind(levelId).bind(now).run())
            return writeFailed(kWhere, add.error());
        return true;
    });
    return written ? Outcome::Found : Outcome::Failed;
}

// Prunes, counts and inserts in one write. Pruning first means only unexpired grants count, and
// each kind has its own count: with a limit of 10000, that many live codes refuse the next code
// but not a token.
GrantStored Storage::storeGrant(GrantKind kind, const std::string& secret, const Grant& grant,
                                std::int64_t now, std::size_t limit) {
    constexpr std::string_view kWhere = "keeping a sign-in grant";
    GrantStored outcome = GrantStored::Failed;
    const auto k = static_cast<std::int64_t>(kind);
    const bool written = writes_.run(kWhere, [&](Database& db) {
        auto prune = db.prepare("DELETE FROM signin_grants WHERE kind = ? AND expires_at <= ?");
        if (!prune.bind(k).bind(now).run()) return writeFailed(kWhere, prune.error());
        auto count = db.prepare("SELECT COUNT(*) FROM signin_grants WHERE kind = ?");
        if (!count.bind(k).step()) return writeFailed(kWhere, count.error());
        if (count.integer(0) >= static_cast<std::int64_t>(limit)) {
            outcome = GrantStored::Full;
            return true;
        }
        count.reset();
        auto add = db.prepare(
            "INSERT INTO signin_grants(digest, kind, openid, nickname, headimgurl, expires_at) "
            "VALUES(?,?,?,?,?,?)");
        if (!add.bind(sha256Hex(secret))
                 .bind(k)
                 .bind(grant.openid)
                 .bind(grant.nickname)
                 .bind(grant.headimgurl)
                 .bind(grant.expires)
                 .run())
            return writeFailed(kWhere, add.error());
        outcome = GrantStored::Stored;
        return true;
    });
    return written ? outcome : GrantStored::Failed;
}

namespace {

// spendGrant() and findGrant() both list openid, nickname, headimgurl and expires_at in this
// order.
Grant readGrant(Statement& st) {
    return Grant{st.text(0), st.text(1), st.text(2), st.integer(3)};
}

}  // namespace

// Returns an expired grant too, so the caller must compare `expires`. The kind is part of the
// match: an access token cannot be spent as a code.
Stored<Grant> Storage::spendGrant(GrantKind kind, const std::string& secret) {
    constexpr std::string_view kWhere = "spending a sign-in grant";
    std::optional<Grant> found;
    const bool written = writes_.run(kWhere, [&](Database& db) {
        // One statement finds and deletes: two servers given the same code cannot both
        // spend it.
        auto take = db.prepare(
            "DELETE FROM signin_grants WHERE digest = ? AND kind = ? "
            "RETURNING openid, nickname, headimgurl, expires_at");
        take.bind(sha256Hex(secret)).bind(static_cast<std::int64_t>(kind));
        if (take.step()) found = readGrant(take);
        // step() is false both for no match and for an error; this keeps an error from passing as
        // an unknown code.
        if (take.failed()) return writeFailed(kWhere, take.error());
        return true;
    });
    if (!written) return StorageFailure{};
    if (!found) return Stored<Grant>::missing();
    return *found;
}

// Leaves the row in place, so a token can be used repeatedly, and leaves the expiry check to the
// caller.
Stored<Grant> Storage::findGrant(GrantKind kind, const std::string& secret) {
    auto db = lease();
    if (!db) return fault("reading a sign-in grant", db.error());
    auto st = db->prepare(
        "SELECT openid, nickname, headimgurl, expires_at FROM signin_grants "
        "WHERE digest = ? AND kind = ?");
    st.bind(sha256Hex(secret)).bind(static_cast<std::int64_t>(kind));
    if (!st.step()) {
        if (st.failed()) return fault("reading a sign-in grant", st.error());
        return Stored<Grant>::missing();
    }
    return readGrant(st);
}

// True needs a count that was read and is zero. A failed lease or query gives false, so false
// alone does not prove that the library has content.
bool Storage::libraryEmpty() {
    auto db = lease();
    if (!db) return false;
    auto st =
        db->prepare("SELECT (SELECT COUNT(*) FROM games) + (SELECT COUNT(*) FROM endgame_levels)");
    return st.step() && st.integer(0) == 0;
}

}  // namespace server
