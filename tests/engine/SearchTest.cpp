#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#include "engine/movegen.h"
#include "engine/repetition.h"
#include "tests/engine/EngineFixture.h"

namespace {

using SearchTest = EngineFixture;

constexpr const char* kOpening =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1 moves h2e2 h9g7";

TEST_F(SearchTest, SmallestBudgetStillFinishesTheFirstIteration) {
    setPosition(kOpening);
    engine::tagLINE line;
    search(1, line);
    ASSERT_GT(line.count, 0);
    EXPECT_EQ(engine::_depthon, 2);  // the budget is only read from the second iteration on
    EXPECT_EQ(engine::_stopping.load(), 1);
}

TEST_F(SearchTest, BudgetStopsALaterIteration) {
    setPosition(kOpening);
    engine::tagLINE line;
    search(engine::level_nodes(3), line);
    ASSERT_GT(line.count, 0);
    EXPECT_EQ(engine::_stopping.load(), 1);
    EXPECT_GE(engine::_depthon, 3);
    // Nodes beyond the budget are only the capture-search tail of the node that hit it.
    EXPECT_LT(engine::_nodeson, engine::level_nodes(3) + 2000);
    // The move comes back legal for red.
    const int captured = engine::make_move(line.moves[0]);
    EXPECT_EQ(engine::check_(engine::RED), 0);
    engine::unmake_move(line.moves[0], captured);
}

TEST_F(SearchTest, MateEndsTheDeepening) {
    // b0b9 mates: the rook on a8 holds the second rank, the red king the d-file.
    setPosition("4k4/R8/9/9/9/9/9/9/9/1R1K5 w - - 0 1");
    engine::tagLINE line;
    const int score = search(engine::level_nodes(6), line);
    EXPECT_GT(score, engine::WIN_VALUE);
    ASSERT_GT(line.count, 0);
    EXPECT_EQ(line.moves[0], mv("b0b9"));
    EXPECT_EQ(engine::_depthon, 1);
}

TEST_F(SearchTest, MatedSideHasNoLine) {
    setPosition("1R2k4/R8/9/9/9/9/9/9/9/3K5 b - - 0 1");
    engine::tagLINE line;
    search(engine::level_nodes(3), line);
    EXPECT_EQ(line.count, 0);
}

TEST_F(SearchTest, SingleLegalMoveIsPlayedAtOnce) {
    setPosition("4k4/9/9/9/9/9/9/9/9/R2K5 w - - 0 1 moves a0a9");
    engine::tagLINE line;
    const int score = search(engine::level_nodes(6), line);
    EXPECT_EQ(score, 0);
    ASSERT_EQ(line.count, 1);
    EXPECT_EQ(line.moves[0], mv("e9e8"));
    EXPECT_EQ(engine::_nodeson, 0);
    ASSERT_EQ(infos_.size(), 1u);
    EXPECT_EQ(infos_[0].kind, engine::InfoKind::Single);
    EXPECT_EQ(infos_[0].depth, 1);
}

TEST_F(SearchTest, BookMoveAtTheStart) {
    engine::_openbook = 1;
    setPosition(engine::_startfen);
    engine::tagLINE line;
    EXPECT_EQ(search(engine::level_nodes(6), line), 0);
    ASSERT_EQ(line.count, 1);
    EXPECT_EQ(engine::_nodeson, 0);
    ASSERT_EQ(infos_.size(), 1u);
    EXPECT_EQ(infos_[0].kind, engine::InfoKind::Book);
    EXPECT_EQ(infos_[0].depth, 0);
}

struct ScoreCase {
    const char* text;
    int distance;
    int expected;
};

// Scores of the repetition rulings and of bare material at a full-width node.
TEST_F(SearchTest, RulingScoresAtANode) {
    const ScoreCase cases[] = {
        // The checker is to move at distance 3 and has repeated: it loses.
        {"9/4k4/R8/9/9/9/9/9/9/3K5 w - - 0 1 moves a7a8 e8e9 a8a9 e9e8 a9a8 e8e9", 3,
         3 - engine::BAN_VALUE},
        // The checked side is to move: it wins.
        {"9/4k4/R8/9/9/9/9/9/9/3K5 w - - 0 1 moves a7a8 e8e9 a8a9 e9e8 a9a8", 2,
         engine::BAN_VALUE - 2},
        // A plain repetition costs the root side 7 whichever side is to move.
        {"4k4/9/9/9/9/9/P8/9/9/3K5 w - - 0 1 moves d0d1 e9e8 d1d0 e8e9 d0d1", 1, 7},
        {"4k4/9/9/9/9/9/P8/9/9/3K5 w - - 0 1 moves d0d1 e9e8 d1d0 e8e9 d0d1", 2, -7},
        // Kings and defenders only: nothing can be won.
        {"3k5/4a4/9/9/9/9/9/9/4A4/4K4 w - - 0 1", 1, 0},
    };
    for (const ScoreCase& c : cases) {
        SCOPED_TRACE(c.text);
        setPosition(c.text);
        engine::_distance = c.distance;
        engine::_depthon = 1;
        engine::_stopping.store(0);
        engine::tagLINE line;
        EXPECT_EQ(engine::search_full(3, line, -engine::INFINITYA, engine::INFINITYA, 0),
                  c.expected);
        EXPECT_EQ(line.count, 0);
        engine::_distance = 0;
    }
}

// After a7a8 e8e9 a8a9 e9e8 the rook's return to a8 would repeat by perpetual check. With
// every other move banned the root has nothing it may play.
TEST_F(SearchTest, RootNeverRepeatsIntoItsOwnPerpetual) {
    setPosition("9/4k4/R8/9/9/9/9/9/9/3K5 w - - 0 1 moves a7a8 e8e9 a8a9 e9e8");
    engine::MoveList list;
    const int n = engine::generate_moves(list.data(), engine::GEN_ALL);
    int banned = 0;
    for (int i = 0; i < n; ++i) {
        const engine::EngineMove m = engine::move_getmove(list[i]);
        if (m != mv("a9a8")) engine::_arybanmoves[banned++] = m;
    }
    engine::tagLINE line;
    search(engine::level_nodes(3), line);
    EXPECT_EQ(line.count, 0);
    engine::_arybanmoves.fill(0);
    search(engine::level_nodes(3), line);
    ASSERT_GT(line.count, 0);
    EXPECT_NE(line.moves[0], mv("a9a8"));
}

TEST_F(SearchTest, LeavesThePositionAsItFoundIt) {
    setPosition("2bakab2/9/n3c1n2/2p1p1R1p/pr7/4P1P2/P1PrN2cP/1CN1CR3/9/2BAKAB2 b - - 0 1");
    const engine::tagZOBRIST key = engine::_zobcurrent;
    const int mvcc = engine::_mvcc;
    const auto squares = engine::_arypospeace;
    const int red = engine::_redvl;
    const int black = engine::_blackvl;
    engine::tagLINE line;
    search(engine::level_nodes(4), line);
    EXPECT_EQ(engine::_zobcurrent, key);
    EXPECT_EQ(engine::_mvcc, mvcc);
    EXPECT_EQ(engine::_arypospeace, squares);
    EXPECT_EQ(engine::_redvl, red);
    EXPECT_EQ(engine::_blackvl, black);
    EXPECT_EQ(engine::_distance, 0);
}

// Helper threads search copies of the position and share only the table: the caller's
// position is left as it was, every depth is reported in turn, the line is playable, and a
// forced mate is still found and ends the deepening.
TEST_F(SearchTest, SeveralThreadsShareOnlyTheTable) {
    setPosition("2bakab2/9/n3c1n2/2p1p1R1p/pr7/4P1P2/P1PrN2cP/1CN1CR3/9/2BAKAB2 b - - 0 1");
    const engine::tagZOBRIST key = engine::_zobcurrent;
    const auto squares = engine::_arypospeace;
    const int mvcc = engine::_mvcc;
    engine::_searchthreads = 4;
    engine::tagLINE line;
    search(engine::level_nodes(5), line);
    EXPECT_EQ(engine::_zobcurrent, key);
    EXPECT_EQ(engine::_arypospeace, squares);
    EXPECT_EQ(engine::_mvcc, mvcc);
    ASSERT_GT(line.count, 1);
    for (std::size_t i = 0; i < infos_.size(); ++i)
        EXPECT_EQ(infos_[i].depth, static_cast<int>(i) + 1);
    for (int i = 0; i < line.count; ++i) {
        ASSERT_EQ(engine::legal_move(line.moves[i]), 1) << "ply " << i;
        engine::make_move(line.moves[i]);
    }
    setPosition("4k4/R8/9/9/9/9/9/9/9/1R1K5 w - - 0 1");
    const int score = search(engine::level_nodes(6), line);
    engine::_searchthreads = 1;
    EXPECT_GT(score, engine::WIN_VALUE);
    EXPECT_EQ(line.moves[0], mv("b0b9"));
}

TEST_F(SearchTest, PrincipalVariationIsPlayable) {
    setPosition(kOpening);
    engine::tagLINE line;
    search(engine::level_nodes(4), line);
    ASSERT_GT(line.count, 1);
    std::vector<std::pair<engine::EngineMove, int>> played;
    for (int i = 0; i < line.count; ++i) {
        const engine::EngineMove m = line.moves[i];
        ASSERT_EQ(engine::legal_move(m), 1) << "ply " << i << " " << engine::move_text(m);
        const int mover = engine::get_turn();
        played.emplace_back(m, engine::make_move(m));
        EXPECT_EQ(engine::check_(mover), 0);
    }
    for (auto it = played.rbegin(); it != played.rend(); ++it)
        engine::unmake_move(it->first, it->second);
}

// The selective search (analysis and timed play) prunes and reduces; the level play does not.
class SelectiveSearchTest : public EngineFixture {
  protected:
    void TearDown() override {
        engine::_selective = 0;
        EngineFixture::TearDown();
    }

    // The side to move has no move that keeps its general safe.
    static bool sideToMoveIsMated() {
        std::array<engine::EngineMove, engine::MAX_MOVES> moves;
        const int n = engine::generate_moves(moves.data(), engine::GEN_ALL);
        const int mover = engine::get_turn();
        for (int i = 0; i < n; ++i) {
            const engine::EngineMove m = engine::move_getmove(moves[i]);
            const int captured = engine::make_move(m);
            const bool safe = engine::check_(mover) == 0;
            engine::unmake_move(m, captured);
            if (safe) return false;
        }
        return true;
    }
};

TEST_F(SelectiveSearchTest, ReachesDeeperOnTheSameBudget) {
    const char* middlegame =
        "2bakab2/9/n3c1n2/2p1p1R1p/pr7/4P1P2/P1PrN2cP/1CN1CR3/9/2BAKAB2 b - - 0 1";
    engine::tagLINE line;
    setPosition(middlegame);
    search(engine::level_nodes(6), line);
    const int fullWidth = engine::_depthon;
    engine::init_hashtable();
    engine::_selective = 1;
    setPosition(middlegame);
    search(engine::level_nodes(6), line);
    EXPECT_GE(engine::_depthon, fullWidth + 3);
    ASSERT_GT(line.count, 0);
    EXPECT_EQ(engine::legal_move(line.moves[0]), 1);
}

// Pruning near the leaves must neither miss a forced mate nor report one that is not there:
// the line that comes back is played to the end and leaves the defender without a move.
TEST_F(SelectiveSearchTest, FindsForcedMatesAndTheirLinesMate) {
    const char* const positions[] = {
        "4k4/R8/9/9/9/9/9/9/9/1R1K5 w - - 0 1",        // mate in one
        "4k4/9/4b4/9/9/9/9/9/R8/4K1R2 w - - 0 1",      // in two
        "2bak4/4a4/4b4/9/9/9/9/9/4C4/3RK4 w - - 0 1",  // in three
        "3k5/4a4/3a5/9/9/9/9/9/4N4/3RK4 w - - 0 1",    // in five, with a knight
    };
    for (const char* fen : positions) {
        SCOPED_TRACE(fen);
        for (const int threads : {1, 4}) {
            engine::init_hashtable();
            engine::_selective = 1;
            engine::_searchthreads = threads;
            setPosition(fen);
            engine::tagLINE line;
            const int score = search(engine::level_nodes(6), line);
            engine::_searchthreads = 1;
            ASSERT_GT(score, engine::WIN_VALUE) << threads << " threads";
            EXPECT_EQ(line.count, engine::INFINITYA - score);
            for (int i = 0; i < line.count; ++i) {
                ASSERT_EQ(engine::legal_move(line.moves[i]), 1) << "ply " << i;
                const int mover = engine::get_turn();
                engine::make_move(line.moves[i]);
                ASSERT_EQ(engine::check_(mover), 0) << "ply " << i;
            }
            EXPECT_TRUE(sideToMoveIsMated());
        }
    }
}

// A level buys the same search whatever the calling thread's searches were set to before.
TEST_F(SelectiveSearchTest, LevelPlayIgnoresTheSelectiveSetting) {
    const char* fen = "r1bakab2/9/1cn6/pC2p3p/2p3p2/2P1P4/P3N1nrP/2R3N2/5R3/3AKAB2 b - - 0 1";
    std::vector<std::pair<int, long long>> runs;
    for (const int selective : {0, 1}) {
        model_ = engine::AIModel::initAIModel();
        engine::_random = 0;
        engine::_selective = selective;
        model_->position(fen);
        model_->setMyLevel(4);
        const int move = model_->golevel(nullptr);
        runs.emplace_back(move, static_cast<long long>(engine::_nodeson));
    }
    EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
