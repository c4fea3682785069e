#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "engine/Analysis.h"
#include "tests/engine/EngineFixture.h"

namespace {

using AnalysisTest = EngineFixture;
using Clock = std::chrono::steady_clock;

constexpr const char* kMiddlegame =
    "2bakab2/9/n3c1n2/2p1p1R1p/pr7/4P1P2/P1PrN2cP/1CN1CR3/9/2BAKAB2 b - - 0 1";

// Waits (generously: the tests may run under the sanitizers) until the report satisfies
// `done`; returns the last report seen.
engine::AnalysisReport wait_for(const engine::Analysis& analysis,
                                const std::function<bool(const engine::AnalysisReport&)>& done) {
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    engine::AnalysisReport report = analysis.latest();
    while (!done(report) && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        report = analysis.latest();
    }
    return report;
}

// True when every move of the line is legal in turn from the position (FEN and moves).
bool playable(const std::string& text, const std::vector<engine::Move90>& line) {
    const std::size_t listed = text.find(" moves ");
    auto position = board::parseFen(text.substr(0, listed));
    if (!position) return false;
    board::BoardGrid grid = position->grid;
    int turn = position->turn;
    board::Rules rules(grid, turn);
    if (listed != std::string::npos) {
        std::istringstream moves(text.substr(listed + 7));
        for (std::string m; moves >> m;) {
            const auto p = board::parseMove(m);
            if (!p || !rules.move(p->fromCol, p->fromRow, p->toCol, p->toRow)) return false;
        }
    }
    for (const engine::Move90 m : line) {
        const int from = m >> 8;
        const int to = m & 255;
        if (!rules.move(from % 9, from / 9, to % 9, to / 9)) return false;
    }
    return true;
}

TEST_F(AnalysisTest, DeepensOnSeveralThreadsUntilStopped) {
    engine::Analysis analysis(16);
    ASSERT_TRUE(analysis.start(kMiddlegame, 3));
    const engine::AnalysisReport report =
        wait_for(analysis, [](const auto& r) { return r.depth >= 5; });
    ASSERT_GE(report.depth, 5);
    EXPECT_TRUE(analysis.running());
    EXPECT_FALSE(report.finished);
    ASSERT_FALSE(report.line.empty());
    EXPECT_TRUE(playable(kMiddlegame, report.line)) << report.text;
    EXPECT_EQ(report.text.size(), report.line.size() * 5 - 1);
    EXPECT_GT(report.nodes, 0);
    analysis.stop();
    EXPECT_FALSE(analysis.running());
    const engine::AnalysisReport last = analysis.latest();
    EXPECT_TRUE(last.finished);
    EXPECT_GE(last.depth, report.depth);
}

// Scores are red's whatever the side to move; a forced mate is counted in plies.
TEST_F(AnalysisTest, ScoresAndMatesFromRedsSide) {
    const struct {
        const char* fen;
        int sign;  // of the score
        int mate;
        int ruling = 0;
    } cases[] = {
        {"4k4/R8/9/9/9/9/9/9/9/1R1K5 w - - 0 1", +1, 1},           // red mates at once
        {"3k5/R8/9/8p/9/9/9/9/1R7/4K4 b - - 0 1", +1, 2},          // black's one move, red mates
        {"1r1k5/9/9/9/9/9/9/9/r8/4K4 b - - 0 1", -1, -1},          // black mates at once
        {"2bakab2/9/9/4p4/9/9/9/9/R8/RN1AKAB2 b - - 0 1", +1, 0},  // red far ahead, black to move
        // Black escapes the mate only by checking for ever, which the rules forbid.
        {"3k5/R8/1R7/9/9/9/9/9/8r/4K4 b - - 0 1", +1, 0, +1},
        {"4k4/8R/9/9/9/9/9/1r7/r8/3K5 w - - 0 1", -1, 0, -1},  // the same, colours swapped
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fen);
        engine::Analysis analysis(4);
        ASSERT_TRUE(analysis.start(c.fen, 2));
        const bool forced = c.mate != 0 || c.ruling != 0;
        const engine::AnalysisReport report = wait_for(
            analysis, [forced](const auto& r) { return forced ? r.finished : r.depth >= 4; });
        EXPECT_EQ(report.score > 0 ? 1 : -1, c.sign) << report.score;
        EXPECT_EQ(report.mate, c.mate);
        EXPECT_EQ(report.ruling, c.ruling) << report.score;
        EXPECT_TRUE(playable(c.fen, report.line)) << report.text;
        if (c.mate != 0) {
            EXPECT_TRUE(report.finished);
            EXPECT_EQ(static_cast<int>(report.line.size()), c.mate > 0 ? c.mate : -c.mate);
        }
    }
}

TEST_F(AnalysisTest, RefusesTextThatIsNoPosition) {
    engine::Analysis analysis(4);
    std::string error;
    EXPECT_FALSE(analysis.start("rnbakabnr/9/9 w", 1, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(analysis.running());
    EXPECT_EQ(analysis.latest().depth, 0);
    EXPECT_FALSE(analysis.start(std::string(engine::_startfen) + " moves h2h8", 1, &error));
    EXPECT_NE(error.find("h2h8"), std::string::npos) << error;
}

TEST_F(AnalysisTest, ASideWithoutAMoveEndsAtOnce) {
    engine::Analysis analysis(4);
    ASSERT_TRUE(analysis.start("1R2k4/R8/9/9/9/9/9/9/9/3K5 b - - 0 1"));
    const engine::AnalysisReport report =
        wait_for(analysis, [](const auto& r) { return r.finished; });
    EXPECT_TRUE(report.finished);
    EXPECT_EQ(report.depth, 0);
    EXPECT_TRUE(report.line.empty());
}

// Stepping to the next position restarts the analysis there: the report is the new
// position's from the first iteration on.
TEST_F(AnalysisTest, StartingAgainAnalysesTheNewPosition) {
    engine::Analysis analysis(8);
    ASSERT_TRUE(analysis.start(kMiddlegame, 2));
    wait_for(analysis, [](const auto& r) { return r.depth >= 3; });
    const std::string next = std::string(kMiddlegame) + " moves b5b2";
    ASSERT_TRUE(analysis.start(next, 2));
    const engine::AnalysisReport report =
        wait_for(analysis, [](const auto& r) { return r.depth >= 3; });
    ASSERT_GE(report.depth, 3);
    EXPECT_TRUE(playable(next, report.line)) << report.text;
    // Red moves now: the line starts with a red piece (codes 1 to 7).
    const int from = report.line.front() >> 8;
    const int piece = board::parseFen(kMiddlegame)->grid[from / 9][from % 9];
    EXPECT_TRUE(piece >= 1 && piece <= 7) << report.text;
}

// An analysis runs beside the level play: it neither changes the caller's position nor
// writes into the level play's table.
TEST_F(AnalysisTest, LeavesTheCallersPositionAndTableAlone) {
    setPosition(kMiddlegame);
    const engine::tagZOBRIST key = engine::_zobcurrent;
    const int mvcc = engine::_mvcc;
    engine::init_hashtable(1 << 10);
    {
        engine::Analysis analysis(4);
        ASSERT_TRUE(analysis.start(std::string(kMiddlegame) + " moves b5b2 a3a4", 2));
        wait_for(analysis, [](const auto& r) { return r.depth >= 4; });
    }
    EXPECT_EQ(engine::_zobcurrent, key);
    EXPECT_EQ(engine::_mvcc, mvcc);
    for (std::size_t i = 0; i < engine::_hashtable.size(); ++i)
        ASSERT_EQ(engine::read_slot(engine::_hashtable[i].slot1).depth, 0) << i;
    engine::init_hashtable();
}

}  // namespace
