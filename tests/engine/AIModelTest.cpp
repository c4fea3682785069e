#include <chrono>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include "engine/movegen.h"
#include "engine/repetition.h"
#include "tests/engine/EngineFixture.h"

namespace {

using AIModelTest = EngineFixture;

constexpr const char* kStart =
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

engine::Move90 move90(const char* text) {
    return engine::AIModel::move_move90(engine::uccimove_move(text));
}

TEST_F(AIModelTest, Move90CountsGridCellsWithTheOriginHigh) {
    EXPECT_EQ(move90("h2e2"), 17987);  // (7*9+7)*256 + 7*9+4
    EXPECT_EQ(move90("a9a8"), 0 * 256 + 9);
    EXPECT_EQ(move90("i0i9"), 89 * 256 + 8);
}

// The book answers the start position at every level: one of its sixteen moves, no search.
TEST_F(AIModelTest, BookAnswersTheStartAtEveryLevel) {
    std::set<engine::Move90> book;
    for (const char* m : {"c3c4", "g3g4", "b0a2", "h2c2", "b0c2", "b2d2", "h2d2", "b2e2", "h2e2",
                          "c0e2", "g0e2", "b2f2", "h2f2", "b2g2", "h0g2", "h0i2"}) {
        book.insert(move90(m));
    }
    engine::_openbook = 1;  // as initAIModel leaves it
    for (int level = engine::MIN_LEVEL; level <= engine::MAX_LEVEL; ++level) {
        SCOPED_TRACE(level);
        model_->setMyLevel(level);
        EXPECT_EQ(model_->getMyLevel(), level);
        ASSERT_EQ(model_->position(kStart), 1);
        int score = 99;
        EXPECT_EQ(book.count(model_->golevel(&score)), 1u);
        EXPECT_EQ(score, 0);
        EXPECT_EQ(engine::_nodeson, 0);
    }
}

TEST_F(AIModelTest, LevelsOutsideOneToEightAreRefused) {
    ASSERT_EQ(model_->position(std::string(kStart) + " moves h2e2 h9g7"), 1);
    for (const int level : {0, 9, -1}) {
        model_->setMyLevel(level);
        infos_.clear();
        EXPECT_EQ(model_->golevel(), engine::NO_MOVE90);
        EXPECT_TRUE(infos_.empty());
    }
}

TEST_F(AIModelTest, PositionRefusesTextThatIsNoPosition) {
    ASSERT_EQ(model_->position(std::string(kStart) + " moves h2e2"), 1);
    const engine::tagZOBRIST key = engine::_zobcurrent;
    EXPECT_EQ(model_->position("not a position"), 0);
    EXPECT_EQ(model_->position(""), 0);
    EXPECT_EQ(engine::_zobcurrent, key);
}

struct ResultCase {
    const char* text;
    int result;
    int isend;
};

TEST_F(AIModelTest, CheckResultEndsMateStalemateAndDeadDraws) {
    std::string fivefold = "4k4/9/9/9/9/9/P8/9/9/3K5 w - - 0 1 moves";
    for (int i = 0; i < 4; ++i) fivefold += " d0d1 e9e8 d1d0 e8e9";
    const std::string fourfold = fivefold.substr(0, fivefold.size() - 20);
    const ResultCase cases[] = {
        {kStart, 0, 0},
        {"1R2k4/R8/9/9/9/9/9/9/9/3K5 b - - 0 1", 1, 1},    // mated
        {"4k4/R8/9/9/5R3/9/9/9/9/3K5 b - - 0 1", 1, 1},    // stalemated: no move is a loss
        {"3k5/4a4/9/9/9/9/9/9/4A4/4K4 w - - 0 1", -1, 0},  // kings and defenders only
        {"4k4/9/9/9/9/9/9/9/9/3K5 b - - 0 1", -1, 0},      // bare kings
        {fivefold.c_str(), -1, 0},
        {fourfold.c_str(), 0, 0},
        // Perpetual check is avoided by the engine but does not end the game.
        {"9/4k4/R8/9/9/9/9/9/9/3K5 w - - 0 1 moves a7a8 e8e9 a8a9 e9e8 a9a8 e8e9 a8a9 e9e8 "
         "a9a8 e8e9 a8a9 e9e8 a9a8 e8e9 a8a9 e9e8 a9a8",
         0, 0},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(model_->position(c.text), 1);
        EXPECT_EQ(model_->CheckResult(), c.result);
        EXPECT_EQ(model_->isend(), c.isend);
    }
}

TEST_F(AIModelTest, NoMoveForASideThatHasLost) {
    model_->setMyLevel(3);
    for (const char* text :
         {"1R2k4/R8/9/9/9/9/9/9/9/3K5 b - - 0 1", "4k4/R8/9/9/5R3/9/9/9/9/3K5 b - - 0 1"}) {
        ASSERT_EQ(model_->position(text), 1);
        EXPECT_EQ(model_->golevel(), engine::NO_MOVE90);
    }
}

// A hundred moves without a capture end the game as a draw, before the material and the
// repetition tests; the game is still on one move earlier.
TEST_F(AIModelTest, HundredMovesWithoutCaptureAreADraw) {
    std::mt19937 random(7);
    std::string text = kStart;
    text += " moves";
    ASSERT_EQ(model_->position(kStart), 1);
    for (int ply = 0; ply < engine::QUIET_MOVE_LIMIT; ++ply) {
        engine::MoveList list;
        const int n = engine::generate_moves(list.data(), engine::GEN_QUIET);
        std::vector<engine::EngineMove> legal;
        const int mover = engine::get_turn();
        for (int i = 0; i < n; ++i) {
            const engine::EngineMove m = engine::move_getmove(list[i]);
            const int captured = engine::make_move(m);
            if (engine::check_(mover) == 0 && engine::check_(1 - mover) == 0) legal.push_back(m);
            engine::unmake_move(m, captured);
        }
        ASSERT_FALSE(legal.empty());
        text += " " + engine::move_text(legal[random() % legal.size()]);
        ASSERT_EQ(model_->position(text), 1);
        if (ply == engine::QUIET_MOVE_LIMIT - 2) {
            EXPECT_EQ(model_->CheckResult(), 0);
            EXPECT_EQ(engine::isrule(), 0);
        }
    }
    EXPECT_EQ(engine::isrule(), engine::RULE_QUIET_MOVES);
    EXPECT_EQ(model_->CheckResult(), -1);
}

long resident_pages() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    statm >> size >> resident;
    return resident;
}

// Every game starts with initAIModel: the table is cleared, never allocated again.
TEST_F(AIModelTest, NewGamesDoNotGrowMemory) {
    model_->setMyLevel(2);
    long first = 0;
    for (int game = 0; game < 40; ++game) {
        auto model = engine::AIModel::initAIModel();
        model->setMyLevel(2);
        ASSERT_EQ(model->position(std::string(kStart) + " moves h2e2 h9g7"), 1);
        EXPECT_GT(model->golevel(), 0);
        if (game == 4) first = resident_pages();
    }
    const long grownKb = (resident_pages() - first) * 4;
    EXPECT_LT(grownKb, 2048) << "resident size grew by " << grownKb << " KB over 35 games";
}

// stop_ from another thread ends a level-8 search early with the move of the last finished
// iteration (the figure for how promptly is measured by the stop benchmark).
TEST_F(AIModelTest, StopFromAnotherThreadReturnsAMove) {
    ASSERT_EQ(model_->position(
                  "2bakab2/9/n3c1n2/2p1p1R1p/pr7/4P1P2/P1PrN2cP/1CN1CR3/9/2BAKAB2 b - - 0 1"),
              1);
    model_->setMyLevel(8);
    engine::Move90 answer = 0;
    std::int64_t nodes = 0;
    int distance = -1;
    std::thread worker([&] {
        answer = model_->golevel();
        nodes = engine::_nodeson;  // the worker's own counters
        distance = engine::_distance;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    engine::stop_();
    worker.join();
    EXPECT_GT(answer, 0);
    EXPECT_GT(nodes, 0);
    EXPECT_LT(nodes, engine::level_nodes(8));
    EXPECT_EQ(distance, 0);
}

// The scenes set the position on their main thread and search on a worker, whose engine
// position is its own: the facade carries the position over, history included, so the
// worker's search is the one the main thread would run, node for node; the main thread's
// position is left alone.
TEST_F(AIModelTest, AWorkerSearchesThePositionTheMainThreadSet) {
    // Red has checked twice in a row; a9a8 would repeat the cycle as red's own perpetual.
    const char* text = "9/4k4/R8/9/9/9/9/9/9/3K5 w - - 0 1 moves a7a8 e8e9 a8a9 e9e8";
    model_->setMyLevel(4);
    ASSERT_EQ(model_->position(text), 1);
    const engine::tagZOBRIST key = engine::_zobcurrent;
    engine::init_hashtable();
    const engine::Move90 here = model_->golevel();
    const std::int64_t hereNodes = engine::_nodeson;
    engine::init_hashtable();
    engine::Move90 there = 0;
    std::int64_t thereNodes = 0;
    std::thread worker([&] {
        there = model_->golevel();
        thereNodes = engine::_nodeson;
    });
    worker.join();
    EXPECT_EQ(there, here);
    EXPECT_NE(here, move90("a9a8"));
    EXPECT_EQ(thereNodes, hereNodes);
    EXPECT_EQ(engine::_zobcurrent, key);
    EXPECT_EQ(model_->CheckResult(), 0);
}

}  // namespace
