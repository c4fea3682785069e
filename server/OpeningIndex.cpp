/*
 * Builds and reads a table of the moves played from each opening position. Stored games are
 * unpacked and replayed on several threads, each filling its own builder with samples; the
 * builders are merged, and the samples are sorted, summed into rows and written with a stamp of
 * the ply limit. Reading hashes the position asked for in the same way and looks up its rows. Both
 * directions go through openingKey, which folds a position and its mirror image into one key, so
 * moves must be turned on writing by the same rule that turns them back on reading.
 */
#include "server/OpeningIndex.h"

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <thread>

#include "board/Rules.h"
#include "records/ChessModel.h"
#include "records/LineWalk.h"
#include "server/Compression.h"
#include "server/Database.h"

namespace server {
namespace {

constexpr int kSquares = board::kRows * board::kCols;
constexpr const char* kStampKey = "opening_index";
// Threads that read the stored records while the index is built.
constexpr std::size_t kIndexThreads = 4;

// Zobrist keys of our own, fixed for good: the keys are stored in the database, so they must
// come out the same from every build. A splitmix64 stream from a fixed seed gives them.
struct KeyTable {
    // Indexed by piece code, then by square; 15 rows cover codes up to 14, the highest openingKey
    // looks up.
    std::array<std::array<std::uint64_t, kSquares>, 15> cells{};
    std::uint64_t blackToMove = 0;
};

constexpr std::uint64_t splitmix(std::uint64_t& state) {
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// Draws the side-to-move key first, then the squares piece by piece. Another order or seed would
// give other keys, and rows already stored would no longer be found although their stamp still
// matched.
constexpr KeyTable makeKeys() {
    KeyTable t;
    std::uint64_t state = 0x5441564C4F4E3236ULL;
    t.blackToMove = splitmix(state);
    for (auto& piece : t.cells)
        for (auto& cell : piece) cell = splitmix(state);
    return t;
}

constexpr KeyTable kKeys = makeKeys();

// Packs the from square into the high byte and the to square into the low one. With 9 columns, row
// 2 column 1 to row 2 column 4 is 19 * 256 + 22 = 4886.
std::uint16_t moveCode(const board::Move& m) {
    return static_cast<std::uint16_t>((m.fromRow * board::kCols + m.fromCol) * 256 +
                                      m.toRow * board::kCols + m.toCol);
}

// Undoes moveCode: 4886 / 256 gives square 19 and 4886 % 256 gives 22. The result lists column
// before row, unlike the packing.
board::Move moveOf(std::int64_t code) {
    const int from = static_cast<int>(code / 256);
    const int to = static_cast<int>(code % 256);
    return {from % board::kCols, from / board::kCols, to % board::kCols, to / board::kCols};
}

std::string stamp(int maxPlies) {
    return "plies " + std::to_string(maxPlies);
}

}  // namespace

// Hashes the board as it stands and mirrored in one pass, then keeps the smaller value. The
// comparison is made on unsigned numbers; the cast to signed afterwards keeps the bits and only
// suits the database column.
OpeningKey openingKey(const board::Position& position) {
    std::uint64_t direct = position.turn == board::kBlack ? kKeys.blackToMove : 0;
    std::uint64_t mirror = direct;
    for (int r = 0; r < board::kRows; ++r)
        for (int c = 0; c < board::kCols; ++c) {
            const board::PieceCode code = position.grid[r][c];
            if (code <= board::kEmpty || code > 14) continue;
            direct ^= kKeys.cells[code][r * board::kCols + c];
            mirror ^= kKeys.cells[code][r * board::kCols + (board::kCols - 1 - c)];
        }
    OpeningKey key;
    key.symmetric = direct == mirror;
    // Strictly smaller, so a symmetric position is never marked as mirrored.
    key.mirrored = mirror < direct;
    key.key = std::bit_cast<std::int64_t>(key.mirrored ? mirror : direct);
    return key;
}

board::Move mirrorFiles(const board::Move& m) {
    constexpr int last = board::kCols - 1;
    return {last - m.fromCol, m.fromRow, last - m.toCol, m.toRow};
}

// --- building ------------------------------------------------------------------------------

void OpeningIndexBuilder::addGame(const board::Position& start, std::span<const board::Move> moves,
                                  int result) {
    board::Position p = start;
    board::Rules rules(p.grid, p.turn);
    const std::size_t first = samples_.size();
    const std::size_t plies = std::min(moves.size(), static_cast<std::size_t>(maxPlies_));
    const auto outcome = static_cast<std::uint8_t>(result >= 1 && result <= 3 ? result : 0);
    for (std::size_t i = 0; i < plies; ++i) {
        const board::Move& m = moves[i];
        if (!board::onBoard(m)) break;
        // Taken before the move is applied, because the sample belongs to the position the move
        // was played from.
        const OpeningKey key = openingKey(p);
        if (!rules.move(m.fromCol, m.fromRow, m.toCol, m.toRow)) break;
        std::uint16_t code = moveCode(key.mirrored ? mirrorFiles(m) : m);
        bool playedMirror = false;
        if (key.symmetric) {
            // Both halves of a mirror pair are stored under the smaller code.
            const std::uint16_t twin = moveCode(mirrorFiles(m));
            // With 9 columns, 4886 has the twin 6422 (column 7 to 4). A game that played 6422 is
            // stored as 4886 with the mirror flag set. A move along the middle file is its own
            // twin and leaves the flag false.
            playedMirror = twin < code;
            code = std::min(code, twin);
        }
        // Only this game's samples are searched, from `first` on, so the scan is bounded by the
        // ply limit. The move has already been applied when a repeat is skipped, so the replay
        // goes on from the right position.
        const auto same = [&](const Sample& s) { return s.key == key.key && s.move == code; };
        if (std::any_of(samples_.begin() + static_cast<std::ptrdiff_t>(first), samples_.end(),
                        same))
            continue;
        samples_.push_back({key.key, code, outcome, playedMirror});
    }
    ++games_;
}

void OpeningIndexBuilder::merge(OpeningIndexBuilder&& other) {
    if (samples_.empty()) {
        samples_ = std::move(other.samples_);
    } else {
        samples_.insert(samples_.end(), other.samples_.begin(), other.samples_.end());
    }
    games_ += other.games_;
    // A moved-from vector has no promised content, so it is emptied to match the zero game count.
    other.samples_.clear();
    other.games_ = 0;
}

// Sorting brings equal key and move pairs together, so one pass can sum them into the last row.
// Samples (5, 100, red won), (5, 100, draw) and (5, 120, black won) give two rows, the first with
// 2 games. Games with an unknown result count in `games` alone, so the three outcomes may add up
// to less.
std::vector<OpeningIndexBuilder::Row> OpeningIndexBuilder::rows() const {
    std::vector<Sample> sorted = samples_;
    std::sort(sorted.begin(), sorted.end(), [](const Sample& a, const Sample& b) {
        return a.key != b.key ? a.key < b.key : a.move < b.move;
    });
    std::vector<Row> rows;
    for (const Sample& s : sorted) {
        if (rows.empty() || rows.back().key != s.key || rows.back().move != s.move)
            rows.push_back({s.key, s.move});
        Row& row = rows.back();
        ++row.games;
        row.redWins += s.result == 1;
        row.blackWins += s.result == 2;
        row.draws += s.result == 3;
        row.mirrored += s.mirrored;
    }
    return rows;
}

bool OpeningIndexBuilder::write(Database& db, const std::vector<Row>& rows) const {
    if (!db.exec("DELETE FROM opening_moves")) return false;
    auto insert = db.bulkInsert("opening_moves", {"position", "move", "games", "red_wins", "draws",
                                                  "black_wins", "mirrored"});
    // In key order, so every row lands at the end of the table's tree.
    for (const Row& r : rows) {
        insert->integer(r.key);
        insert->integer(r.move);
        insert->integer(r.games);
        insert->integer(r.redWins);
        insert->integer(r.draws);
        insert->integer(r.blackWins);
        insert->integer(r.mirrored);
        if (!insert->endRow()) return false;
    }
    // The bulk insert has to end before the stamp is written: on PostgreSQL an open COPY occupies
    // the connection.
    if (!insert->finish()) return false;
    Statement mark = db.prepare(
        "INSERT INTO meta(key, value) VALUES(?, ?) "
        "ON CONFLICT(key) DO UPDATE SET value = excluded.value");
    return mark.bind(kStampKey).bind(stamp(maxPlies_)).run();
}

namespace {

struct StoredRecord {
    std::vector<unsigned char> bytes;
    std::size_t size;
};

// Reads records and collects their openings; runs on one thread of several.
void collect(std::span<const StoredRecord> records, OpeningIndexBuilder& builder) {
    const board::Position standard{board::startGrid(), board::kRed};
    for (const StoredRecord& r : records) {
        const auto text = decompressText(r.bytes, r.size);
        // A record that cannot be unpacked or parsed is passed over and does not fail the rebuild.
        if (!text) continue;
        const auto doc = records::ChessModel::initChessModel(*text);
        // Positions and problems start elsewhere: the explorer is about openings.
        if (!doc || !doc->hasMap() || records::startPosition(*doc) != standard) continue;
        builder.addGame(standard, records::mainLine(*doc), doc->getResult());
    }
}

}  // namespace

std::optional<OpeningIndexReport> rebuildOpeningIndex(Database& db, int maxPlies) {
    const auto started = std::chrono::steady_clock::now();
    std::vector<StoredRecord> stored;
    {
        Statement games = db.prepare("SELECT record, record_size FROM games ORDER BY id");
        if (!games.ok()) return std::nullopt;
        while (games.step())
            stored.push_back({games.blob(0), static_cast<std::size_t>(games.integer(1))});
        if (games.failed()) return std::nullopt;
    }
    // Unpacking and reading the records is most of the work, and each is on its own.
    const std::size_t threads =
        std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, kIndexThreads);
    // Rounded up so that no record is left over. Five records on four threads give a share of 2
    // and the ranges 0-2, 2-4, 4-5 and 5-5; the min calls below keep the last ones inside the
    // list.
    const std::size_t share = (stored.size() + threads - 1) / threads;
    std::vector<OpeningIndexBuilder> builders(threads, OpeningIndexBuilder(maxPlies));
    {
        // Leaving this block joins the threads, so the builders are complete and `stored` is no
        // longer read when the code below touches them. Each thread writes to its own builder,
        // hence no lock.
        std::vector<std::jthread> workers;
        for (std::size_t t = 0; t < threads; ++t) {
            const std::size_t from = std::min(stored.size(), t * share);
            const std::size_t to = std::min(stored.size(), from + share);
            workers.emplace_back([&stored, &builders, from, to, t] {
                collect(std::span(stored).subspan(from, to - from), builders[t]);
            });
        }
    }
    stored.clear();
    OpeningIndexBuilder builder(maxPlies);
    // The split between threads does not show in the rows, since they are sums over sorted
    // samples.
    for (OpeningIndexBuilder& b : builders) builder.merge(std::move(b));
    const std::vector<OpeningIndexBuilder::Row> rows = builder.rows();
    if (!builder.write(db, rows)) return std::nullopt;
    OpeningIndexReport report;
    report.games = builder.games();
    report.rows = rows.size();
    // Rows come in key order, so each change of key is a new position: keys 5, 5, 8 count as 2.
    for (std::size_t i = 0; i < rows.size(); ++i)
        report.positions += i == 0 || rows[i].key != rows[i - 1].key;
    report.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    return report;
}

// A missing stamp or a failed read also answers false. The comparison is with kOpeningPlies, so an
// index built with another limit does not count as current.
bool openingIndexCurrent(Database& db) {
    Statement st = db.prepare("SELECT value FROM meta WHERE key = ?");
    return st.bind(kStampKey).step() && st.text(0) == stamp(kOpeningPlies);
}

// --- reading -------------------------------------------------------------------------------

std::optional<std::vector<OpeningMove>> readOpeningMoves(Database& db,
                                                         const board::Position& position) {
    const OpeningKey key = openingKey(position);
    Statement st = db.prepare(
        "SELECT move, games, red_wins, draws, black_wins, mirrored FROM opening_moves "
        "WHERE position = ?");
    if (!st.ok()) return std::nullopt;
    st.bind(key.key);
    std::vector<OpeningMove> moves;
    while (st.step()) {
        OpeningMove m;
        m.move = moveOf(st.integer(0));
        m.games = st.integer(1);
        m.redWins = st.integer(2);
        m.draws = st.integer(3);
        m.blackWins = st.integer(4);
        // A symmetric position's pair is shown the way it was played more often; any other
        // entry is turned round when the position asked for is the mirror image.
        const bool turn = key.symmetric ? 2 * st.integer(5) > m.games : key.mirrored;
        // With 10 games, 6 of them mirrored, 12 > 10 turns the move; 5 of 10 is a tie and keeps
        // the stored form.
        if (turn) m.move = mirrorFiles(m.move);
        if (board::onBoard(m.move)) moves.push_back(m);
    }
    if (st.failed()) return std::nullopt;
    // Equal counts are ordered by move, so that the list comes out the same on each read.
    std::sort(moves.begin(), moves.end(), [](const OpeningMove& a, const OpeningMove& b) {
        return a.games != b.games ? a.games > b.games : a.move < b.move;
    });
    return moves;
}

}  // namespace server
