/*
 * Writes the library's rows through prepared statements that are reused for as long as the writer
 * lives, between begin() and commit(). Folders, collections and games are inserted with conflicts
 * ignored and their ids read back by key, so a caller gets an id for a new row and an old one
 * alike. Those ids link the levels: a folder's goes into collection(), a collection's and a game's
 * into addToCollection(). Failure comes back as false or an empty optional.
 */
#include "server/LibraryWriter.h"

#include "server/Compression.h"
#include "server/Schema.h"

namespace server {

// Members are built in declaration order, so prepareDatabase() has run before any statement is
// prepared. In append_, MAX over no rows still yields one row holding null, which COALESCE turns
// into 0: an empty collection starts at position 0, and one whose last position is 4 continues at
// 5.
LibraryWriter::LibraryWriter(const std::string& path)
    : db_(path),
      refused_(db_.ok() ? prepareDatabase(db_) : db_.error()),
      insertFolder_(db_.prepare("INSERT INTO folders(cbl_type, name, sort_key, is_new, date_str) "
                                "VALUES(?,?,?,?,?) ON CONFLICT DO NOTHING")),
      selectFolder_(db_.prepare("SELECT id FROM folders WHERE cbl_type = ? AND name = ?")),
      insertCollection_(db_.prepare("INSERT INTO collections(cbl_type, folder_id, name, sort_key) "
                                    "VALUES(?,?,?,?) ON CONFLICT DO NOTHING")),
      selectCollection_(db_.prepare(
          "SELECT id FROM collections WHERE cbl_type = ? AND folder_id = ? AND name = ?")),
      selectGame_(db_.prepare("SELECT id FROM games WHERE source_id = ?")),
      insertGame_(
          db_.prepare("INSERT INTO games(source_id, event, title, plies, record, record_size) "
                      "VALUES(?,?,?,?,?,?) ON CONFLICT DO NOTHING")),
      append_(db_.prepare("INSERT INTO collection_games(collection_id, position, game_id) "
                          "SELECT CAST(? AS BIGINT), COALESCE(MAX(position) + 1, 0), "
                          "CAST(? AS BIGINT) FROM collection_games WHERE collection_id = ? "
                          "ON CONFLICT DO NOTHING")) {}

bool LibraryWriter::begin() {
    if (!ok()) return false;
    tx_.emplace(db_);
    // A statement that could not be prepared stops the import here, before any row is written.
    return tx_->began() && insertFolder_.ok() && selectFolder_.ok() && insertCollection_.ok() &&
           selectCollection_.ok() && selectGame_.ok() && insertGame_.ok() && append_.ok();
}

bool LibraryWriter::commit() {
    for (Statement* st : {&insertFolder_, &selectFolder_, &insertCollection_, &selectCollection_,
                          &selectGame_, &insertGame_, &append_})
        st->reset();  // no statement may hold a read open across the commit
    // Without a begin() this returns false before touching the database. addToCollection() leaves
    // size alone, so it is recounted for every collection here, inside the transaction, and
    // becomes visible together with the rows it counts.
    if (!tx_ ||
        !db_.exec("UPDATE collections SET size = (SELECT COUNT(*) FROM collection_games "
                  "g WHERE g.collection_id = collections.id)") ||
        !tx_->commit())
        return false;
    // The import is one large transaction; settle it now (SQLite: fold it into the file rather
    // than leave a log the size of the library until the next checkpoint). Best effort: the
    // data is committed either way.
    db_.settle();
    return true;
}

// The id comes from the caller, and a repeated id takes the new name and flag, unlike a repeated
// folder, which keeps its old values.
bool LibraryWriter::category(std::int64_t id, const std::string& name, bool hasFolders) {
    return db_
        .prepare(
            "INSERT INTO categories(id, name, has_folders) VALUES(?,?,?) "
            "ON CONFLICT(id) DO UPDATE SET name = excluded.name, "
            "has_folders = excluded.has_folders")
        .bind(id)
        .bind(name)
        .bind(hasFolders ? 1 : 0)
        .run();
}

std::optional<std::int64_t> LibraryWriter::folder(std::int64_t cblType, const std::string& name,
                                                  std::int64_t sortKey, bool isNew,
                                                  const std::string& dateStr) {
    // The statement still carries the previous call's run, so it is reset before new values are
    // bound. If the folder exists, its sort key, flag and date stay as stored: a key of 3 remains
    // 3 when 7 is passed.
    insertFolder_.reset();
    if (!insertFolder_.bind(cblType)
             .bind(name)
             .bind(sortKey)
             .bind(isNew ? 1 : 0)
             .bind(dateStr)
             .run())
        return std::nullopt;
    // The insert does not say which row it conflicted with, so the id is looked up by type and
    // name in both cases.
    selectFolder_.reset();
    selectFolder_.bind(cblType).bind(name);
    if (!selectFolder_.step()) return std::nullopt;
    return selectFolder_.integer(0);
}

std::optional<std::int64_t> LibraryWriter::collection(std::int64_t cblType, std::int64_t folderId,
                                                      const std::string& name,
                                                      std::int64_t sortKey) {
    insertCollection_.reset();
    if (!insertCollection_.bind(cblType).bind(folderId).bind(name).bind(sortKey).run())
        return std::nullopt;
    // The folder is part of the lookup, so equal names in different folders get separate ids.
    selectCollection_.reset();
    selectCollection_.bind(cblType).bind(folderId).bind(name);
    if (!selectCollection_.step()) return std::nullopt;
    return selectCollection_.integer(0);
}

std::optional<std::int64_t> LibraryWriter::findGame(const std::string& sourceId) {
    selectGame_.reset();
    selectGame_.bind(sourceId);
    if (!selectGame_.step()) return std::nullopt;
    return selectGame_.integer(0);
}

std::optional<std::int64_t> LibraryWriter::game(const std::string& sourceId,
                                                const std::string& event, const std::string& title,
                                                std::int64_t plies, const std::string& recordJson) {
    // Looking first spares a known game the compression; its stored event, title and record are
    // kept even if the arguments differ.
    if (auto found = findGame(sourceId)) return found;
    const auto packed = compressText(recordJson);
    // Empty output counts as a failed compression, and no row is written.
    if (packed.empty()) return std::nullopt;
    // The last value bound is the record's length before compression: 9000 bytes of JSON store
    // 9000, however small the blob.
    insertGame_.reset();
    if (!insertGame_.bind(sourceId)
             .bind(event)
             .bind(title)
             .bind(plies)
             .bindBlob(packed)
             .bind(static_cast<std::int64_t>(recordJson.size()))
             .run())
        return std::nullopt;
    return findGame(sourceId);
}

bool LibraryWriter::addToCollection(std::int64_t collectionId, std::int64_t gameId) {
    // The collection id is bound twice, first for the new row and last for the WHERE that finds
    // the end position.
    append_.reset();
    return append_.bind(collectionId).bind(gameId).bind(collectionId).run();
}

// Lets a caller check for existing levels before adding some, since endgameLevel() has no conflict
// clause to skip duplicates.
bool LibraryWriter::hasEndgames(std::int64_t pid) {
    auto st = db_.prepare("SELECT 1 FROM endgame_levels WHERE pid = ? LIMIT 1");
    st.bind(pid);
    return st.step();
}

bool LibraryWriter::endgameCollection(std::int64_t pid, const std::string& name) {
    return db_
        .prepare(
            "INSERT INTO endgame_collections(pid, name) VALUES(?,?) "
            "ON CONFLICT(pid) DO UPDATE SET name = excluded.name")
        .bind(pid)
        .bind(name)
        .run();
}

bool LibraryWriter::endgameLevel(std::int64_t pid, std::int64_t level, const std::string& name,
                                 const std::string& fen, std::int64_t target,
                                 const std::string& sourceId) {
    return db_
        .prepare(
            "INSERT INTO endgame_levels(pid, level, name, fen, target, source_id) "
            "VALUES(?,?,?,?,?,?)")
        .bind(pid)
        .bind(level)
        .bind(name)
        .bind(fen)
        .bind(target)
        .bind(sourceId)
        .run();
}

}  // namespace server
