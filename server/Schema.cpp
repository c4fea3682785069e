#include "server/Schema.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace server {

namespace {

// Tokens are kept as SHA-256 digests; records as zlib-compressed record JSON. A collection's
// size is counted once by the import, the only writer of the library, instead of per request.
// The opening explorer's positions are keyed by a 64-bit hash of the board (OpeningIndex.h).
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
  study_seconds INTEGER NOT NULL DEFAULT 0);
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
)sql";

// "TVLN": marks the file as this server's, so another program's database is never mistaken
// for an empty library. Files made before the mark carry 0 and are recognised by their tables.
constexpr std::int64_t kApplicationId = 0x54564C4E;
// Raised with every change of the tables; a file of a higher version is left alone.
constexpr std::int64_t kSchemaVersion = 2;  // 2: the opening explorer's index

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
};

using Tables = std::map<std::string, std::set<std::string>>;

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

}  // namespace

std::string prepareDatabase(Database& db) {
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
        Database blank(":memory:");
        if (!blank.exec(kSchema)) return "cannot be compared with the schema: " + blank.lastError();
        if (const std::string why = mismatch(found, tablesOf(blank), id == 0); !why.empty())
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

}  // namespace server
