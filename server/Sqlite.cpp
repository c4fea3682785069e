#include "server/Sqlite.h"

namespace server {

Statement::Statement(sqlite3* db, std::string_view sql) : db_(db) {
    if (db_ == nullptr) {
        error_ = "no database connection";
        return;
    }
    if (sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr) !=
        SQLITE_OK) {
        noteFailure();
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
}

void Statement::noteFailure() {
    error_ = sqlite3_errmsg(db_);
    if (error_.empty()) error_ = "unknown database error";
}

Statement::~Statement() {
    if (lent_ == nullptr) {
        sqlite3_finalize(stmt_);
        return;
    }
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    *lent_ = false;
}

Statement::Statement(Statement&& other) noexcept
    : db_(other.db_),
      stmt_(other.stmt_),
      lent_(other.lent_),
      next_(other.next_),
      error_(std::move(other.error_)) {
    other.stmt_ = nullptr;
    other.lent_ = nullptr;
}

Statement& Statement::bind(std::int64_t value) {
    if (stmt_) sqlite3_bind_int64(stmt_, next_, value);
    ++next_;
    return *this;
}

Statement& Statement::bind(std::string_view text) {
    if (stmt_)
        sqlite3_bind_text(stmt_, next_, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    ++next_;
    return *this;
}

Statement& Statement::bindBlob(const std::vector<unsigned char>& bytes) {
    if (stmt_)
        sqlite3_bind_blob(stmt_, next_, bytes.data(), static_cast<int>(bytes.size()),
                          SQLITE_TRANSIENT);
    ++next_;
    return *this;
}

bool Statement::step() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) return true;
    if (rc != SQLITE_DONE) noteFailure();
    return false;
}

bool Statement::run() {
    if (!stmt_) return false;
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_DONE || rc == SQLITE_ROW) return true;
    noteFailure();
    return false;
}

void Statement::reset() {
    if (stmt_) {
        sqlite3_reset(stmt_);
        sqlite3_clear_bindings(stmt_);
        error_.clear();  // a statement that never prepared stays failed
    }
    next_ = 1;
}

std::int64_t Statement::integer(int column) const {
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::text(int column) const {
    const auto* p = sqlite3_column_text(stmt_, column);
    if (p == nullptr) return {};
    return std::string(reinterpret_cast<const char*>(p),
                       static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::vector<unsigned char> Statement::blob(int column) const {
    const auto* p = static_cast<const unsigned char*>(sqlite3_column_blob(stmt_, column));
    const int n = sqlite3_column_bytes(stmt_, column);
    if (p == nullptr || n <= 0) return {};
    return std::vector<unsigned char>(p, p + n);
}

namespace {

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

}  // namespace

Database::Database(const std::string& path) {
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
    // memory map: a reader drops its whole map whenever another connection has committed, and
    // each unmap stops every core of the process, so under steady writes a mapped file cost
    // far more than plain reads from the system's cache. A page cache of 16 MiB instead holds
    // the hot part of the library for each connection while nothing is written.
    if (!exec("PRAGMA journal_mode=WAL") || !exec("PRAGMA synchronous=NORMAL") ||
        !exec("PRAGMA foreign_keys=ON") || !exec("PRAGMA mmap_size=0") ||
        !exec("PRAGMA cache_size=-16384")) {
        error_ = sqlite3_errmsg(db_);
        sqlite3_close(db_);
        db_ = nullptr;
    }
}

Database::~Database() {
    for (auto& [sql, cached] : cache_) sqlite3_finalize(cached.stmt);
    sqlite3_close(db_);
}

Statement Database::prepare(std::string_view sql) {
    if (db_ == nullptr) return Statement(db_, sql);
    auto [it, fresh] = cache_.try_emplace(std::string(sql));
    Cached& cached = it->second;
    if (cached.lent) return Statement(db_, sql);
    if (fresh &&
        sqlite3_prepare_v3(db_, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                           &cached.stmt, nullptr) != SQLITE_OK) {
        sqlite3_finalize(cached.stmt);
        cache_.erase(it);
        return Statement(db_, sql);  // fails again, and says why
    }
    cached.lent = true;
    return Statement(db_, cached.stmt, &cached.lent);
}

bool Database::exec(const char* sql) {
    return db_ && sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

Transaction::Transaction(Database& db) : db_(db) {
    began_ = db_.exec("BEGIN IMMEDIATE");
}

Transaction::~Transaction() {
    if (began_ && !done_) db_.exec("ROLLBACK");
}

bool Transaction::commit() {
    if (!began_ || done_) return false;
    done_ = db_.exec("COMMIT");
    return done_;
}

}  // namespace server
