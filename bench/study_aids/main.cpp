// The study aids' figures: the opening explorer's index (its build time and size at import)
// and its answer time over HTTP on the start position and on the position 20 plies down the
// library's most played line, and the depth the viewer's analysis reaches in one second on a
// middlegame.
//
//   study_aids [--db FILE] [--runs 3] [--requests 200]
//
// --db: a library to measure on (copied first, never changed); by default the journeys' seed
// library of this build, or a fresh import of the reference data when there is none.
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "server/Form.h"
#include "server/GameServer.h"
#include "server/HttpServer.h"
#include "server/OpeningIndex.h"
#include "server/SeedImport.h"
#include "server/Sqlite.h"
#include "server/Storage.h"
#include "viewer/PositionAnalysis.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Settings {
    std::string db = TAVLON_JOURNEY_DB;
    int runs = 3;
    int requests = 200;
};

Settings parse(int argc, char** argv) {
    Settings s;
    // Arguments are read in pairs of name and value; a last name without a value is ignored. A
    // value that is no number becomes 0 and fails the checks below, so "--runs abc" keeps 3.
    // Unknown names are skipped together with their value.
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        const auto value = server::parseInteger(argv[i + 1]).value_or(0);
        if (key == "--db") s.db = argv[i + 1];
        if (key == "--runs" && value > 0) s.runs = static_cast<int>(value);
        if (key == "--requests" && value > 0) s.requests = static_cast<int>(value);
    }
    return s;
}

// Sorts its own copy, so the caller's order is kept. For an even count it takes the upper of the
// two middle values: 1, 2, 3, 4 gives 3. An empty list gives 0.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    if (v.empty()) return 0;
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

// Refuses every token. The server needs a verifier, but the benchmark signs its user in directly
// on the storage and never depends on this one.
struct Nobody : server::AccessTokenVerifier {
    bool confirms(const std::string&, const std::string&) const override { return false; }
};

// The position `plies` moves down the library's most played line: at every step the move
// the explorer lists first.
std::optional<board::Position> deepPosition(const std::string& db, int plies) {
    server::Database d(db);
    board::Position p{board::startGrid(), board::kRed};
    for (int i = 0; i < plies; ++i) {
        const auto moves = server::readOpeningMoves(d, p);
        // A failed lookup, or a line that ends before the wanted ply, gives no position; the
        // caller then reports the case as absent and goes on.
        if (!moves || moves->empty()) return std::nullopt;
        const board::Move& m = moves->front().move;
        if (!board::Rules(p.grid, p.turn).move(m.fromCol, m.fromRow, m.toCol, m.toRow))
            return std::nullopt;
    }
    return p;
}

// Rebuilds the index of the same library on each run and takes the time from the report itself.
// The median covers all runs, while the counts of games, positions and moves come from the last
// one. An error ends only this part of the benchmark.
void indexFigures(const std::string& db, int runs) {
    std::vector<double> seconds;
    server::OpeningIndexReport last;
    for (int i = 0; i < runs; ++i) {
        const auto report = server::indexOpenings(db);
        if (!report) {
            std::printf("index: %s\n", report.error().c_str());
            return;
        }
        last = report.value();
        seconds.push_back(last.seconds);
    }
    server::Database d(db);
    // SQLite's dbstat table lists the pages of each b-tree under its name, so the sum is the space
    // of opening_moves alone. It is there only when SQLite was built with dbstat support.
    auto size = d.prepare("SELECT SUM(pgsize) FROM dbstat WHERE name = 'opening_moves'");
    const double mb = size.step() ? static_cast<double>(size.integer(0)) / (1024.0 * 1024.0) : 0;
    const double file = static_cast<double>(fs::file_size(db)) / (1024.0 * 1024.0);
    std::printf(
        "index build: %.0f ms median of %d (%d games to ply %d, %zu positions, %zu moves)\n",
        1000 * median(seconds), runs, last.games, server::kOpeningPlies, last.positions, last.rows);
    // The size is turned back into bytes and divided by the rows: 24 MB over 1,048,576 moves is
    // 24.0 bytes a move. An empty index prints 0 instead of dividing by zero.
    std::printf("index size: %.1f MB of a %.1f MB library (%.1f bytes a move)\n", mb, file,
                last.rows ? mb * 1024 * 1024 / static_cast<double>(last.rows) : 0);
}

// Server and client share this process but talk over a real loopback connection, so the times
// include HTTP handling as well as the lookup.
void answerFigures(const std::string& db, int requests) {
    std::string error;
    auto storage = server::Storage::open(db, error);
    if (!storage) return (void)std::printf("explorer: %s\n", error.c_str());
    const auto who = storage->signIn("study-bench", "u", "", server::systemSeconds());
    Nobody nobody;
    server::GameServer game(*storage, nobody, [] { return server::systemSeconds(); });
    server::HttpServer http(server::HttpLimits{}, 16);
    game.mount(http, false);
    // Port 0 lets the system choose a free port, which bind returns; a negative result means
    // failure.
    const int port = http.bind("127.0.0.1", 0, error);
    if (port < 0 || !who) return (void)std::printf("explorer: %s\n", error.c_str());
    http.start();

    httplib::Client client("127.0.0.1", port);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    const httplib::Headers headers{{"Authorization", who->token}};
    struct Case {
        const char* name;
        std::optional<board::Position> position;
    };
    // The deep position is looked up here, before any request is timed.
    const Case cases[] = {{"start position", board::Position{board::startGrid(), board::kRed}},
                          {"20 plies down the main line", deepPosition(db, 20)}};
    for (const Case& c : cases) {
        if (!c.position) {
            std::printf("explorer, %s: no such position in the library\n", c.name);
            continue;
        }
        std::string body = "fen=";
        // The body is form data, so blanks and slashes in the position text are escaped: "9/9 b"
        // is sent as "9%2F9+b".
        for (char ch : board::formatFen(*c.position))
            body += ch == ' ' ? "+" : ch == '/' ? "%2F" : std::string(1, ch);
        std::vector<double> ms;
        std::size_t moves = 0;
        for (int i = 0; i < requests; ++i) {
            const auto started = Clock::now();
            const auto res = client.Post("/api/getOpeningStats", headers, body,
                                         "application/x-www-form-urlencoded");
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
            // Success is read from the start of the answer, without parsing it. The first refusal
            // ends the measurement, so no median is printed over a mix of good and failed answers.
            if (!res || res->body.rfind("{\"status\":1,", 0) != 0) {
                std::printf("explorer, %s: refused: %s\n", c.name,
                            res ? res->body.c_str() : "no answer");
                return;
            }
            // Each move is one object inside the outer one, so the opening braces less one give
            // the number of moves: 13 braces mean 12 moves. The figure printed is that of the last
            // answer.
            moves =
                static_cast<std::size_t>(std::count(res->body.begin(), res->body.end(), '{')) - 1;
        }
        std::printf(
            "explorer answer, %s: median %.2f ms, p99 %.2f ms, max %.2f ms (%zu moves, %d "
            "requests)\n",
            c.name, median(ms), percentile(ms, 0.99), percentile(ms, 1.0), moves, requests);
    }
    http.stop();
}

void analysisFigures(int runs) {
    // A middlegame of the master style: both sides developed, the centre contested.
    const auto middle =
        board::parseFen("r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/6P2/P1P1P3P/1C2C1N2/9/RNBAKAB1R b")
            .value();
    // A temporary analysis is made only to learn how many threads the viewer uses by default.
    const int viewerThreads = viewer::PositionAnalysis().threads();
    for (const int threads : {1, viewerThreads}) {
        std::vector<double> depths;
        long long nodes = 0;
        for (int i = 0; i < runs; ++i) {
            // A new analysis object for every run, so no run continues the work of the one before.
            viewer::PositionAnalysis analysis(threads);
            analysis.analyse(middle);
            std::this_thread::sleep_for(std::chrono::seconds(1));
            // Read before stop, so the depth is what the viewer could show after one second and
            // not what is left once the search has ended.
            const auto report = analysis.latest();
            analysis.stop();
            depths.push_back(report.depth);
            nodes = report.nodes;
        }
        std::printf(
            "analysis depth in 1 s, %d thread%s: %.0f (median of %d; %lld nodes in the last)\n",
            threads, threads == 1 ? "" : "s", median(depths), runs, nodes);
        // When the default is one thread, both entries of the list are equal, and this keeps the
        // same case from being measured twice.
        if (threads == viewerThreads) break;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const Settings settings = parse(argc, argv);
    // The process id in the name keeps benchmarks running at the same time out of each other's
    // directories.
    const fs::path dir =
        fs::temp_directory_path() / ("tavlon-study-aids-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string db = (dir / "library.db").string();
    std::error_code ec;
    // The figures need a library they can write to: the index is rebuilt and a user is signed in.
    // Hence the work on a copy.
    if (fs::exists(settings.db)) {
        // A failed copy sets ec instead of throwing. The import branch leaves ec clear, so the
        // check after both branches concerns the copy alone.
        fs::copy_file(settings.db, db, ec);
    } else {
        std::printf("no library at %s: importing the reference data\n", settings.db.c_str());
        // A game count of 0 imports the whole library.
        const auto report = server::importSeed(db, {TAVLON_DATA_DIR, 0});
        if (!report) return std::printf("import failed: %s\n", report.error().c_str()), 1;
        std::printf("import: %.1f s, of which the opening index %.0f ms\n", report->seconds,
                    1000 * report->openings.seconds);
    }
    if (ec)
        return std::printf("cannot copy %s: %s\n", settings.db.c_str(), ec.message().c_str()), 1;
    // The index is rebuilt first, so the explorer's answers below are measured on the index this
    // build has just written.
    indexFigures(db, settings.runs);
    answerFigures(db, settings.requests);
    analysisFigures(settings.runs);
    // With ec passed in, a failed clean-up does not throw and the finished figures still end in a
    // normal exit.
    fs::remove_all(dir, ec);
    return 0;
}
