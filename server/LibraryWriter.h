#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "server/Database.h"

namespace server {

// The writes of the seed import, on a connection of its own and in one transaction. Every
// insert is keyed by a natural key (category and name, source id), so running the import
// again finds the rows it made before instead of doubling them, and ids stay stable.
class LibraryWriter {
  public:
    explicit LibraryWriter(const std::string& path);
    bool ok() const { return db_.ok() && refused_.empty(); }
    std::string error() const { return refused_.empty() ? db_.lastError() : refused_; }

    bool begin();
    bool commit();
    // The connection the writes go through, for steps of the import with tables of their own.
    Database& database() { return db_; }

    bool category(std::int64_t id, const std::string& name, bool hasFolders);
    std::optional<std::int64_t> folder(std::int64_t cblType, const std::string& name,
                                       std::int64_t sortKey, bool isNew,
                                       const std::string& dateStr);
    std::optional<std::int64_t> collection(std::int64_t cblType, std::int64_t folderId,
                                           const std::string& name, std::int64_t sortKey);
    std::optional<std::int64_t> findGame(const std::string& sourceId);
    std::optional<std::int64_t> game(const std::string& sourceId, const std::string& event,
                                     const std::string& title, std::int64_t plies,
                                     const std::string& recordJson);
    // Appends the game at the collection's end unless it is already in it.
    bool addToCollection(std::int64_t collectionId, std::int64_t gameId);

    bool hasEndgames(std::int64_t pid);
    bool endgameCollection(std::int64_t pid, const std::string& name);
    bool endgameLevel(std::int64_t pid, std::int64_t level, const std::string& name,
                      const std::string& fen, std::int64_t target, const std::string& sourceId);

  private:
    Database db_;
    std::string refused_;  // why the file cannot be used; the statements below need its tables
    std::optional<Transaction> tx_;
    Statement insertFolder_;
    Statement selectFolder_;
    Statement insertCollection_;
    Statement selectCollection_;
    Statement selectGame_;
    Statement insertGame_;
    Statement append_;
};

}  // namespace server
