#include <algorithm>
#include <span>
#include <vector>

#include "engine/movegen.h"
#include "engine/picker.h"
#include "tests/engine/EngineFixture.h"

using engine::EngineMove;

namespace {

class PickerTest : public EngineFixture {
  protected:
    std::vector<EngineMove> drain(engine::tagSORT& sort) {
        std::vector<EngineMove> moves;
        for (EngineMove m; (m = engine::sort_next(sort)) != 0;) moves.push_back(m);
        return moves;
    }
    std::vector<EngineMove> generated() {
        engine::MoveList list;
        const int n = engine::generate_moves(list.data(), engine::GEN_ALL);
        std::vector<EngineMove> moves(list.begin(), list.begin() + n);
        for (EngineMove& m : moves) m = engine::move_getmove(m);
        std::sort(moves.begin(), moves.end());
        return moves;
    }
    void setKillers(const char* first, const char* second) {
        engine::_killertable[0] = {mv(first), mv(second)};
    }
};

struct OnceCase {
    const char* fen;
    const char* hash;
    const char* killer1;
    const char* killer2;
};

const OnceCase kOnceCases[] = {
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", "h2e2", "b0c2",
     "h0g2"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1", "h2h9", "h2e2",
     "a0a9"},
    {"2bakab2/9/n3c1n2/2p1p1R1p/pr7/4P1P2/P1PrN2cP/1CN1CR3/9/2BAKAB2 b - - 0 1", "h3h0", "b5b3",
     "a9a8"},
    {"2b1ka3/4a4/9/p7R/9/9/P2p4P/9/9/3AKA1r1 b - - 0 1", "h0f0", "e9e8", "h0h1"},
    {"4k4/9/9/9/4r4/9/9/9/9/3AKA3 b - - 0 1 moves e5e4", "", "", ""},
};

// Whatever the hash move and killers, every pseudo-legal move comes out exactly once and the
// hash move first; a killer that is no move here (a0a9 from an empty square) never appears.
TEST_F(PickerTest, YieldsEveryMoveOnceWithTheHashMoveFirst) {
    for (const OnceCase& c : std::span(kOnceCases).first(4)) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        setKillers(c.killer1, c.killer2);
        engine::tagSORT sort;
        EXPECT_EQ(engine::sort_init(sort, mv(c.hash)), 0);
        std::vector<EngineMove> moves = drain(sort);
        ASSERT_FALSE(moves.empty());
        EXPECT_EQ(moves.front(), mv(c.hash));
        std::sort(moves.begin(), moves.end());
        EXPECT_EQ(moves, generated());
    }
}

// The stages in order: good captures, killer 1, killer 2, a capture that loses material
// (knight takes a protected pawn on its own half, score 1), then the quiet moves.
TEST_F(PickerTest, PoorCaptureComesAfterKillersAndBeforeQuietMoves) {
    setPosition("4k4/9/9/9/4p4/4p4/9/3N5/9/4K4 w - - 0 1");
    ASSERT_EQ(engine::get_mvvlva(mv("d2e4")), 1);
    setKillers("d2c4", "e0f0");
    engine::tagSORT sort;
    engine::sort_init(sort, 0);
    const std::vector<EngineMove> moves = drain(sort);
    ASSERT_GE(moves.size(), 4u);
    EXPECT_EQ(moves[0], mv("d2c4"));
    EXPECT_EQ(moves[1], mv("e0f0"));
    EXPECT_EQ(moves[2], mv("d2e4"));
    EXPECT_EQ(std::count(moves.begin(), moves.end(), mv("d2c4")), 1);
}

TEST_F(PickerTest, GoodCaptureComesBeforeTheKillers) {
    // The red rook takes an unprotected black cannon: worth 3, nothing recaptures.
    setPosition("4k4/9/9/9/9/c8/9/9/9/R2K5 w - - 0 1");
    setKillers("d0d1", "a0b0");
    engine::tagSORT sort;
    engine::sort_init(sort, 0);
    const std::vector<EngineMove> moves = drain(sort);
    ASSERT_GE(moves.size(), 3u);
    EXPECT_EQ(moves[0], mv("a0a4"));
    EXPECT_EQ(moves[1], mv("d0d1"));
    EXPECT_EQ(moves[2], mv("a0b0"));
}

TEST_F(PickerTest, HashMoveThatIsNoMoveHereIsDropped) {
    setPosition("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
    engine::tagSORT sort;
    engine::sort_init(sort, mv("e5e6"));  // no piece on e5
    std::vector<EngineMove> moves = drain(sort);
    std::sort(moves.begin(), moves.end());
    EXPECT_EQ(moves, generated());
}

// Black is in check from the rook on a9 and can only step to e8: sort_init names the reply
// and the picker yields it once.
TEST_F(PickerTest, SingleReplyInCheck) {
    setPosition("4k4/9/9/9/9/9/9/9/9/R2K5 w - - 0 1 moves a0a9");
    engine::tagSORT sort;
    EXPECT_EQ(engine::sort_init(sort, 0), mv("e9e8"));
    EXPECT_EQ(drain(sort), std::vector<EngineMove>{mv("e9e8")});
}

TEST_F(PickerTest, EvasionsInCheckAreAllLegal) {
    // The black rook checks down the e-file; only the two advisor blocks are legal.
    setPosition("4k4/9/9/9/4r4/9/9/9/9/3AKA3 b - - 0 1 moves e5e4");
    engine::tagSORT sort;
    engine::sort_init(sort, 0);
    const std::vector<EngineMove> moves = drain(sort);
    EXPECT_EQ(moves.size(), 2u);
    for (const EngineMove m : moves) {
        const int captured = engine::make_move(m);
        EXPECT_EQ(engine::check_(engine::RED), 0) << engine::move_text(m);
        engine::unmake_move(m, captured);
    }
}

// Picking ahead must not change the order, even though the search raises history scores while
// a move's subtree is searched: a peek may not read the history early. Each returned move here
// bumps the history of other moves, as its subtree would, and both drains see the same bumps.
TEST_F(PickerTest, PeekingAheadKeepsTheOrderAndThePhases) {
    struct Pick {
        EngineMove move;
        int phase;
        bool operator==(const Pick&) const = default;
    };
    for (const OnceCase& c : kOnceCases) {
        SCOPED_TRACE(c.fen);
        setPosition(c.fen);
        const std::vector<EngineMove> all = generated();
        auto drainWith = [&](bool peek) {
            engine::_historytable.fill(0);
            setKillers(c.killer1, c.killer2);
            engine::tagSORT sort;
            engine::sort_init(sort, mv(c.hash));
            std::vector<Pick> picks;
            bool peeked = false;
            EngineMove ahead = 0;
            for (int step = 0;; ++step) {
                const EngineMove m = engine::sort_next(sort);
                if (peeked) {
                    EXPECT_EQ(ahead, m);
                }
                if (m == 0) break;
                picks.push_back({m, sort.movephase});
                // As in the search: the next move is picked before this one's subtree runs.
                peeked = peek && engine::sort_peek(sort, ahead);
                engine::_historytable[all[(step * 7) % all.size()]] += 5 + step;
            }
            return picks;
        };
        const std::vector<Pick> plain = drainWith(false);
        EXPECT_GT(plain.size(), 1u);
        EXPECT_EQ(drainWith(true), plain);
    }
}

}  // namespace
