#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace server {

// The two SQL engines the server runs on. Statements are written once, in the SQL both
// understand (`?` parameters, ON CONFLICT, RETURNING); the few places where they differ ask
// the connection which one it is.
enum class Dialect { Sqlite, Postgres };

// True when `location` names a PostgreSQL server ("postgresql://…" or "postgres://…")
// rather than a database file.
bool isPostgresUrl(std::string_view location);
// The location as it may be shown or logged: a password in a URL becomes "***".
std::string displayLocation(std::string_view location);

namespace backend {

// One statement of one connection, as a back end runs it. Parameters are numbered from 1.
class Cursor {
  public:
    virtual ~Cursor() = default;
    virtual bool ok() const = 0;
    virtual const std::string& error() const = 0;
    virtual void bind(int index, std::int64_t value) = 0;
    virtual void bind(int index, std::string_view text) = 0;
    virtual void bindBlob(int index, const std::vector<unsigned char>& bytes) = 0;
    virtual bool step() = 0;
    virtual bool run() = 0;
    virtual void reset() = 0;
    virtual std::int64_t integer(int column) const = 0;
    virtual std::string text(int column) const = 0;
    virtual std::vector<unsigned char> blob(int column) const = 0;
    // The statement goes back to its connection's cache (or is dropped, when it has none).
    virtual void release() = 0;
};

// Rows appended to one table in the fastest way the back end knows; values in column order.
class BulkInsert {
  public:
    virtual ~BulkInsert() = default;
    virtual void integer(std::int64_t value) = 0;
    virtual void text(std::string_view value) = 0;
    virtual void blob(const std::vector<unsigned char>& bytes) = 0;
    virtual bool endRow() = 0;
    // Sends what is left; false (and the connection's lastError set) when any row failed.
    virtual bool finish() = 0;
};

class Connection {
  public:
    virtual ~Connection() = default;
    virtual Dialect dialect() const = 0;
    virtual bool ok() const = 0;
    virtual const std::string& error() const = 0;
    virtual std::string lastError() const = 0;
    // A cached cursor (owned by the connection) or, when `owned` is set on return, a fresh one
    // the caller owns.
    virtual Cursor* prepare(std::string_view sql, std::unique_ptr<Cursor>& owned) = 0;
    virtual bool exec(const char* sql) = 0;
    virtual bool beginWrite() = 0;
    virtual int changes() const = 0;
    virtual std::unique_ptr<BulkInsert> bulkInsert(
        std::string_view table, const std::vector<std::string_view>& columns) = 0;
    virtual void leaveCheckpointsToOthers() {}
    virtual bool checkpoint() { return true; }
    virtual void settle() {}
};

}  // namespace backend

// One statement. Values are always bound, never spliced into the SQL text, so nothing a
// client sends can change what a statement does.
class Statement {
  public:
    Statement(backend::Cursor* cursor, std::unique_ptr<backend::Cursor> owned)
        : cursor_(cursor), owned_(std::move(owned)) {}
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    Statement(Statement&& other) noexcept;
    Statement& operator=(Statement&&) = delete;

    bool ok() const { return cursor_ && cursor_->ok(); }
    // Whether preparing or a step failed (as opposed to running out of rows), and why: a
    // full disk or a damaged page must not read as "no such row".
    bool failed() const { return !error().empty(); }
    const std::string& error() const;

    // Binds to parameters 1, 2, ... in call order.
    Statement& bind(std::int64_t value);
    Statement& bind(std::string_view text);
    Statement& bindBlob(const std::vector<unsigned char>& bytes);

    // Steps once: true while a row is available; false at the end and on failure.
    bool step() { return cursor_ && cursor_->step(); }
    // Runs a statement that returns no rows; true on success.
    bool run() { return cursor_ && cursor_->run(); }
    // Clears the bindings and rewinds, so the statement can run again.
    void reset();

    std::int64_t integer(int column) const { return cursor_->integer(column); }
    std::string text(int column) const { return cursor_->text(column); }
    std::vector<unsigned char> blob(int column) const { return cursor_->blob(column); }

  private:
    backend::Cursor* cursor_;
    std::unique_ptr<backend::Cursor> owned_;
    int next_ = 1;
};

// An owned connection: a SQLite file (WAL, a busy timeout, so that the readers of many
// threads and one writer share it) or a PostgreSQL server, named by a URL.
class Database {
  public:
    // Opens the file (creating it when missing) or connects; check ok() and error() afterwards.
    explicit Database(const std::string& location);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    Dialect dialect() const { return impl_->dialect(); }
    // False once the connection is gone (a PostgreSQL server restarted): it is then dropped
    // and another one opened.
    bool ok() const { return impl_->ok(); }
    const std::string& error() const { return impl_->error(); }

    // The statement for `sql`, prepared on first use and kept: parsing the SQL of every
    // request cost more than running it. One that is already lent out is prepared anew.
    Statement prepare(std::string_view sql);
    // Runs SQL text without parameters (schema, pragmas, transaction control).
    bool exec(const char* sql) { return impl_->exec(sql); }
    int changes() const { return impl_->changes(); }
    std::string lastError() const { return impl_->lastError(); }

    // Appends rows to `table` (inside the caller's transaction); see backend::BulkInsert.
    std::unique_ptr<backend::BulkInsert> bulkInsert(std::string_view table,
                                                    const std::vector<std::string_view>& columns) {
        return impl_->bulkInsert(table, columns);
    }

    // Commits of this connection no longer fold the log into the file themselves (a commit
    // that did would hold every writer behind its disk flushes); checkpoint() does, elsewhere.
    // Nothing on PostgreSQL, whose server looks after its own log.
    void leaveCheckpointsToOthers() { impl_->leaveCheckpointsToOthers(); }
    // Copies what it can of the log into the file without waiting on anyone; false on failure.
    bool checkpoint() { return impl_->checkpoint(); }
    // After a large write: folds it into the file now rather than leave a log the size of the
    // library (SQLite), or refreshes the planner's statistics (PostgreSQL). Best effort.
    void settle() { impl_->settle(); }

  private:
    friend class Transaction;
    std::unique_ptr<backend::Connection> impl_;
};

// Begins a write transaction on construction (SQLite: BEGIN IMMEDIATE, so the write lock is
// taken at once), rolls back on destruction unless commit() succeeded.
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
