#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "board/Parsed.h"
#include "server/Database.h"
#include "server/OpeningIndex.h"

namespace server {

class LibraryWriter;

struct ImportOptions {
    std::string dataDir;        // the folder holding games/ and puzzles/
    std::size_t gameLimit = 0;  // master games and positions to take per file; 0 = all
};

struct ImportReport {
    int games = 0;    // games and positions stored (new or found again)
    int refused = 0;  // games whose moves did not replay
    int endgameLevels = 0;
    int endgameCollectionsSkipped = 0;  // already present, left as they were
    int endgameRepeatsDropped = 0;      // positions a collection already held
    OpeningIndexReport openings;        // the explorer's index, built from the stored games
    double seconds = 0;
    std::vector<std::string> warnings;
};

// Fills the library (categories, folders, collections and games) and the six endgame
// collections from the reference data, in one transaction. Idempotent: a second run finds
// every row again and changes nothing.
board::Parsed<ImportReport> importSeed(const std::string& dbPath, const ImportOptions& options);

// Builds the opening explorer's index again from the library's games (a database made before
// the index, or with another ply limit); the import itself builds it as its last step.
board::Parsed<OpeningIndexReport> indexOpenings(const std::string& dbPath);

// The library's upkeep at a server's start (the import into an empty library, the opening
// index) is done by one server at a time: several started at once over one PostgreSQL
// database take turns, so one imports and the others wait and then find the library there.
// An advisory lock on a connection of its own, held while the object lives; a SQLite file
// has one server, and nothing to wait for.
class LibraryTurn {
  public:
    // Waits for the turn; `waiting` is told once when another server holds it.
    LibraryTurn(const std::string& location, const std::function<void(std::string_view)>& waiting);
    ~LibraryTurn();
    LibraryTurn(const LibraryTurn&) = delete;
    LibraryTurn& operator=(const LibraryTurn&) = delete;
    bool held() const { return held_; }
    const std::string& error() const { return error_; }

  private:
    std::unique_ptr<Database> db_;
    bool held_ = false;
    std::string error_;
};

// The two halves, on an open writer inside its transaction.
bool importGames(LibraryWriter& writer, const ImportOptions& options, ImportReport& report);
bool importEndgames(LibraryWriter& writer, const ImportOptions& options, ImportReport& report);

}  // namespace server
