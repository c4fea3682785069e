/*
 * Runs the whole seed import, or only the rebuilding of the opening index, as one transaction on a
 * LibraryWriter, and provides the lock that lets servers take turns. Neither function takes that
 * lock itself, so a caller that needs the turn must keep a LibraryTurn alive around the call.
 */
#include "server/SeedImport.h"

#include <chrono>

#include "server/LibraryWriter.h"

namespace server {

// Each failing step returns before the commit, with the writer's error in the message.
board::Parsed<ImportReport> importSeed(const std::string& dbPath, const ImportOptions& options) {
    const auto started = std::chrono::steady_clock::now();
    LibraryWriter writer(dbPath);
    if (!writer.ok()) return board::Parsed<ImportReport>::fail("cannot open " + dbPath);
    if (!writer.begin())
        return board::Parsed<ImportReport>::fail("cannot start the import: " + writer.error());
    ImportReport report;
    if (!importGames(writer, options, report))
        return board::Parsed<ImportReport>::fail("game import failed: " + writer.error());
    if (!importEndgames(writer, options, report))
        return board::Parsed<ImportReport>::fail("endgame import failed: " + writer.error());
    // Must follow the game import, because the index is built from the stored games. It works on
    // the writer's own database, inside the open transaction, and so sees games not yet committed.
    const auto openings = rebuildOpeningIndex(writer.database());
    if (!openings)
        return board::Parsed<ImportReport>::fail("opening index failed: " + writer.error());
    report.openings = *openings;
    if (!writer.commit())
        return board::Parsed<ImportReport>::fail("cannot commit the import: " + writer.error());
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return board::Parsed<ImportReport>::ok(std::move(report));
}

namespace {
// Every server must use the same number, since PostgreSQL matches advisory locks by it alone.
constexpr std::int64_t kLibraryLock = 0x54564C4E0002;
}

LibraryTurn::LibraryTurn(const std::string& location,
                         const std::function<void(std::string_view)>& waiting) {
    if (!isPostgresUrl(location)) {
        held_ = true;
        return;
    }
    // The lock belongs to the database session, so this connection has to stay open as long as the
    // turn lasts.
    db_ = std::make_unique<Database>(location);
    if (!db_->ok()) {
        error_ = db_->error();
        return;
    }
    // The attempt returns at once, so `waiting` is called only when the lock was not obtained; the
    // second statement then blocks until it is free.
    auto attempt = db_->prepare("SELECT pg_try_advisory_lock(?)");
    if (attempt.bind(kLibraryLock).step() && attempt.integer(0) == 1) {
        held_ = true;
        return;
    }
    if (waiting) waiting("another server is preparing the library; waiting for it");
    auto wait = db_->prepare("SELECT pg_advisory_lock(?)");
    held_ = wait.bind(kLibraryLock).step();
    if (!held_) error_ = db_->lastError();
}

// Closing the connection would free the lock too; unlocking says so at once.
LibraryTurn::~LibraryTurn() {
    // Without PostgreSQL the turn counts as held but there is no connection, so both are tested.
    if (db_ && held_) db_->prepare("SELECT pg_advisory_unlock(?)").bind(kLibraryLock).step();
}

board::Parsed<OpeningIndexReport> indexOpenings(const std::string& dbPath) {
    LibraryWriter writer(dbPath);
    if (!writer.ok() || !writer.begin())
        return board::Parsed<OpeningIndexReport>::fail("cannot open " + dbPath + ": " +
                                                       writer.error());
    const auto openings = rebuildOpeningIndex(writer.database());
    if (!openings || !writer.commit())
        return board::Parsed<OpeningIndexReport>::fail("opening index failed: " + writer.error());
    return board::Parsed<OpeningIndexReport>::ok(*openings);
}

}  // namespace server
