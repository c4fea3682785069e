#include "server/Sqlite.h"

#include <sqlite3.h>

#include <unordered_map>

namespace server {
namespace {

class SqliteCursor final : public backend::Cursor {
  public:
    // Prepares a statement of its own; `persistent` for the ones a connection keeps.
    SqliteCursor(sqlite3* db, std::string_view sql, bool persistent) : db_(db) {
        if (db_ == nullptr) {
            error_ = "no database connection";
            return;
        }
        const unsigned flags = persistent ? SQLITE_PREPARE_PERSISTENT : 0;
        if (sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), flags, &stmt_,
                               nullptr) != SQLITE_OK) {
            noteFailure();
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~SqliteCursor() override { sqlite3_finalize(stmt_); }
    SqliteCursor(const SqliteCursor&) = delete;
    SqliteCursor& operator=(const SqliteCursor&) = delete;

    bool lent = false;

    bool ok() const override { return stmt_ != nullptr; }
    const std::string& error() const override { return error_; }

    void bind(int index, std::int64_t value) override { sqlite3_bind_int64(stmt_, index, value); }
    void bind(int index, std::string_view text) override {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    void bindBlob(int index, const std::vector<unsigned char>& bytes) override {
        sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    }

    bool step() override {
        if (!stmt_) return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_ROW) return true;
        if (rc != SQLITE_DONE) noteFailure();
        return false;
    }
    bool run() override {
        if (!stmt_) return false;
        const int rc = sqlite3_step(stmt_);
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
        noteFailure();
        return false;
    }
    void reset() override {
        if (!stmt_) return;  // a statement that never prepared stays failed
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        error_.clear();
    }

    std::int64_t integer(int column) const override { return sqlite3_column_int64(stmt_, column); }
    std::string text(int column) const override {
        const auto* p = sqlite3_column_text(stmt_, column);
        if (p == nullptr) return {};
        return std::string(reinterpret_cast<const char*>(p),
                           static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
    }
    std::vector<unsigned char> blob(int column) const override {
        const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
        const int n = sqlite3_column_bytes(stmt_, column);
        if (p == nullptr || n <= 0) return {};
        return std::vector<unsigned char>(p, p + n);
    }

    void release() override {
        reset();
        lent = false;
    }

  private:
    void noteFailure() {
        error_ = sqlite3_errmsg(db_);
        if (error_.empty()) error_ = "unknown database error";
    }

    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
    std::string error_;
};

// One prepared INSERT, bound and run row by row: inside a transaction that is as fast as
// SQLite appends.
class SqliteBulkInsert final : public backend::BulkInsert {
  public:
    SqliteBulkInsert(sqlite3* db, const std::string& sql) : cursor_(db, sql, false) {}
    void integer(std::int64_t value) override {
        if (cursor_.ok()) cursor_.bind(next_, value);
        ++next_;
    }
    void text(std::string_view value) override {
        if (cursor_.ok()) cursor_.bind(next_, value);
        ++next_;
    }
    void blob(const std::vector<unsigned char>& bytes) override {
        if (cursor_.ok()) cursor_.bindBlob(next_, bytes);
        ++next_;
    }
    bool endRow() override {
        next_ = 1;
        failed_ = failed_ || !cursor_.run();
        cursor_.reset();
        return !failed_;
    }
    bool finish() override { return cursor_.ok() && !failed_; }

  private:
    SqliteCursor cursor_;
    int next_ = 1;
    bool failed_ = false;
};

// Each connection is used by one thread at a time, so SQLite's global locks (allocator
// statistics, per-connection mutexes) only add contention between request threads.
void configureOnce() {
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MULTITHREAD);
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return sqlite3_initialize() == SQLITE_OK;
    }();
    (void)configured;
}

class SqliteConnection final : public backend::Connection {
  public:
    explicit SqliteConnection(const std::string& path) {
        configureOnce();
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
            error_ = db_ ? sqlite3_errmsg(db_) : "cannot open database";
            sqlite3_close(db_);
            db_ = nullptr;
            return;
        }
        sqlite3_busy_timeout(db_, 5000);
        // WAL lets readers run beside the writer; NORMAL sync keeps every committed
        // transaction through a killed process (only a power cut can lose the last ones). No
        // memory map: a reader drops its whole map whenever another connection has committed,
        // and each unmap stops every core of the process, so under steady writes a mapped file
        // cost far more than plain reads from the system's cache. A page cache of 16 MiB
        // instead holds the hot part of the library for each connection while nothing is
        // written.
        if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") ||
            !exec("PRAGMA foreign_keys=ON") || !exec("PRAGMA mmap_size=0") ||
            !exec("PRAGMA cache_size=-16384")) {
            error_ = sqlite3_errmsg(db_);
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~SqliteConnection() override {
        cache_.clear();  // statements before the connection
        sqlite3_close(db_);
    }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    Dialect dialect() const override { return Dialect::Sqlite; }
    bool ok() const override { return db_ != nullptr; }
    const std::string& error() const override { return error_; }
    std::string lastError() const override { return db_ ? sqlite3_errmsg(db_) : error_; }

    backend::Cursor* prepare(std::string_view sql,
                             std::unique_ptr<backend::Cursor>& owned) override {
        auto fresh = [&] {
            owned = std::make_unique<SqliteCursor>(db_, sql, false);
            return owned.get();
        };
        if (db_ == nullptr) return fresh();
        auto [it, inserted] = cache_.try_emplace(std::string(sql));
        if (inserted) {
            it->second = std::make_unique<SqliteCursor>(db_, sql, true);
            if (!it->second->ok()) {
                cache_.erase(it);
                return fresh();  // fails again, and says why
            }
        }
        SqliteCursor& cached = *it->second;
        if (cached.lent) return fresh();
        cached.lent = true;
        return &cached;
    }

    bool exec(const char* sql) override {
        return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    bool beginWrite() override { return exec("BEGIN IMMEDIATE"); }
    int changes() const override { return sqlite3_changes(db_); }

    std::unique_ptr<backend::BulkInsert> bulkInsert(
        std::string_view table, const std::vector<std::string_view>& columns) override {
        std::string sql = "INSERT INTO " + std::string(table) + "(";
        std::string values;
        for (std::size_t i = 0; i < columns.size(); ++i) {
            sql += (i ? ", " : "") + std::string(columns[i]);
            values += i ? ",?" : "?";
        }
        sql += ") VALUES(" + values + ")";
        return std::make_unique<SqliteBulkInsert>(db_, sql);
    }

    void leaveCheckpointsToOthers() override { sqlite3_wal_autocheckpoint(db_, 0); }
    // Another checkpoint under way is no failure: it does the same work.
    bool checkpoint() override {
        if (!db_) return false;
        const int rc =
            sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        return rc == SQLITE_OK || rc == SQLITE_BUSY;
    }
    void settle() override { exec("PRAGMA wal_checkpoint(TRUNCATE)"); }

  private:
    sqlite3* db_ = nullptr;
    std::string error_;
    // Nodes stay put while lent out; a statement lent out is prepared anew for a second user.
    std::unordered_map<std::string, std::unique_ptr<SqliteCursor>> cache_;
};

}  // namespace

std::unique_ptr<backend::Connection> openSqlite(const std::string& path) {
    return std::make_unique<SqliteConnection>(path);
}

}  // namespace server
