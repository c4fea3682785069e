// Figures of the search and the facade: move times at levels 6 and 7 from a middlegame, how
// promptly stop_ ends a level-8 search, and the resident size over 100 games.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "engine/AIModel.h"
#include "engine/hashtable.h"
#include "engine/position.h"
#include "engine/search.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kMiddlegame =
    "r1bakab2/9/1cn6/pC2p3p/2p3p2/2P1P4/P3N1nrP/2R3N2/5R3/3AKAB2 b - - 0 1";
constexpr const char* kOpening =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2 h9g7";

// Drops every report, so search output does not mix with the printed figures.
void quiet(const engine::SearchInfo& /*info*/, void* /*context*/) {}

// The deepest finished iteration, for the depth a time budget buys.
void keep_depth(const engine::SearchInfo& info, void* context) {
    // The context must point to an int that lives as long as this writer is installed. Each
    // finished iteration overwrites it, so the last one stays; if none finishes, the caller's
    // starting value remains.
    if (info.kind == engine::InfoKind::Iteration) *static_cast<int*>(context) = info.depth;
}

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// The second field of statm is the resident size in pages, counted here as 4096 bytes each: 25600
// pages give 100.0 MB. If the file cannot be read, the result is 0.
double resident_mb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long pages = 0;
    statm >> size >> pages;
    return pages * 4096.0 / (1024 * 1024);
}

// The high byte of a move is the origin and the low byte the target, each a cell from 0 to 89
// counted row by row from a9. Move 17987 is 70 * 256 + 67: cell 70 has column 7 and row 7, so h2,
// and cell 67 is e2, giving h2e2. The move must not be negative.
std::string move_text(engine::Move90 move) {
    const auto cell = [](int index) {
        return std::string{static_cast<char>('a' + index % 9), static_cast<char>('9' - index / 9)};
    };
    return cell(move >> 8) + cell(move & 255);
}

void move_times(engine::AIModel& model) {
    for (const int level : {6, 7}) {
        // Done before each level and outside the timed span, so level 7 is not measured on what
        // level 6 left behind.
        engine::init_hashtable();
        model.position(kMiddlegame);
        model.setMyLevel(level);
        // Set after the model calls, so these values hold for the search whatever those calls left
        // in the globals.
        engine::_openbook = 0;
        engine::_random = 0;
        const auto start = Clock::now();
        const engine::Move90 move = model.golevel();
        const double ms = ms_since(start);
        // Nodes per millisecond divided by 1000 are millions per second: 3,000,000 nodes in 1500
        // ms print as 2.00.
        std::printf(
            "level %d middlegame move: %.0f ms, %lld nodes, %.2f M nodes/s, depth %d, move %d\n",
            level, ms, static_cast<long long>(engine::_nodeson), engine::_nodeson / ms / 1000.0,
            engine::_depthon, move);
    }
}

// What the selective search (analysis and timed play) gains over the level play's full-width
// search: the depth each finishes in 300 ms and in 1 s, on one thread, over a few positions.
void depth_in_time() {
    // The last entry reaches its position through six moves from the opening array, the others are
    // given directly.
    constexpr const char* kPositions[] = {
        kMiddlegame,
        "2bakab2/9/n3c1n2/2p1p1R1p/pr7/4P1P2/P1PrN2cP/1CN1CR3/9/2BAKAB2 b - - 0 1",
        "3akabn1/9/bcR1c4/p3p1p2/8p/9/P1P1P1P1P/2N1C1NC1/5r3/2BAKAB2 b - - 0 1",
        "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2 h9g7 "
        "h0g2 i9h9 i0h0 b9c7",
    };
    for (const int ms : {300, 1000}) {
        for (const int selective : {0, 1}) {
            std::string depths;
            int total = 0;
            for (const char* fen : kPositions) {
                engine::init_hashtable();
                engine::from_fen(fen);
                engine::_openbook = 0;
                engine::_random = 0;
                engine::_selective = selective;
                // The time budget is meant to end the search, so the depth limit is set to
                // MAX_LINE, out of its way.
                engine::_searchmode = engine::MODE_TIME;
                engine::_timedest = ms;
                engine::_depthdest = engine::MAX_LINE;
                // This function calls search_main directly instead of going through the model, so
                // it sets up the search globals itself, the stop flag included.
                engine::_stopping.store(0);
                // Starts at 0 for each position, so a search that finishes no iteration adds 0 to
                // the mean and not the depth of the position before.
                int depth = 0;
                engine::set_info_writer(keep_depth, &depth);
                engine::tagLINE line;
                engine::search_main(engine::MAX_LINE, line);
                total += depth;
                depths += ' ' + std::to_string(depth);
            }
            std::printf("depth in %4d ms, %-10s search: mean %.1f (%s )\n", ms,
                        selective != 0 ? "selective" : "full-width",
                        static_cast<double>(total) / std::size(kPositions), depths.c_str());
        }
    }
    // These globals outlive the function and stop_latency searches next in the same process, so
    // the timed settings must not leak into it.
    engine::_selective = 0;
    engine::_searchmode = engine::MODE_NODES;
    // The writer installed above points to a local variable that is gone by now; a later search
    // must not write through it.
    engine::set_info_writer(quiet);
}

// The search runs in a worker thread while this one waits and then stops it. The measured time
// runs from the stop call to the end of the join, so it includes the return from golevel and the
// thread's exit.
void stop_latency(engine::AIModel& model) {
    double worst = 0;
    double total = 0;
    constexpr int kTrials = 8;
    for (int trial = 0; trial < kTrials; ++trial) {
        model.position(kMiddlegame);
        model.setMyLevel(8);
        engine::_openbook = 0;
        std::thread worker([&model] { model.golevel(); });
        // The waits grow from 200 ms to 1250 ms over the eight trials, so the stops hit the search
        // at different stages.
        std::this_thread::sleep_for(std::chrono::milliseconds(200 + 150 * trial));
        const auto start = Clock::now();
        engine::stop_();
        worker.join();
        const double ms = ms_since(start);
        worst = ms > worst ? ms : worst;
        total += ms;
    }
    std::printf("stop latency at level 8: mean %.2f ms, worst %.2f ms over %d stops\n",
                total / kTrials, worst, kTrials);
}

void memory_over_games() {
    double first = 0;
    for (int game = 1; game <= 100; ++game) {
        auto model = engine::AIModel::initAIModel();
        model->setMyLevel(2);
        std::string text = kOpening;
        model->position(text);
        engine::_openbook = 0;
        for (int ply = 0; ply < 8; ++ply) {
            const engine::Move90 move = model->golevel();
            // A negative value is no move, and move_text could not turn it into cells, so the game
            // ends here.
            if (move < 0) break;
            // The text keeps the whole game: each move is appended and the model gets the full
            // list again from the start position.
            text += ' ';
            text += move_text(move);
            model->position(text);
        }
        // The baseline is taken after the first game, so memory claimed once at start-up or in
        // that game does not show as growth.
        if (game == 1) first = resident_mb();
        if (game == 1 || game % 25 == 0)
            std::printf("resident after game %3d: %.1f MB\n", game, resident_mb());
    }
    std::printf("resident growth over 100 games: %.2f MB\n", resident_mb() - first);
}

}  // namespace

int main() {
    auto model = engine::AIModel::initAIModel();
    engine::set_info_writer(quiet);
    move_times(*model);
    depth_in_time();
    stop_latency(*model);
    memory_over_games();
    return 0;
}
