#include "server/Schema.h"

#include <string>
#include <string_view>

#include <string>
#include <string_view>

namespace server {

namespace {

// Tokens are kept as SHA-256 digests; records as zlib-compressed record JSON. A collection's
// size is counted once by the import, the only writer of the library, instead of per request.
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
)sql";

bool hasColumn(Database& db, const char* table, std::string_view column) {
    auto st = db.prepare(std::string("PRAGMA table_info(") + table + ")");
    while (st.step())
        if (st.text(1) == column) return true;
    return false;
}

}  // namespace

bool applySchema(Database& db) {
    if (!db.exec(kSchema)) return false;
    // Databases made before collections carried their size get the column and the counts.
    if (!hasColumn(db, "collections", "size"))
        return db.exec(
            "ALTER TABLE collections ADD COLUMN size INTEGER NOT NULL DEFAULT 0;"
            "UPDATE collections SET size = (SELECT COUNT(*) FROM collection_games g "
            "WHERE g.collection_id = collections.id)");
    return true;
}

}  // namespace server
