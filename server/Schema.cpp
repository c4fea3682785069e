#include "server/Schema.h"

#include <charconv>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "server/Database.h"

namespace server {

namespace {

// Tokens (also the sign-in service's codes and access tokens) are kept as SHA-256 digests; records
// as zlib-compressed record JSON. A collection's size is counted once by the import, the only
// writer of the library, instead of per request. The opening explorer's positions are keyed by a
// 64-bit hash of the board (OpeningIndex.h).
constexpr const char* kSchema = R"sql(
CREATE TABLE IF NOT EXISTS meta(
  key TEXT PRIMARY KEY, value TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS users(
  id INTEGER PRIMARY KEY,
  openid TEXT NOT NULL UNIQUE,
  uname TEXT NOT NULL DEFAULT '',
  headimg TEXT NOT NULL DEFAULT '',
  created_at INTEGER NOT NULL,
  last_seen INTEGER NOT NULL DEFAULT 0,
  study_seconds INTEGER NOT NULL DEFAULT 0,
  sitting_start INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS tokens(
  digest TEXT PRIMARY KEY,
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  issued_at INTEGER NOT NULL,
  expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS tokens_by_user ON tokens(user_id);
CREATE TABLE IF NOT EXISTS categories(
  id INTEGER PRIMARY KEY CHECK (id BETWEEN 1 AND 12),
  name TEXT NOT NULL,
  has_folders INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS folders(
  id INTEGER PRIMARY KEY,
  cbl_type INTEGER NOT NULL REFERENCES categories(id),
  name TEXT NOT NULL,
  sort_key INTEGER NOT NULL,
  is_new INTEGER NOT NULL DEFAULT 0,
  date_str TEXT NOT NULL DEFAULT '',
  UNIQUE (cbl_type, name));
CREATE INDEX IF NOT EXISTS folders_by_type ON folders(cbl_type, sort_key, id);
CREATE TABLE IF NOT EXISTS collections(
  id INTEGER PRIMARY KEY,
  cbl_type INTEGER NOT NULL REFERENCES categories(id),
  folder_id INTEGER NOT NULL DEFAULT 0,
  name TEXT NOT NULL,
  sort_key INTEGER NOT NULL,
  size INTEGER NOT NULL DEFAULT 0,
  UNIQUE (cbl_type, folder_id, name));
CREATE INDEX IF NOT EXISTS collections_by_folder ON collections(cbl_type, folder_id, sort_key, id);
CREATE TABLE IF NOT EXISTS games(
  id INTEGER PRIMARY KEY,
  source_id TEXT NOT NULL UNIQUE,
  event TEXT NOT NULL,
  title TEXT NOT NULL,
  plies INTEGER NOT NULL,
  record BLOB NOT NULL,
  record_size INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS collection_games(
  collection_id INTEGER NOT NULL REFERENCES collections(id),
  position INTEGER NOT NULL,
  game_id INTEGER NOT NULL REFERENCES games(id),
  PRIMARY KEY (collection_id, position),
  UNIQUE (collection_id, game_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS marks(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  game_id INTEGER NOT NULL REFERENCES games(id),
  marked_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, game_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS endgame_collections(
  pid INTEGER PRIMARY KEY CHECK (pid BETWEEN 1 AND 6),
  name TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS endgame_levels(
  id INTEGER PRIMARY KEY,
  pid INTEGER NOT NULL REFERENCES endgame_collections(pid),
  level INTEGER NOT NULL,
  name TEXT NOT NULL,
  fen TEXT NOT NULL,
  target INTEGER NOT NULL,
  source_id TEXT NOT NULL,
  UNIQUE (pid, level),
  UNIQUE (pid, source_id));
CREATE TABLE IF NOT EXISTS endgame_solved(
  user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
  level_id INTEGER NOT NULL REFERENCES endgame_levels(id),
  solved_at INTEGER NOT NULL,
  PRIMARY KEY (user_id, level_id)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS opening_moves(
  position INTEGER NOT NULL,
  move INTEGER NOT NULL,
  games INTEGER NOT NULL,
  red_wins INTEGER NOT NULL,
  draws INTEGER NOT NULL,
  black_wins INTEGER NOT NULL,
  mirrored INTEGER NOT NULL,
  PRIMARY KEY (position, move)) WITHOUT ROWID;
CREATE TABLE IF NOT EXISTS signin_grants(
  digest TEXT PRIMARY KEY,
  kind INTEGER NOT NULL,
  openid TEXT NOT NULL,
  nickname TEXT NOT NULL,
  headimgurl TEXT NOT NULL,
  expires_at INTEGER NOT NULL);
CREATE INDEX IF NOT EXISTS signin_grants_by_expiry ON signin_grants(kind, expires_at);
)sql";

// "TVLN": marks the file as this server's, so another program's database is never mistaken
// for an empty library. Files made before the mark carry 0 and are recognised by their tables.
constexpr std::int64_t kApplicationId = 0x54564C4E;
// Raised with every change of the tables; a file of a higher version is left alone.
// 2: the opening explorer's index; 3: the sign-in service's grants and each user's sitting,
// shared by every server over the database.
constexpr std::int64_t kSchemaVersion = 3;

// Columns added after the first release, each with how an older file gains it.
struct Migration {
    const char* table;
    const char* column;
    const char* sql;
};
constexpr Migration kMigrations[] = {
    {"collections", "size",
     "ALTER TABLE collections ADD COLUMN size INTEGER NOT NULL DEFAULT 0;"
     "UPDATE collections SET size = (SELECT COUNT(*) FROM collection_games g "
     "WHERE g.collection_id = collections.id)"},
    // The sitting under way so far is taken as one that ended at the last moment seen.
    {"users", "sitting_start",
     "ALTER TABLE users ADD COLUMN sitting_start INTEGER NOT NULL DEFAULT 0;"
     "UPDATE users SET sitting_start = last_seen"},
};

using Tables = std::map<std::string, std::set<std::string>>;

void replaceEvery(std::string& text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// The same tables in PostgreSQL's words: 64-bit integers throughout (keys of the opening
// index and Unix times need them), ids the server numbers drawn from an identity, bytes as
// bytea; WITHOUT ROWID is SQLite's own storage choice.
std::string inPostgres(std::string_view sqliteDdl) {
    std::string ddl(sqliteDdl);
    replaceEvery(ddl, "id INTEGER PRIMARY KEY,",
               "id BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY,");
    replaceEvery(ddl, " INTEGER", " BIGINT");
    replaceEvery(ddl, " BLOB", " BYTEA");
    replaceEvery(ddl, " WITHOUT ROWID", "");
    return ddl;
}

Tables tablesOf(Database& db) {
    Tables tables;
    auto names = db.prepare(
        "SELECT name FROM sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
    while (names.step()) tables[names.text(0)];
    for (auto& [table, columns] : tables) {
        auto st = db.prepare("PRAGMA table_info(\"" + table + "\")");
        while (st.step()) columns.insert(st.text(1));
    }
    return tables;
}

std::int64_t pragmaNumber(Database& db, const char* sql) {
    auto st = db.prepare(sql);
    return st.step() ? st.integer(0) : 0;
}

bool migratable(const std::string& table, const std::string& column) {
    for (const auto& m : kMigrations)
        if (table == m.table && column == m.column) return true;
    return false;
}

// The first problem a quick check finds, or empty when the file is sound.
std::string damage(Database& db) {
    auto st = db.prepare("PRAGMA quick_check(1)");
    if (!st.step()) return st.failed() ? st.error() : "it cannot be checked";
    const std::string verdict = st.text(0);
    return verdict == "ok" ? std::string() : verdict;
}

// Why the tables found cannot be ours, or empty. `legacy` files (no mark) must hold every
// table; marked ones may lack tables a later version added, which are created.
std::string mismatch(const Tables& found, const Tables& ours, bool legacy) {
    for (const auto& [table, columns] : ours) {
        const auto it = found.find(table);
        if (it == found.end()) {
            if (legacy) return "has no table \"" + table + "\"";
            continue;
        }
        for (const auto& column : columns)
            if (it->second.count(column) == 0 && !migratable(table, column))
                return "has no column \"" + column + "\" in table \"" + table + "\"";
    }
    return {};
}

// The tables of the schema: the same names in both dialects, read off a blank SQLite one.
std::string expectedTables(Tables& out) {
    Database blank(":memory:");
    if (!blank.exec(kSchema)) return "cannot be compared with the schema: " + blank.lastError();
    out = tablesOf(blank);
    return {};
}

std::string prepareSqlite(Database& db) {
    if (const std::string problem = damage(db); !problem.empty())
        return "is damaged (" + problem +
               "): restore it from a backup, or move it aside to start with an empty library";
    const std::int64_t id = pragmaNumber(db, "PRAGMA application_id");
    const std::int64_t version = pragmaNumber(db, "PRAGMA user_version");
    if (id != 0 && id != kApplicationId)
        return "belongs to another program (application id " + std::to_string(id) +
               "): give the server a database file of its own";
    if (id == kApplicationId && version > kSchemaVersion)
        return "was made by a newer version of this server (schema " + std::to_string(version) +
               ", this one knows up to " + std::to_string(kSchemaVersion) + ")";
    const Tables found = tablesOf(db);
    if (!found.empty()) {
        Tables ours;
        if (std::string why = expectedTables(ours); !why.empty()) return why;
        if (const std::string why = mismatch(found, ours, id == 0); !why.empty())
            return "is not a database of this server: it " + why;
    }
    if (!db.exec(kSchema)) return "cannot take the schema: " + db.lastError();
    for (const auto& m : kMigrations) {
        const auto it = found.find(m.table);
        if (it != found.end() && it->second.count(m.column) == 0 && !db.exec(m.sql))
            return "cannot be brought up to date: " + db.lastError();
    }
    if (id == kApplicationId && version == kSchemaVersion) return {};
    const std::string stamp = "PRAGMA application_id = " + std::to_string(kApplicationId) +
                              "; PRAGMA user_version = " + std::to_string(kSchemaVersion);
    if (!db.exec(stamp.c_str())) return "cannot be marked as this server's: " + db.lastError();
    return {};
}

// PostgreSQL keeps the mark and the version in the meta table; there are no unmarked
// databases of ours to recognise. Instances starting at once take turns (an advisory lock
// for the transaction), and the whole check and update is one transaction.
constexpr std::int64_t kSchemaLock = 0x54564C4E0001;

Tables postgresTables(Database& db) {
    Tables tables;
    auto st = db.prepare(
        "SELECT table_name, column_name FROM information_schema.columns "
        "WHERE table_schema = current_schema()");
    while (st.step()) tables[st.text(0)].insert(st.text(1));
    return tables;
}

std::int64_t metaNumber(Database& db, const Tables& found, const char* key) {
    if (found.count("meta") == 0) return 0;
    auto st = db.prepare("SELECT value FROM meta WHERE key = ?");
    if (!st.bind(key).step()) return 0;
    const std::string n = st.text(0);
    std::int64_t value = -1;  // unreadable: not ours
    std::from_chars(n.data(), n.data() + n.size(), value);
    return value;
}

std::string preparePostgres(Database& db) {
    Transaction tx(db);
    if (!tx.began()) return "cannot be read: " + db.lastError();
    if (!db.prepare("SELECT pg_advisory_xact_lock(?)").bind(kSchemaLock).step())
        return "cannot be locked for the schema: " + db.lastError();
    const Tables found = postgresTables(db);
    const std::int64_t id = metaNumber(db, found, "application_id");
    const std::int64_t version = metaNumber(db, found, "schema_version");
    if (!found.empty() && id != kApplicationId)
        return "holds tables of another program: give the server a database of its own";
    if (version > kSchemaVersion)
        return "was made by a newer version of this server (schema " + std::to_string(version) +
               ", this one knows up to " + std::to_string(kSchemaVersion) + ")";
    if (!found.empty()) {
        Tables ours;
        if (std::string why = expectedTables(ours); !why.empty()) return why;
        if (const std::string why = mismatch(found, ours, false); !why.empty())
            return "is not a database of this server: it " + why;
    }
    if (!db.exec(inPostgres(kSchema).c_str())) return "cannot take the schema: " + db.lastError();
    for (const auto& m : kMigrations) {
        const auto it = found.find(m.table);
        if (it != found.end() && it->second.count(m.column) == 0 &&
            !db.exec(inPostgres(m.sql).c_str()))
            return "cannot be brought up to date: " + db.lastError();
    }
    auto stamp = db.prepare(
        "INSERT INTO meta(key, value) VALUES(?, ?) ON CONFLICT(key) DO UPDATE SET value = "
        "excluded.value");
    for (const auto& [key, value] : {std::pair{"application_id", kApplicationId},
                                     std::pair{"schema_version", kSchemaVersion}}) {
        stamp.reset();
        if (!stamp.bind(key).bind(std::to_string(value)).run())
            return "cannot be marked as this server's: " + db.lastError();
    }
    if (!tx.commit()) return "cannot take the schema: " + db.lastError();
    return {};
}

}  // namespace

std::string prepareDatabase(Database& db) {
    return db.dialect() == Dialect::Postgres ? preparePostgres(db) : prepareSqlite(db);
}

}  // namespace server
