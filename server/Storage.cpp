#include "server/Storage.h"

#include "server/Compression.h"
#include "server/Log.h"
#include "server/Schema.h"
#include "server/Secrets.h"

namespace server {
namespace {

constexpr std::size_t kTokenBytes = 32;   // 256 bits
constexpr std::size_t kPoolLimit = 1024;  // one per request thread at most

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
    ~Lease() { owner_.release(std::move(db_)); }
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

Storage::Storage(std::string path, StorageSettings settings)
    : path_(std::move(path)),
      settings_(std::move(settings)),
      faults_(settings_.log ? settings_.log : FaultLog::Sink(logLine)) {}

std::unique_ptr<Storage> Storage::open(const std::string& path, std::string& error,
                                       StorageSettings settings) {
    std::unique_ptr<Storage> storage(new Storage(path, std::move(settings)));
    auto db = std::make_unique<Database>(path);
    if (!db->ok()) {
        error = "cannot open database " + path + ": " + db->error();
        return nullptr;
    }
    if (const std::string refused = prepareDatabase(*db); !refused.empty()) {
        error = "database " + path + " " + refused;
        return nullptr;
    }
    storage->release(std::move(db));
    storage->studyThread_ =
        std::jthread([raw = storage.get()](std::stop_token stop) { raw->studyWriter(stop); });
    return storage;
}

Storage::~Storage() {
    studyThread_.request_stop();
    wake_.notify_all();
    if (studyThread_.joinable()) studyThread_.join();
    writeStudyTime();
}

void Storage::studyWriter(std::stop_token stop) {
    while (!stop.stop_requested()) {
        {
            std::unique_lock lock(wakeMutex_);
            wake_.wait_for(lock, stop, settings_.studyWriteInterval, [] { return false; });
        }
        if (!stop.stop_requested()) writeStudyTime();
    }
}

Storage::Lease Storage::lease() {
    {
        std::lock_guard lock(poolMutex_);
        if (!pool_.empty()) {
            auto db = std::move(pool_.back());
            pool_.pop_back();
            return Lease(*this, std::move(db));
        }
    }
    return Lease(*this, std::make_unique<Database>(path_));
}

void Storage::release(std::unique_ptr<Database> db) {
    if (!db || !db->ok()) return;
    std::lock_guard lock(poolMutex_);
    if (pool_.size() < kPoolLimit) pool_.push_back(std::move(db));
}

StorageFailure Storage::fault(std::string_view where, std::string_view cause) {
    faults_.report(where, cause);
    return {};
}

Stored<SignIn> Storage::issue(Database& db, const User& user, std::int64_t now) {
    const auto token = randomHex(kTokenBytes);
    if (!token) {
        return fault("issuing a token", "no random bytes from the system");
    }
    auto drop = db.prepare("DELETE FROM tokens WHERE user_id = ?");
    if (!drop.bind(user.id).run()) {
        return fault("issuing a token", drop.error());
    }
    auto insert =
        db.prepare("INSERT INTO tokens(digest, user_id, issued_at, expires_at) VALUES(?,?,?,?)");
    if (!insert.bind(sha256Hex(*token))
             .bind(user.id)
             .bind(now)
             .bind(now + settings_.tokens.lifetimeSeconds)
             .run()) {
        return fault("issuing a token", insert.error());
    }
    return SignIn{user, *token};
}

Stored<SignIn> Storage::signIn(const std::string& openid, const std::string& uname,
                               const std::string& headimg, std::int64_t now) {
    if (openid.empty()) return Stored<SignIn>::missing();
    auto db = lease();
    if (!db) return fault("signing in", db.error());
    const auto turn = writing();
    Transaction tx(*db);
    if (!tx.began()) return fault("signing in", db->lastError());
    auto upsert = db->prepare(
        "INSERT INTO users(openid, uname, headimg, created_at) VALUES(?,?,?,?) "
        "ON CONFLICT(openid) DO UPDATE SET uname = excluded.uname, "
        "headimg = excluded.headimg");
    if (!upsert.bind(openid).bind(uname).bind(headimg).bind(now).run())
        return fault("signing in", upsert.error());
    auto st =
        db->prepare("SELECT id, openid, uname, headimg, study_seconds FROM users WHERE openid = ?");
    st.bind(openid);
    if (!st.step())
        return fault("signing in", st.failed() ? st.error() : "the new user is not there");
    const User user = readUser(st, 0);
    st.reset();
    auto issued = issue(*db, user, now);
    if (!issued) return issued;
    if (!tx.commit()) return fault("signing in", db->lastError());
    return issued;
}

Stored<SignIn> Storage::renew(const std::string& openid, const std::string& presented,
                              std::int64_t now) {
    if (openid.empty() || presented.empty()) return Stored<SignIn>::missing();
    auto db = lease();
    if (!db) return fault("renewing a sign-in", db.error());
    const auto turn = writing();
    Transaction tx(*db);
    if (!tx.began())
        return fault("renewing a sign-in", db->lastError());
    auto st = db->prepare(
        "SELECT u.id, u.openid, u.uname, u.headimg, u.study_seconds FROM tokens t "
        "JOIN users u ON u.id = t.user_id "
        "WHERE t.digest = ? AND u.openid = ? AND t.expires_at + ? > ?");
    st.bind(sha256Hex(presented))
        .bind(openid)
        .bind(settings_.tokens.renewalGraceSeconds)
        .bind(now);
    if (!st.step()) {
        if (st.failed()) return fault("renewing a sign-in", st.error());
        return Stored<SignIn>::missing();
    }
    const User user = readUser(st, 0);
    st.reset();
    auto issued = issue(*db, user, now);
    if (!issued) return issued;
    if (!tx.commit())
        return fault("renewing a sign-in", db->lastError());
    return issued;
}

Stored<User> Storage::authenticate(const std::string& token, std::int64_t now) {
    if (token.empty()) return Stored<User>::missing();
    auto db = lease();
    if (!db) return fault("checking a token", db.error());
    auto st = db->prepare(
        "SELECT u.id, u.openid, u.uname, u.headimg, u.study_seconds, u.last_seen "
        "FROM tokens t JOIN users u ON u.id = t.user_id "
        "WHERE t.digest = ? AND t.expires_at > ?");
    st.bind(sha256Hex(token)).bind(now);
    if (!st.step()) {
        if (st.failed()) return fault("checking a token", st.error());
        return Stored<User>::missing();
    }
    User user = readUser(st, 0);
    study_.note(user.id, st.integer(5), now);
    return user;
}

bool Storage::writeStudyTime() {
    auto credits = study_.take();
    if (credits.empty()) return true;
    auto db = lease();
    if (!db) {
        study_.restore(credits);
        fault("writing study time", db.error());
        return false;
    }
    const auto turn = writing();
    Transaction tx(*db);
    bool written = tx.began();
    std::string cause = written ? std::string() : db->lastError();
    // last_seen only moves forward: another writer of the same file may have seen the user
    // later than this one.
    auto st = db->prepare(
        "UPDATE users SET last_seen = MAX(last_seen, ?), study_seconds = study_seconds + ? "
        "WHERE id = ?");
    for (const auto& c : credits) {
        if (!written) break;
        st.reset();
        written = st.bind(c.lastSeen).bind(c.seconds).bind(c.userId).run();
        if (!written) cause = st.error();
    }
    st.reset();
    if (written && !tx.commit()) {
        written = false;
        cause = db->lastError();
    }
    if (!written) {
        study_.restore(credits);
        fault("writing study time", cause);
    }
    return written;
}

Stored<std::vector<FolderRow>> Storage::folders(std::int64_t cblType, std::int64_t offset,
                                                std::int64_t limit) {
    auto db = lease();
    if (!db) return fault("listing folders", db.error());
    auto st = db->prepare(
        "SELECT id, name, is_new, date_str FROM folders WHERE cbl_type = ? "
        "ORDER BY sort_key, id LIMIT ? OFFSET ?");
    st.bind(cblType).bind(limit).bind(offset);
    std::vector<FolderRow> rows;
    while (st.step()) rows.push_back({st.integer(0), st.text(1), st.integer(2) != 0, st.text(3)});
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
    auto json = decompressText(st.blob(2), static_cast<std::size_t>(st.integer(3)));
    if (!json) return fault("reading a game", "a stored record is damaged");
    return GameRecord{st.text(0), st.text(1), st.integer(4), std::move(*json)};
}

MarkState Storage::toggleMark(std::int64_t userId, std::int64_t collection, std::int64_t position,
                              std::int64_t now) {
    constexpr std::string_view kWhere = "marking a game";
    auto db = lease();
    if (!db) return fault(kWhere, db.error());
    const auto turn = writing();
    Transaction tx(*db);
    if (!tx.began()) return fault(kWhere, db->lastError());
    auto find = db->prepare(
        "SELECT game_id FROM collection_games WHERE collection_id = ? AND position = ?");
    find.bind(collection).bind(position);
    if (!find.step()) {
        if (find.failed()) return fault(kWhere, find.error());
        return MarkState::NoSuchGame;
    }
    const std::int64_t gameId = find.integer(0);
    find.reset();
    auto drop = db->prepare("DELETE FROM marks WHERE user_id = ? AND game_id = ?");
    if (!drop.bind(userId).bind(gameId).run()) return fault(kWhere, drop.error());
    MarkState state = MarkState::Unmarked;
    if (db->changes() == 0) {
        auto add = db->prepare("INSERT INTO marks(user_id, game_id, marked_at) VALUES(?,?,?)");
        if (!add.bind(userId).bind(gameId).bind(now).run())
            return fault(kWhere, add.error());
        state = MarkState::Marked;
    }
    if (!tx.commit()) return fault(kWhere, db->lastError());
    return state;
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

Outcome Storage::markSolved(std::int64_t userId, std::int64_t levelId, std::int64_t now) {
    constexpr std::string_view kWhere = "marking an endgame solved";
    auto db = lease();
    if (!db) return fault(kWhere, db.error());
    auto exists = db->prepare("SELECT 1 FROM endgame_levels WHERE id = ?");
    exists.bind(levelId);
    if (!exists.step()) {
        if (exists.failed()) return fault(kWhere, exists.error());
        return Outcome::Missing;
    }
    exists.reset();
    const auto turn = writing();
    auto add = db->prepare(
        "INSERT OR IGNORE INTO endgame_solved(user_id, level_id, solved_at) VALUES(?,?,?)");
    if (!add.bind(userId).bind(levelId).bind(now).run())
        return fault(kWhere, add.error());
    return Outcome::Found;
}

bool Storage::libraryEmpty() {
    auto db = lease();
    if (!db) return false;
    auto st =
        db->prepare("SELECT (SELECT COUNT(*) FROM games) + (SELECT COUNT(*) FROM endgame_levels)");
    return st.step() && st.integer(0) == 0;
}

}  // namespace server
