#include "server/Storage.h"

#include "server/Compression.h"
#include "server/Schema.h"
#include "server/Secrets.h"

namespace server {
namespace {

constexpr std::int64_t kStudyGapSeconds = 15 * 60;
// Study time is written at most once a minute per user, so reads stay reads.
constexpr std::int64_t kStudyWriteInterval = 60;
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

std::unique_ptr<Storage> Storage::open(const std::string& path, std::string& error,
                                       TokenPolicy policy) {
    std::unique_ptr<Storage> storage(new Storage(path, policy));
    auto db = std::make_unique<Database>(path);
    if (!db->ok()) {
        error = "cannot open database " + path + ": " + db->error();
        return nullptr;
    }
    if (!applySchema(*db)) {
        error = "cannot create the schema in " + path + ": " + db->lastError();
        return nullptr;
    }
    storage->release(std::move(db));
    return storage;
}

Storage::~Storage() = default;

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

std::optional<SignIn> Storage::issue(Database& db, const User& user, std::int64_t now) {
    const auto token = randomHex(kTokenBytes);
    if (!token) return std::nullopt;
    if (!db.prepare("DELETE FROM tokens WHERE user_id = ?").bind(user.id).run()) return {};
    if (!db.prepare("INSERT INTO tokens(digest, user_id, issued_at, expires_at) VALUES(?,?,?,?)")
             .bind(sha256Hex(*token))
             .bind(user.id)
             .bind(now)
             .bind(now + policy_.lifetimeSeconds)
             .run())
        return std::nullopt;
    return SignIn{user, *token};
}

std::optional<SignIn> Storage::signIn(const std::string& openid, const std::string& uname,
                                      const std::string& headimg, std::int64_t now) {
    if (openid.empty()) return std::nullopt;
    auto db = lease();
    if (!db) return std::nullopt;
    Transaction tx(*db);
    if (!tx.began()) return std::nullopt;
    if (!db->prepare("INSERT INTO users(openid, uname, headimg, created_at) VALUES(?,?,?,?) "
                     "ON CONFLICT(openid) DO UPDATE SET uname = excluded.uname, "
                     "headimg = excluded.headimg")
             .bind(openid)
             .bind(uname)
             .bind(headimg)
             .bind(now)
             .run())
        return std::nullopt;
    auto st =
        db->prepare("SELECT id, openid, uname, headimg, study_seconds FROM users WHERE openid = ?");
    st.bind(openid);
    if (!st.step()) return std::nullopt;
    const User user = readUser(st, 0);
    auto issued = issue(*db, user, now);
    if (!issued || !tx.commit()) return std::nullopt;
    return issued;
}

std::optional<SignIn> Storage::renew(const std::string& openid, const std::string& presented,
                                     std::int64_t now) {
    if (openid.empty() || presented.empty()) return std::nullopt;
    auto db = lease();
    if (!db) return std::nullopt;
    Transaction tx(*db);
    if (!tx.began()) return std::nullopt;
    auto st = db->prepare(
        "SELECT u.id, u.openid, u.uname, u.headimg, u.study_seconds FROM tokens t "
        "JOIN users u ON u.id = t.user_id "
        "WHERE t.digest = ? AND u.openid = ? AND t.expires_at + ? > ?");
    st.bind(sha256Hex(presented)).bind(openid).bind(policy_.renewalGraceSeconds).bind(now);
    if (!st.step()) return std::nullopt;
    const User user = readUser(st, 0);
    auto issued = issue(*db, user, now);
    if (!issued || !tx.commit()) return std::nullopt;
    return issued;
}

std::optional<User> Storage::authenticate(const std::string& token, std::int64_t now) {
    if (token.empty()) return std::nullopt;
    auto db = lease();
    if (!db) return std::nullopt;
    auto st = db->prepare(
        "SELECT u.id, u.openid, u.uname, u.headimg, u.study_seconds, u.last_seen "
        "FROM tokens t JOIN users u ON u.id = t.user_id "
        "WHERE t.digest = ? AND t.expires_at > ?");
    st.bind(sha256Hex(token)).bind(now);
    if (!st.step()) return std::nullopt;
    User user = readUser(st, 0);
    const std::int64_t gap = now - st.integer(5);
    st.reset();  // end the read before writing, so the write does not wait on a snapshot
    if (gap >= kStudyWriteInterval) {
        const std::int64_t credit = gap <= kStudyGapSeconds ? gap : 0;
        // Best effort: a busy writer must not turn a read request into a failure.
        db->prepare(
              "UPDATE users SET last_seen = ?, study_seconds = study_seconds + ? "
              "WHERE id = ?")
            .bind(now)
            .bind(credit)
            .bind(user.id)
            .run();
        user.studySeconds += credit;
    }
    return user;
}

std::vector<FolderRow> Storage::folders(std::int64_t cblType, std::int64_t offset,
                                        std::int64_t limit) {
    std::vector<FolderRow> rows;
    auto db = lease();
    if (!db) return rows;
    auto st = db->prepare(
        "SELECT id, name, is_new, date_str FROM folders WHERE cbl_type = ? "
        "ORDER BY sort_key, id LIMIT ? OFFSET ?");
    st.bind(cblType).bind(limit).bind(offset);
    while (st.step()) rows.push_back({st.integer(0), st.text(1), st.integer(2) != 0, st.text(3)});
    return rows;
}

std::vector<CollectionRow> Storage::collections(std::int64_t cblType, std::int64_t folder,
                                                std::int64_t offset, std::int64_t limit) {
    std::vector<CollectionRow> rows;
    auto db = lease();
    if (!db) return rows;
    auto st = db->prepare(
        "SELECT id, name, size FROM collections WHERE cbl_type = ? AND folder_id = ? "
        "ORDER BY sort_key, id LIMIT ? OFFSET ?");
    st.bind(cblType).bind(folder).bind(limit).bind(offset);
    while (st.step()) rows.push_back({st.integer(0), st.text(1), st.integer(2)});
    return rows;
}

std::optional<CollectionGames> Storage::collectionGames(std::int64_t collection,
                                                        std::int64_t userId) {
    auto db = lease();
    if (!db) return std::nullopt;
    auto head = db->prepare("SELECT name FROM collections WHERE id = ?");
    head.bind(collection);
    if (!head.step()) return std::nullopt;
    CollectionGames out{head.text(0), {}};
    auto st = db->prepare(
        "SELECT g.event, g.title, g.plies, EXISTS(SELECT 1 FROM marks m "
        "WHERE m.user_id = ? AND m.game_id = g.id) FROM collection_games cg "
        "JOIN games g ON g.id = cg.game_id WHERE cg.collection_id = ? ORDER BY cg.position");
    st.bind(userId).bind(collection);
    while (st.step())
        out.games.push_back({st.text(0), st.text(1), st.integer(2), st.integer(3) != 0});
    return out;
}

std::optional<GameRecord> Storage::game(std::int64_t collection, std::int64_t position) {
    auto db = lease();
    if (!db) return std::nullopt;
    auto st = db->prepare(
        "SELECT g.event, g.title, g.record, g.record_size, c.size FROM collection_games cg "
        "JOIN games g ON g.id = cg.game_id JOIN collections c ON c.id = cg.collection_id "
        "WHERE cg.collection_id = ? AND cg.position = ?");
    st.bind(collection).bind(position);
    if (!st.step()) return std::nullopt;
    auto json = decompressText(st.blob(2), static_cast<std::size_t>(st.integer(3)));
    if (!json) return std::nullopt;
    return GameRecord{st.text(0), st.text(1), st.integer(4), std::move(*json)};
}

MarkState Storage::toggleMark(std::int64_t userId, std::int64_t collection, std::int64_t position,
                              std::int64_t now) {
    auto db = lease();
    if (!db) return MarkState::Failed;
    Transaction tx(*db);
    if (!tx.began()) return MarkState::Failed;
    auto find = db->prepare(
        "SELECT game_id FROM collection_games WHERE collection_id = ? AND position = ?");
    find.bind(collection).bind(position);
    if (!find.step()) return MarkState::NoSuchGame;
    const std::int64_t gameId = find.integer(0);
    if (!db->prepare("DELETE FROM marks WHERE user_id = ? AND game_id = ?")
             .bind(userId)
             .bind(gameId)
             .run())
        return MarkState::Failed;
    MarkState state = MarkState::Unmarked;
    if (db->changes() == 0) {
        if (!db->prepare("INSERT INTO marks(user_id, game_id, marked_at) VALUES(?,?,?)")
                 .bind(userId)
                 .bind(gameId)
                 .bind(now)
                 .run())
            return MarkState::Failed;
        state = MarkState::Marked;
    }
    return tx.commit() ? state : MarkState::Failed;
}

std::vector<EndgameLevel> Storage::endgameLevels(std::int64_t pid) {
    std::vector<EndgameLevel> rows;
    auto db = lease();
    if (!db) return rows;
    auto st = db->prepare(
        "SELECT id, pid, level, name, fen, target FROM endgame_levels WHERE pid = ? "
        "ORDER BY level");
    st.bind(pid);
    while (st.step())
        rows.push_back(
            {st.integer(0), st.integer(1), st.integer(2), st.text(3), st.text(4), st.integer(5)});
    return rows;
}

std::optional<EndgameLevel> Storage::endgameLevel(std::int64_t id) {
    auto db = lease();
    if (!db) return std::nullopt;
    auto st =
        db->prepare("SELECT id, pid, level, name, fen, target FROM endgame_levels WHERE id = ?");
    st.bind(id);
    if (!st.step()) return std::nullopt;
    return EndgameLevel{st.integer(0), st.integer(1), st.integer(2),
                        st.text(3),    st.text(4),    st.integer(5)};
}

std::vector<std::int64_t> Storage::solvedLevels(std::int64_t userId, std::int64_t pid) {
    std::vector<std::int64_t> ids;
    auto db = lease();
    if (!db) return ids;
    auto st = db->prepare(
        "SELECT s.level_id FROM endgame_solved s JOIN endgame_levels l ON l.id = s.level_id "
        "WHERE s.user_id = ? AND l.pid = ? ORDER BY l.level");
    st.bind(userId).bind(pid);
    while (st.step()) ids.push_back(st.integer(0));
    return ids;
}

bool Storage::markSolved(std::int64_t userId, std::int64_t levelId, std::int64_t now) {
    auto db = lease();
    if (!db) return false;
    return db->prepare(
                 "INSERT OR IGNORE INTO endgame_solved(user_id, level_id, solved_at) "
                 "SELECT ?, id, ? FROM endgame_levels WHERE id = ?")
               .bind(userId)
               .bind(now)
               .bind(levelId)
               .run() &&
           endgameLevel(levelId).has_value();
}

bool Storage::libraryEmpty() {
    auto db = lease();
    if (!db) return false;
    auto st =
        db->prepare("SELECT (SELECT COUNT(*) FROM games) + (SELECT COUNT(*) FROM endgame_levels)");
    return st.step() && st.integer(0) == 0;
}

}  // namespace server
