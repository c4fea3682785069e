/*
 * Implements the database interface on libpq: a connection hands out cursors for single statements
 * and bulk inserts that stream rows through COPY. Cached statements are prepared on the server and
 * kept under their SQL text; a cursor binds values, executes, and walks a result held whole in
 * memory. Errors are reported back to the connection. When the session breaks outside a
 * transaction, the connection is reset and its generation rises, which makes cached cursors
 * prepare themselves again before their next run. Cursors and bulk inserts refer to the connection
 * and must not outlive it.
 */
#include "server/Postgres.h"

#include <libpq-fe.h>

#include <charconv>
#include <unordered_map>

namespace server {

// Rewrites each ? outside quotes as $1, $2 and so on, and leaves their number in `count`. For
// example, a = ? AND b = '?' becomes a = $1 AND b = '?' with a count of 1.
std::string numberParameters(std::string_view sql, int& count) {
    std::string out;
    out.reserve(sql.size() + 16);
    count = 0;
    char quote = 0;
    for (const char c : sql) {
        if (quote != 0) {
            if (c == quote) quote = 0;  // a doubled quote closes and opens again: the same
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == '?') {
            out += '$';
            out += std::to_string(++count);
            continue;
        }
        out += c;
    }
    return out;
}

// Escapes the characters that COPY's text format gives a meaning: tab ends a field, newline ends a
// row, and a backslash starts an escape. Doubling the backslash also keeps a value of \N from
// being read as NULL.
void appendCopyText(std::string& out, std::string_view value) {
    for (const char c : value) {
        switch (c) {
            case '\\':
                out += "\\\\";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                out += c;
        }
    }
}

namespace {

using ResultPtr = std::unique_ptr<PGresult, decltype(&PQclear)>;

// A null result is allowed: unique_ptr does not call its deleter on null.
ResultPtr wrap(PGresult* r) {
    return ResultPtr(r, &PQclear);
}

// libpq's messages end in a newline; the log adds its own.
std::string messageOf(const char* message) {
    std::string s = message ? message : "";
    while (!s.empty() && (s.back() == '\n' || s.back() == ' ')) s.pop_back();
    return s.empty() ? "unknown database error" : s;
}

class PgConnection;

// One statement with its bound values and its latest result. The first step executes it and later
// ones move through the rows; reset makes it ready for new values. Since the whole result is
// fetched at once, other statements can run on the connection while the rows are being read.
class PgCursor final : public backend::Cursor {
  public:
    // A statement prepared on the server under `name`, or (empty name) one sent whole each
    // time it runs.
    PgCursor(PgConnection& owner, std::string sql, int params, std::string name);

    // Set while a cached cursor is in use; prepare then gives a second user of the same SQL a
    // cursor of its own.
    bool lent = false;
    bool ok() const override { return prepared_; }
    const std::string& error() const override { return error_; }

    // Sent as decimal text, which the server converts to the parameter's own type; the binary
    // format would have to match its width exactly.
    void bind(int index, std::int64_t value) override {
        if (!slot(index)) return;
        values_[index - 1] = std::to_string(value);
        formats_[index - 1] = 0;
    }
    // Text goes in the binary format, whose length is explicit: a NUL byte is refused by the
    // server instead of cutting the value short.
    void bind(int index, std::string_view text) override {
        if (!slot(index)) return;
        values_[index - 1].assign(text);
        formats_[index - 1] = 1;
    }
    void bindBlob(int index, const std::vector<unsigned char>& bytes) override {
        if (!slot(index)) return;
        values_[index - 1].assign(bytes.begin(), bytes.end());
        formats_[index - 1] = 1;
    }

    // row_ starts at -1, so for two rows it goes to 0, then 1, and the third call returns false.
    // After a failed execution there is no result, and further calls return false without sending
    // again.
    bool step() override {
        if (!executed_ && !execute()) return false;
        if (!result_ || row_ + 1 >= PQntuples(result_.get())) return false;
        ++row_;
        return true;
    }
    // Executes on each call, unlike step, which executes only once until a reset.
    bool run() override { return execute(); }
    void reset() override {
        result_.reset();
        executed_ = false;
        row_ = -1;
        for (auto& v : values_) v.clear();
        std::fill(formats_.begin(), formats_.end(), 0);
        bound_.assign(values_.size(), false);
        // The reason for a failed preparation is kept, because that cursor stays unusable.
        if (prepared_) error_.clear();
    }

    // NULL reads as 0. A false boolean arrives as "f", which from_chars rejects, leaving n at 0.
    std::int64_t integer(int column) const override {
        const char* v = cell(column);
        if (v == nullptr) return 0;
        if (*v == 't') return 1;  // a boolean (EXISTS, comparisons)
        std::int64_t n = 0;
        std::from_chars(v, v + std::char_traits<char>::length(v), n);
        return n;
    }
    std::string text(int column) const override {
        const char* v = cell(column);
        return v ? std::string(v,
                               static_cast<std::size_t>(PQgetlength(result_.get(), row_, column)))
                 : std::string();
    }
    std::vector<unsigned char> blob(int column) const override {
        const char* v = cell(column);
        if (v == nullptr) return {};
        std::size_t n = 0;
        // Results come in text format, so a bytea value is escaped and must be decoded. libpq
        // allocates the decoded buffer, which is why it is copied and then freed with PQfreemem.
        unsigned char* bytes = PQunescapeBytea(reinterpret_cast<const unsigned char*>(v), &n);
        if (bytes == nullptr) return {};
        std::vector<unsigned char> out(bytes, bytes + n);
        PQfreemem(bytes);
        return out;
    }
    // Drops the result and the bound values before the cursor can be lent again, so nothing
    // carries over to the next user.
    void release() override {
        reset();
        lent = false;
    }

  private:
    // Parameters are numbered from 1, and a bind outside the range is ignored. Marking the slot is
    // what tells an empty string apart from NULL.
    bool slot(int index) {
        if (index < 1 || index > static_cast<int>(values_.size())) return false;
        bound_[index - 1] = true;
        return true;
    }
    // Gives null for a missing row, a column past the end or an SQL NULL. The NULL test is needed
    // because PQgetvalue returns an empty string for it.
    const char* cell(int column) const {
        if (!result_ || row_ < 0 || column >= PQnfields(result_.get()) ||
            PQgetisnull(result_.get(), row_, column))
            return nullptr;
        return PQgetvalue(result_.get(), row_, column);
    }
    bool execute();
    bool send();
    bool prepareOnServer();

    PgConnection& owner_;
    // The session this statement was last prepared in, compared with the connection's number
    // before each execution.
    int generation_ = 0;
    std::string sql_;
    std::string name_;
    bool prepared_ = true;
    std::vector<std::string> values_;
    std::vector<int> formats_;
    std::vector<bool> bound_;
    ResultPtr result_{nullptr, &PQclear};
    bool executed_ = false;
    int row_ = -1;
    std::string error_;
};

// Collects rows as COPY text and sends them in chunks. Fields must come in the order of the
// columns named at the start, with endRow after each row; finish tells whether the server took
// them all.
class PgBulkInsert final : public backend::BulkInsert {
  public:
    PgBulkInsert(PgConnection& owner, PGconn* conn, const std::string& copy);
    // A COPY left open would hold the connection: one dropped unfinished sends nothing.
    ~PgBulkInsert() override {
        if (copying_ && !finished_) {
            // With ok_ false, finish discards the buffered rows and ends the COPY with an error,
            // so the server also drops chunks already sent.
            ok_ = false;
            finish();
        }
    }
    PgBulkInsert(const PgBulkInsert&) = delete;
    PgBulkInsert& operator=(const PgBulkInsert&) = delete;
    void integer(std::int64_t value) override {
        field();
        line_ += std::to_string(value);
    }
    void text(std::string_view value) override {
        field();
        appendCopyText(line_, value);
    }
    void blob(const std::vector<unsigned char>& bytes) override {
        static constexpr char kHex[] = "0123456789abcdef";
        field();
        // Puts two backslashes and an x into the line. COPY reads the pair as one, leaving the \x
        // prefix of a hex bytea: bytes 10 and 255 are written as \\x0aff.
        line_ += "\\\\x";
        for (const unsigned char b : bytes) {
            line_ += kHex[b >> 4];
            line_ += kHex[b & 15];
        }
    }
    bool endRow() override {
        line_ += '\n';
        first_ = true;
        // Checked only at the end of a row, so a single chunk can grow past kChunk by the length
        // of its last row.
        if (line_.size() >= kChunk) flush();
        return ok_;
    }
    bool finish() override;

  private:
    static constexpr std::size_t kChunk = 1 << 20;
    void field() {
        if (!first_) line_ += '\t';
        first_ = false;
    }
    // After a failure the buffer is still emptied, so later rows do not pile up in memory.
    void flush() {
        if (ok_ && !line_.empty())
            ok_ = PQputCopyData(conn_, line_.data(), static_cast<int>(line_.size())) == 1;
        line_.clear();
    }

    PgConnection& owner_;
    PGconn* conn_;
    std::string line_;
    bool first_ = true;
    bool ok_ = false;
    bool copying_ = false;
    bool finished_ = false;
};

// Owns the libpq session and the cache of prepared statements. If the session cannot be opened,
// conn_ stays null, error_ holds the reason, and calls fail without reaching libpq's query
// functions.
class PgConnection final : public backend::Connection {
  public:
    explicit PgConnection(const std::string& url) {
        // A server that does not answer must not hold the start (or a request) for long.
        const char* keys[] = {"dbname", "connect_timeout", "application_name", nullptr};
        const char* values[] = {url.c_str(), "10", "tavlon-server", nullptr};
        // The final 1 lets libpq expand the URL passed as dbname into its parts.
        conn_ = PQconnectdbParams(keys, values, 1);
        if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
            // The message is copied before PQfinish, which frees the memory it lives in.
            error_ = conn_ ? messageOf(PQerrorMessage(conn_)) : "out of memory";
            PQfinish(conn_);
            conn_ = nullptr;
            return;
        }
        // The server's notices ("relation … already exists, skipping" on every start) are
        // no news to anyone; libpq would print each on stderr.
        PQsetNoticeProcessor(conn_, [](void*, const char*) {}, nullptr);
        // Every text the server stores is UTF-8; no conversion on the way.
        if (PQsetClientEncoding(conn_, "UTF8") != 0 || !exec("SET TIME ZONE 'UTC'")) {
            error_ = messageOf(PQerrorMessage(conn_));
            PQfinish(conn_);
            conn_ = nullptr;
        }
    }
    ~PgConnection() override {
        // The cached cursors refer to this connection, so they go before the session is closed.
        cache_.clear();
        PQfinish(conn_);
    }
    PgConnection(const PgConnection&) = delete;
    PgConnection& operator=(const PgConnection&) = delete;

    PGconn* raw() const { return conn_; }
    // Bumped whenever the session is replaced: statements prepared before must be again.
    int generation() const { return generation_; }

    // Whether a statement that failed may run once more on a new session: the old one broke
    // (PostgreSQL restarted, an idle connection was cut) while no transaction was open, so
    // the statement stood alone, and a new session could be had. Inside a transaction the
    // failure stands: what it had done is gone, and the caller must know.
    bool reconnectAfter(bool wasIdle) {
        if (!wasIdle || conn_ == nullptr || PQstatus(conn_) != CONNECTION_BAD) return false;
        // Reconnects inside the same PGconn with the same parameters, so pointers to it stay
        // valid. Prepared statements and session settings are lost, hence the new generation and
        // the repeated encoding and time zone.
        PQreset(conn_);
        if (PQstatus(conn_) != CONNECTION_OK) return false;
        ++generation_;
        return PQsetClientEncoding(conn_, "UTF8") == 0 && exec("SET TIME ZONE 'UTC'");
    }
    bool idle() const { return conn_ != nullptr && PQtransactionStatus(conn_) == PQTRANS_IDLE; }
    void noteChanges(const PGresult* r) {
        const char* n = PQcmdTuples(const_cast<PGresult*>(r));
        // Commands that report no row count give an empty string and leave this at 0.
        changes_ = 0;
        if (n && *n) std::from_chars(n, n + std::char_traits<char>::length(n), changes_);
    }
    void noteError(std::string message) { lastError_ = std::move(message); }

    Dialect dialect() const override { return Dialect::Postgres; }
    bool ok() const override { return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK; }
    const std::string& error() const override {
        if (conn_ != nullptr && PQstatus(conn_) != CONNECTION_OK && error_.empty())
            error_ = messageOf(PQerrorMessage(conn_));
        return error_;
    }
    std::string lastError() const override {
        if (!conn_) return error_;
        return lastError_.empty() ? messageOf(PQerrorMessage(conn_)) : lastError_;
    }

    // Lends the cached cursor for this SQL, preparing it on first use. If it is already lent, or
    // there is no connection, the caller gets an unnamed cursor through `owned`. A cursor that
    // fails to prepare is also handed over in `owned` and never cached. The cache only grows, so
    // its size gives each statement a fresh name.
    backend::Cursor* prepare(std::string_view sql,
                             std::unique_ptr<backend::Cursor>& owned) override {
        int params = 0;
        std::string numbered = numberParameters(sql, params);
        auto it = cache_.find(std::string(sql));
        if (it == cache_.end() && conn_ != nullptr) {
            auto cursor = std::make_unique<PgCursor>(*this, numbered, params,
                                                     "t" + std::to_string(cache_.size()));
            if (!cursor->ok()) {
                owned = std::move(cursor);  // says why
                return owned.get();
            }
            it = cache_.emplace(std::string(sql), std::move(cursor)).first;
        }
        if (it == cache_.end() || it->second->lent) {
            owned = std::make_unique<PgCursor>(*this, std::move(numbered), params, "");
            return owned.get();
        }
        it->second->lent = true;
        return it->second.get();
    }

    bool exec(const char* sql) override {
        if (conn_ == nullptr) return false;
        // Asked before sending, because a broken connection no longer reports itself as idle.
        const bool wasIdle = idle();
        const auto r = wrap(PQexec(conn_, sql));
        const auto status = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
            noteChanges(r.get());
            lastError_.clear();
            return true;
        }
        lastError_ = messageOf(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_));
        return reconnectAfter(wasIdle) && exec(sql);
    }
    // Once this succeeds, idle() is false until the transaction ends, so a statement inside it is
    // not retried on a new session.
    bool beginWrite() override { return exec("BEGIN"); }
    int changes() const override { return static_cast<int>(changes_); }

    std::unique_ptr<backend::BulkInsert> bulkInsert(
        std::string_view table, const std::vector<std::string_view>& columns) override {
        std::string copy = "COPY " + std::string(table) + "(";
        for (std::size_t i = 0; i < columns.size(); ++i)
            copy += (i ? ", " : "") + std::string(columns[i]);
        copy += ") FROM STDIN";
        return std::make_unique<PgBulkInsert>(*this, conn_, copy);
    }

    // The planner knows nothing of a table filled in one go until it is analysed.
    void settle() override { exec("ANALYZE"); }

  private:
    PGconn* conn_ = nullptr;
    int generation_ = 0;
    mutable std::string error_;
    std::string lastError_;
    long long changes_ = 0;
    std::unordered_map<std::string, std::unique_ptr<PgCursor>> cache_;
};

PgCursor::PgCursor(PgConnection& owner, std::string sql, int params, std::string name)
    : owner_(owner),
      sql_(std::move(sql)),
      name_(std::move(name)),
      values_(static_cast<std::size_t>(params)),
      formats_(static_cast<std::size_t>(params), 0),
      bound_(static_cast<std::size_t>(params), false) {
    // Without a session the cursor is still built, and it reports the failure through ok() and
    // error().
    if (owner_.raw() == nullptr) {
        prepared_ = false;
        error_ = "no database connection";
        return;
    }
    prepared_ = prepareOnServer();
}

bool PgCursor::prepareOnServer() {
    generation_ = owner_.generation();
    // An unnamed statement is not sent here, so an error in its SQL shows only when it is
    // executed.
    if (name_.empty()) return true;
    const int params = static_cast<int>(values_.size());
    const auto r = wrap(PQprepare(owner_.raw(), name_.c_str(), sql_.c_str(), params, nullptr));
    if (r && PQresultStatus(r.get()) == PGRES_COMMAND_OK) return true;
    error_ = messageOf(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(owner_.raw()));
    owner_.noteError(error_);
    return false;
}

// Prepares again first if the session was replaced since the last time. If sending fails because
// the session broke while idle, it reconnects, prepares in the new session and sends once more; a
// second failure stands.
bool PgCursor::execute() {
    if (!prepared_) return false;
    const bool wasIdle = owner_.idle();
    if (generation_ != owner_.generation() && !prepareOnServer()) return false;
    if (send()) return true;
    return owner_.reconnectAfter(wasIdle) && prepareOnServer() && send();
}

bool PgCursor::send() {
    result_.reset();
    row_ = -1;
    // Set before the outcome is known, so that step does not send a failed statement again by
    // itself.
    executed_ = true;
    std::vector<const char*> values(values_.size());
    std::vector<int> lengths(values_.size());
    for (std::size_t i = 0; i < values_.size(); ++i) {
        values[i] = bound_[i] ? values_[i].c_str() : nullptr;  // never bound: NULL
        lengths[i] = static_cast<int>(values_[i].size());
    }
    const int n = static_cast<int>(values_.size());
    // No parameter types are given, so the server infers them from the statement. The last
    // argument, 0, asks for results as text, which integer() and blob() rely on.
    PGresult* r = name_.empty() ? PQexecParams(owner_.raw(), sql_.c_str(), n, nullptr,
                                               values.data(), lengths.data(), formats_.data(), 0)
                                : PQexecPrepared(owner_.raw(), name_.c_str(), n, values.data(),
                                                 lengths.data(), formats_.data(), 0);
    result_ = wrap(r);
    const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) {
        owner_.noteChanges(r);
        owner_.noteError({});
        return true;
    }
    error_ = messageOf(r ? PQresultErrorMessage(r) : PQerrorMessage(owner_.raw()));
    owner_.noteError(error_);
    result_.reset();
    return false;
}

PgBulkInsert::PgBulkInsert(PgConnection& owner, PGconn* conn, const std::string& copy)
    : owner_(owner), conn_(conn) {
    if (conn_ == nullptr) return;
    const auto r = wrap(PQexec(conn_, copy.c_str()));
    // Only the COPY_IN state means the server is waiting for rows. Otherwise both flags stay
    // false, and endRow and finish report the failure.
    ok_ = copying_ = r && PQresultStatus(r.get()) == PGRES_COPY_IN;
    if (!ok_) owner_.noteError(messageOf(r ? PQresultErrorMessage(r.get()) : PQerrorMessage(conn_)));
    // The extra 4096 bytes let a row of that length cross the chunk limit without the buffer
    // growing.
    line_.reserve(kChunk + 4096);
}

bool PgBulkInsert::finish() {
    // A second call only repeats the first outcome.
    if (!copying_ || finished_) return ok_;
    finished_ = true;
    flush();
    // Ends the COPY either way; a failure makes the server drop every row of it.
    if (PQputCopyEnd(conn_, ok_ ? nullptr : "the rows could not be sent") != 1) ok_ = false;
    bool done = ok_;
    // The server's verdict on the rows arrives only now. Results must be read until null, or the
    // connection would not accept the next command.
    while (PGresult* raw = PQgetResult(conn_)) {
        const auto r = wrap(raw);
        if (PQresultStatus(raw) != PGRES_COMMAND_OK) {
            done = false;
            owner_.noteError(messageOf(PQresultErrorMessage(raw)));
        }
    }
    ok_ = done;
    return ok_;
}

}  // namespace

// The pointer returned is never null; a failed connection shows through ok() and error().
std::unique_ptr<backend::Connection> openPostgres(const std::string& url) {
    return std::make_unique<PgConnection>(url);
}

}  // namespace server
