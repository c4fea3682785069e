#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AIModel.h"
#include "engine/book.h"
#include "engine/position.h"
#include "engine/search.h"

// book_selfplay [--games N] [--plies P] [--level L] [--jobs J]
//
// The engine plays itself from the start position for the first P plies of N games and counts,
// ply by ply, how many moves came from the book. The search is the facade's level search; each
// game gets its own seed, because the facade seeds from the clock in whole seconds and book
// moves take microseconds, so games started within one second would all be the same game.
// Games run in J worker processes (the engine's state is one per process).
namespace {

constexpr int MAX_PLIES = 64;

struct Options {
    int games = 100;
    int plies = 10;
    int level = 6;
    int jobs = 4;
};

struct Counts {
    std::array<long, MAX_PLIES> book{};
    std::array<long, MAX_PLIES> played{};
    long lines_left_book = 0;  // games that left the book and later came back into it
};

void quiet(const engine::SearchInfo& /*info*/, void* /*context*/) {}

// One game's first plies; adds to counts.
void play_game(const Options& o, int game, Counts& counts) {
    const auto model = engine::AIModel::initAIModel();
    model->setMyLevel(o.level);
    std::string moves;
    bool left = false;
    for (int ply = 0; ply < o.plies; ++ply) {
        std::string text(engine::_startfen);
        if (!moves.empty()) text.append(" moves").append(moves);
        model->position(text);
        const bool from_book = engine::book_candidates(engine::_arybook).total > 0;
        if (left && from_book) ++counts.lines_left_book;
        left = left || !from_book;
        // The facade's level search, with a seed of our own.
        engine::_searchmode = engine::MODE_NODES;
        engine::_depthdest = engine::MAX_LINE;
        engine::_nodesdest = engine::level_nodes(o.level);
        std::srand(static_cast<unsigned>(game * 1000 + ply + 1));
        engine::_stopping.store(0);
        engine::tagLINE line;
        engine::search_main(engine::MAX_LINE, line);
        if (line.count == 0) break;
        ++counts.played[ply];
        if (from_book) ++counts.book[ply];
        // Appended piece by piece: "literal" + string trips GCC 12's false -Wrestrict here.
        moves.append(" ").append(engine::move_text(line.moves[0]));
    }
}

bool read_int(std::string_view text, int low, int high, int& value) {
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value >= low && value <= high;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string_view name = argv[i];
        const std::string_view value = argv[i + 1];
        const bool ok = (name == "--games" && read_int(value, 1, 100000, o.games)) ||
                        (name == "--plies" && read_int(value, 1, MAX_PLIES, o.plies)) ||
                        (name == "--level" && read_int(value, 1, 8, o.level)) ||
                        (name == "--jobs" && read_int(value, 1, 64, o.jobs));
        if (!ok) return false;
    }
    return argc % 2 == 1;
}

// Runs the games of one worker and writes its counts to fd.
void worker(const Options& o, int job, int fd) {
    engine::set_info_writer(quiet, nullptr);
    Counts counts;
    for (int game = job; game < o.games; game += o.jobs) play_game(o, game, counts);
    std::string text;
    for (int p = 0; p < o.plies; ++p)
        text += std::to_string(counts.book[p]) + " " + std::to_string(counts.played[p]) + " ";
    text += std::to_string(counts.lines_left_book) + "\n";
    const ssize_t written = write(fd, text.data(), text.size());
    _exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fputs("usage: book_selfplay [--games N] [--plies P] [--level L] [--jobs J]\n", stderr);
        return 2;
    }
    const auto started = std::chrono::steady_clock::now();
    std::vector<std::pair<pid_t, FILE*>> workers;
    for (int job = 0; job < o.jobs; ++job) {
        int fds[2];
        if (pipe(fds) != 0) return 1;
        std::fflush(stdout);
        const pid_t pid = fork();
        if (pid < 0) return 1;
        if (pid == 0) {
            close(fds[0]);
            worker(o, job, fds[1]);
        }
        close(fds[1]);
        workers.emplace_back(pid, fdopen(fds[0], "r"));
    }
    Counts total;
    bool failed = false;
    for (auto& [pid, in] : workers) {
        for (int p = 0; p < o.plies; ++p) {
            long b = 0, n = 0;
            if (std::fscanf(in, "%ld %ld", &b, &n) != 2) failed = true;
            total.book[p] += b;
            total.played[p] += n;
        }
        long back = 0;
        if (std::fscanf(in, "%ld", &back) != 1) failed = true;
        total.lines_left_book += back;
        std::fclose(in);
        int status = 0;
        waitpid(pid, &status, 0);
        failed = failed || !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    }
    if (failed) {
        std::fputs("book_selfplay: a worker failed\n", stderr);
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const engine::BookStats stats = engine::book_stats(engine::_arybook);
    std::printf("book: %d entries, %d locks, largest group %d, %d games, plies 1..%d\n",
                stats.entries, stats.locks, stats.largest_group, engine::_bookorigin.games,
                engine::_bookorigin.plies);
    std::printf("self-play at level %d, %d games, first %d plies, %.0f s\n", o.level, o.games,
                o.plies, seconds);
    long book = 0, played = 0;
    for (int p = 0; p < o.plies; ++p) {
        std::printf("ply %2d: %3ld of %3ld moves from the book\n", p + 1, total.book[p],
                    total.played[p]);
        book += total.book[p];
        played += total.played[p];
    }
    std::printf(
        "all: %ld of %ld moves from the book (%.1f%%); %ld times a game came back "
        "into the book after leaving it\n",
        book, played, played ? 100.0 * book / played : 0.0, total.lines_left_book);
    return 0;
}
