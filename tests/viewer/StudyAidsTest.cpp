// The study aids' logic without a screen: the engine's analysis of the position on show and
// what the viewer writes of it, and the opening explorer's rows and answers.
#include <gtest/gtest.h>

#include <chrono>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "records/Notation.h"
#include "tests/viewer/StudyRecords.h"
#include "viewer/OpeningExplorer.h"
#include "viewer/PositionAnalysis.h"

namespace viewer {
namespace {

using viewer_test::mv;

board::Position fen(const char* text) {
    return board::parseFen(text).value();
}

const board::Position kStart{board::startGrid(), board::kRed};
// A middlegame with black to move.
const char* kMated = "3k5/9/9/9/9/9/9/9/r8/r3K4 w";
const char* kMiddlegame = "r1bakab1r/9/1cn3nc1/p1p1p1p1p/9/6P2/P1P1P3P/1C2C1N2/9/RNBAKAB1R b";

engine::Move90 code90(const char* iccs) {
    const board::Move m = mv(iccs);
    return (m.fromRow * 9 + m.fromCol) * 256 + m.toRow * 9 + m.toCol;
}

bool waitSettled(const PositionAnalysis& analysis) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!analysis.settled() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return analysis.settled();
}

// Every move of the line is legal in turn from the position; answers how many there were.
std::size_t legalPlies(board::Position p, const std::vector<engine::Move90>& line) {
    board::Rules rules(p.grid, p.turn);
    for (std::size_t i = 0; i < line.size(); ++i) {
        const auto m = move90ToBoard(line[i]);
        if (!m || !rules.move(m->fromCol, m->fromRow, m->toCol, m->toRow)) return i;
    }
    return line.size();
}

TEST(PositionAnalysisTest, DeepensOnAPositionAndStartsAfreshOnTheNext) {
    PositionAnalysis analysis(2);
    const board::Position middle = fen(kMiddlegame);
    ASSERT_TRUE(analysis.analyse(middle));
    ASSERT_TRUE(waitSettled(analysis));
    engine::AnalysisReport report = analysis.latest();
    EXPECT_GE(report.depth, PositionAnalysis::kSettledDepth);
    ASSERT_FALSE(report.line.empty());
    EXPECT_EQ(legalPlies(middle, report.line), report.line.size());
    EXPECT_TRUE(analysis.running()) << "it goes on deepening until stopped";

    // The same position again changes nothing; another starts over on that one.
    ASSERT_TRUE(analysis.analyse(middle));
    EXPECT_GE(analysis.latest().depth, PositionAnalysis::kSettledDepth);
    ASSERT_TRUE(analysis.analyse(kStart));
    EXPECT_EQ(analysis.position(), kStart);
    ASSERT_TRUE(waitSettled(analysis));
    report = analysis.latest();
    EXPECT_EQ(legalPlies(kStart, report.line), report.line.size());
    EXPECT_FALSE(report.line.empty());

    // The same position reached by other moves is another analysis: repetitions differ.
    const std::string reached = board::formatFen(kStart) + " moves h0g2 h9g7 g2h0 g7h9";
    ASSERT_TRUE(analysis.analyse(kStart, reached));
    EXPECT_EQ(analysis.input(), reached);
    ASSERT_TRUE(waitSettled(analysis));
    EXPECT_EQ(legalPlies(kStart, analysis.latest().line), analysis.latest().line.size());

    analysis.stop();
    EXPECT_FALSE(analysis.running());
    EXPECT_FALSE(analysis.position().has_value());
    // After a stop the same position is analysed again.
    ASSERT_TRUE(analysis.analyse(kStart));
    EXPECT_TRUE(analysis.running() || analysis.latest().finished);
}

TEST(PositionAnalysisTest, APositionWithoutMovesEndsAtOnceAndABadOneIsRefused) {
    PositionAnalysis analysis(1);
    // Red's general is mated by two chariots on its two back ranks: no line, nothing running.
    ASSERT_TRUE(analysis.analyse(fen(kMated)));
    ASSERT_TRUE(waitSettled(analysis));
    EXPECT_FALSE(analysis.running());
    EXPECT_TRUE(analysis.latest().line.empty());
    EXPECT_EQ(analysisLineText(fen(kMated), analysis.latest().line), "");

    board::Position broken = kStart;
    broken.grid[9][4] = board::kEmpty;  // no red general
    EXPECT_FALSE(analysis.analyse(broken));
    EXPECT_FALSE(analysis.running());
}

// What the engine is given: the position the last capture left, then the moves since, which
// must replay to the position on show; anything that does not fit gives the position alone.
std::vector<board::Move> moves(std::initializer_list<const char*> texts) {
    std::vector<board::Move> list;
    for (const char* t : texts) list.push_back(mv(t));
    return list;
}

board::Position played(board::Position p, const std::vector<board::Move>& list) {
    for (const board::Move& m : list)
        EXPECT_TRUE(board::Rules(p.grid, p.turn).move(m.fromCol, m.fromRow, m.toCol, m.toRow));
    return p;
}

TEST(AnalysisInputTest, CarriesTheMovesSinceTheLastCapture) {
    const std::vector<board::Move> quiet = moves({"h2e2", "h9g7", "h0g2"});
    // b2b9: the cannon jumps black's cannon and takes the horse.
    const std::vector<board::Move> capturing = moves({"h2e2", "h9g7", "b2b9", "a9a8", "b0c2"});
    const board::Position afterCapture = played(kStart, moves({"h2e2", "h9g7", "b2b9"}));
    struct Case {
        const char* name;
        std::vector<board::Move> moves;
        board::Position shown;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"no moves", {}, kStart, board::formatFen(kStart)},
        {"quiet moves all go", quiet, played(kStart, quiet),
         board::formatFen(kStart) + " moves h2e2 h9g7 h0g2"},
        {"from the capture on", capturing, played(kStart, capturing),
         board::formatFen(afterCapture) + " moves a9a8 b0c2"},
        {"ending on a capture", moves({"h2e2", "h9g7", "b2b9"}), afterCapture,
         board::formatFen(afterCapture)},
        {"moves that lead elsewhere", quiet, kStart, board::formatFen(kStart)},
        {"a move the rules refuse", moves({"h2e2", "h2h3"}), played(kStart, moves({"h2e2"})),
         board::formatFen(played(kStart, moves({"h2e2"})))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(analysisInput(kStart, c.moves, c.shown), c.expected) << c.name;
}

TEST(AnalysisInputTest, ALongQuietStretchKeepsItsLatestMovesFromThePositionBeforeThem) {
    std::vector<board::Move> shuffle;
    for (int i = 0; i < 100; ++i) {
        const auto cycle = moves({"h0g2", "h9g7", "g2h0", "g7h9"});
        shuffle.insert(shuffle.end(), cycle.begin(), cycle.end());
    }
    const std::string text = analysisInput(kStart, shuffle, kStart);
    const std::size_t listed = text.find(" moves ");
    ASSERT_NE(listed, std::string::npos);
    const board::Position from = fen(text.substr(0, listed).c_str());
    std::vector<board::Move> kept;
    std::istringstream rest(text.substr(listed + 7));
    for (std::string m; rest >> m;) kept.push_back(mv(m.c_str()));
    EXPECT_EQ(kept.size(), 300u) << "what the engine's history holds";
    EXPECT_EQ(played(from, kept), kStart);
}

TEST(AnalysisTextTest, ScoresReadAsWordsAndPointsForRed) {
    struct Case {
        int depth, score, mate;
        const char* text;
        double shareAtLeast, shareAtMost;
        int ruling = 0;
    };
    const Case cases[] = {
        {0, 0, 0, "", 0.49, 0.51},
        {3, 5, 0, "深度 3  均势 +5", 0.5, 0.52},
        {7, -14, 0, "深度 7  均势 -14", 0.4, 0.5},
        {9, 40, 0, "深度 9  红方稍好 +40", 0.55, 0.65},
        {9, -120, 0, "深度 9  黑方优势 -120", 0.2, 0.3},
        {12, 450, 0, "深度 12  红方大优 +450", 0.97, 0.99},
        {12, 9995, 5, "深度 12  红方3步杀", 1, 1},
        {6, -9996, -4, "深度 6  黑方2步杀", 0, 0},
        {2, 9896, 0, "深度 2  红方胜（黑方长打）", 1, 1, 1},
        {5, -9893, 0, "深度 5  黑方胜（红方长打）", 0, 0, -1},
    };
    for (const Case& c : cases) {
        engine::AnalysisReport r;
        r.depth = c.depth;
        r.score = c.score;
        r.mate = c.mate;
        r.ruling = c.ruling;
        EXPECT_EQ(analysisScoreText(r), c.text) << c.score;
        EXPECT_GE(redShare(r), c.shareAtLeast) << c.score;
        EXPECT_LE(redShare(r), c.shareAtMost) << c.score;
    }
}

TEST(AnalysisTextTest, TheLineIsWrittenInChineseUpToAMoveTheRulesRefuse) {
    const std::vector<engine::Move90> line = {code90("h2e2"), code90("h9g7"), code90("h0g2"),
                                              code90("i9h9")};
    EXPECT_EQ(analysisLineText(kStart, line), "炮二平五 马８进７ 马二进三 车９平８");
    EXPECT_EQ(analysisLineText(kStart, line, 2), "炮二平五 马８进７");
    // A stale line (from the position before) stops where it stops fitting.
    const std::vector<engine::Move90> stale = {code90("h2e2"), code90("h2e2"), code90("h9g7")};
    EXPECT_EQ(analysisLineText(kStart, stale), "炮二平五");
    EXPECT_EQ(analysisLineText(kStart, std::vector<engine::Move90>{-1, code90("h2e2")}), "");
    EXPECT_FALSE(move90ToBoard(90 * 256 + 3).has_value());
    EXPECT_EQ(move90ToBoard(code90("b0c2")), mv("b0c2"));
}

TEST(ExplorerRowsTest, MovesReadInChineseWithTheirCountsAndShares) {
    const std::vector<ExplorerMove> moves = {{mv("h2e2"), 200, 90, 60, 50},
                                             {mv("c3c4"), 3, 1, 1, 1},
                                             {mv("a0a5"), 5, 5, 0, 0},  // the chariot is blocked
                                             {mv("b0c2"), 0, 0, 0, 0}};
    const auto rows = explorerRows(kStart, moves);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].moveText, "炮二平五");
    EXPECT_EQ(rows[0].countText, "200局");
    EXPECT_EQ(rows[0].shareText, "红45% 和30% 黑25%");
    EXPECT_FLOAT_EQ(rows[0].red, 0.45f);
    EXPECT_EQ(rows[1].moveText, "兵七进一");
    EXPECT_EQ(rows[1].shareText, "红33% 和33% 黑33%");
    EXPECT_EQ(rows[1].move, mv("c3c4"));

    // Black's moves are written from black's side.
    board::Position afterCannon = kStart;
    board::Rules(afterCannon.grid, afterCannon.turn).move(7, 7, 4, 7);
    const std::vector<ExplorerMove> replies = {{mv("h9g7"), 10, 4, 3, 3}};
    EXPECT_EQ(explorerRows(afterCannon, replies).at(0).moveText, "马８进７");
}

TEST(OpeningExplorerTest, AsksOncePerPositionAndShowsOnlyTheAnswerOfThePositionOnShow) {
    OpeningExplorer explorer;
    EXPECT_EQ(explorer.state(), OpeningExplorer::State::Idle);
    board::Position next = kStart;
    board::Rules(next.grid, next.turn).move(7, 7, 4, 7);

    EXPECT_TRUE(explorer.show(kStart));
    EXPECT_FALSE(explorer.show(kStart)) << "a question is out already";
    EXPECT_EQ(explorer.state(), OpeningExplorer::State::Waiting);
    // The user steps on before the answer comes: it is kept, but the next position waits.
    EXPECT_TRUE(explorer.show(next));
    explorer.answered(kStart, std::vector<ExplorerMove>{{mv("h2e2"), 7, 3, 2, 2}});
    EXPECT_EQ(explorer.state(), OpeningExplorer::State::Waiting);
    explorer.answered(next, std::vector<ExplorerMove>{});
    EXPECT_EQ(explorer.state(), OpeningExplorer::State::NoGames);
    EXPECT_EQ(explorer.games(), 0);

    // Back at the start: the kept answer shows without another question.
    EXPECT_FALSE(explorer.show(kStart));
    EXPECT_EQ(explorer.state(), OpeningExplorer::State::Shown);
    EXPECT_EQ(explorer.games(), 7);
    ASSERT_EQ(explorer.rows().size(), 1u);
    EXPECT_EQ(explorer.rows()[0].moveText, "炮二平五");

    // An unanswered question shows as such and is asked again on the next visit.
    board::Position third = next;
    board::Rules(third.grid, third.turn).move(7, 0, 6, 2);
    EXPECT_TRUE(explorer.show(third));
    explorer.answered(third, std::nullopt);
    EXPECT_EQ(explorer.state(), OpeningExplorer::State::Failed);
    EXPECT_TRUE(explorer.show(third));
    EXPECT_EQ(explorer.state(), OpeningExplorer::State::Waiting);

    explorer.hide();
    EXPECT_EQ(explorer.state(), OpeningExplorer::State::Idle);
    EXPECT_TRUE(explorer.rows().empty());
}

}  // namespace
}  // namespace viewer
