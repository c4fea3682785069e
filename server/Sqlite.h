#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace server {

// One prepared statement. Values are always bound, never spliced into the SQL text, so
// nothing a client sends can change what a statement does.
class Statement {
  public:
    // Prepares a statement of its own, finalized with the object.
    Statement(sqlite3* db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    bool ok() const { return stmt_ != nullptr; }
    // Whether preparing or a step failed (as opposed to running out of rows), and why: a
    // full disk or a damaged page must not read as "no such row".
    bool failed() const { return !error_.empty(); }
    const std::string& error() const { return error_; }

    // Binds to parameters 1, 2, ... in call order.
    Statement& bind(std::int64_t value);
    Statement& bind(std::string_view text);
    Statement& bindBlob(const std::vector<unsigned char>& bytes);

    // Steps once: true while a row is available; false at the end and on failure.
    bool step();
    // Runs a statement that returns no rows; true on success.
    bool run();
    // Clears the bindings and rewinds, so the statement can run again.
    void reset();

    std::int64_t integer(int column) const;
    std::string text(int column) const;
    std::vector<unsigned char> blob(int column) const;

  private:
    friend class Database;
    // Borrows a statement of the connection's cache; it goes back, reset, with the object.
    Statement(sqlite3* db, sqlite3_stmt* stmt, bool* lent) : db_(db), stmt_(stmt), lent_(lent) {}
    void noteFailure();

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    bool* lent_ = nullptr;
    int next_ = 1;
    std::string error_;
};

// An owned connection to one database file, in WAL mode with a busy timeout so that the
// readers of many threads and one writer can share the file.
class Database {
  public:
    // Opens (creating when missing) the file; check ok() and error() afterwards.
    explicit Database(const std::string& path);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    bool ok() const { return db_ != nullptr; }
    const std::string& error() const { return error_; }

    // The statement for `sql`, prepared on first use and kept: parsing the SQL of every
    // request cost more than running it. One that is already lent out is prepared anew.
    Statement prepare(std::string_view sql);
    // Runs SQL text without parameters (schema, pragmas, transaction control).
    bool exec(const char* sql);
    std::int64_t lastInsertId() const { return sqlite3_last_insert_rowid(db_); }
    // Commits of this connection no longer fold the log into the file themselves (a commit
    // that did would hold every writer behind its disk flushes); checkpoint() does, elsewhere.
    void leaveCheckpointsToOthers() { sqlite3_wal_autocheckpoint(db_, 0); }
    // Copies what it can of the log into the file without waiting on anyone; false on failure
    // (another checkpoint under way is none: it does the same work).
    bool checkpoint() {
        if (!db_) return false;
        const int rc =
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return rc == SQLITE_OK || rc == SQLITE_BUSY;
    }
    int changes() const { return sqlite3_changes(db_); }
    std::string lastError() const { return db_ ? sqlite3_errmsg(db_) : error_; }

  private:
    struct Cached {
        sqlite3_stmt* stmt = nullptr;
        bool lent = false;
    };

    sqlite3* db_ = nullptr;
    std::string error_;
    std::unordered_map<std::string, Cached> cache_;  // nodes stay put, so `lent` can be pointed at
};

// BEGIN IMMEDIATE on construction, ROLLBACK on destruction unless commit() succeeded.
class Transaction {
  public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    bool began() const { return began_; }
    bool commit();

  private:
    Database& db_;
    bool began_ = false;
    bool done_ = false;
};

}  // namespace server
