#include "server/Database.h"

#include "server/Postgres.h"
#include "server/Sqlite.h"

namespace server {

bool isPostgresUrl(std::string_view location) {
    return location.rfind("postgresql://", 0) == 0 || location.rfind("postgres://", 0) == 0;
}

std::string displayLocation(std::string_view location) {
    if (!isPostgresUrl(location)) return std::string(location);
    std::string out(location);
    // postgresql://user:secret@host/db
    const auto authority = out.find("://") + 3;
    const auto at = out.find('@', authority);
    const auto slash = out.find('/', authority);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const auto colon = out.find(':', authority);
        if (colon != std::string::npos && colon < at) out.replace(colon + 1, at - colon - 1, "***");
    }
    // …?password=secret&…
    for (auto p = out.find("password="); p != std::string::npos; p = out.find("password=", p + 1)) {
        const auto from = p + 9;
        const auto to = out.find('&', from);
        out.replace(from, (to == std::string::npos ? out.size() : to) - from, "***");
    }
    return out;
}

Statement::~Statement() {
    if (cursor_ && !owned_) cursor_->release();
}

Statement::Statement(Statement&& other) noexcept
    : cursor_(other.cursor_), owned_(std::move(other.owned_)), next_(other.next_) {
    other.cursor_ = nullptr;
}

const std::string& Statement::error() const {
    static const std::string kNoConnection = "no database connection";
    return cursor_ ? cursor_->error() : kNoConnection;
}

Statement& Statement::bind(std::int64_t value) {
    if (ok()) cursor_->bind(next_, value);
    ++next_;
    return *this;
}

Statement& Statement::bind(std::string_view text) {
    if (ok()) cursor_->bind(next_, text);
    ++next_;
    return *this;
}

Statement& Statement::bindBlob(const std::vector<unsigned char>& bytes) {
    if (ok()) cursor_->bindBlob(next_, bytes);
    ++next_;
    return *this;
}

void Statement::reset() {
    if (cursor_) cursor_->reset();
    next_ = 1;
}

Database::Database(const std::string& location)
    : impl_(isPostgresUrl(location) ? openPostgres(location) : openSqlite(location)) {}

Database::~Database() = default;

Statement Database::prepare(std::string_view sql) {
    std::unique_ptr<backend::Cursor> owned;
    backend::Cursor* cursor = impl_->prepare(sql, owned);
    return Statement(cursor, std::move(owned));
}

Transaction::Transaction(Database& db) : db_(db) {
    began_ = db_.impl_->beginWrite();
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
