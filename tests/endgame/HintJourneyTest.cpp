// The puzzle hint as a person uses it, against a real tavlon-server on the seed puzzles: on a
// puzzle the user wins with one move (and only one), the hint must name that move, leave it
// unplayed, and be what the engine plays in the user's place.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "records/Notation.h"
#include "server/SeedData.h"
#include "tests/endgame/EndgameJourney.h"

namespace {

using namespace endgame_test;

// A puzzle and the move that wins it at once.
struct Puzzle {
    Level level;
    board::Position position;
    board::Move win;
};

// The one move after which the other side has no move left, when there is exactly one.
std::optional<board::Move> onlyWinningMove(const board::Position& p) {
    std::optional<board::Move> found;
    for (const board::Move& m : board::legalMoves(p.grid, p.turn)) {
        board::Position after = p;
        board::Rules(after.grid, after.turn).move(m.fromCol, m.fromRow, m.toCol, m.toRow);
        if (!board::legalMoves(after.grid, after.turn).empty()) continue;
        if (found) return std::nullopt;
        found = m;
    }
    return found;
}

// The boards and the hint text the script printed, in order.
struct Printed {
    std::vector<board::Position> boards;
    std::string hint;
};

Printed printed(const std::string& report) {
    Printed out;
    std::istringstream in(report);
    std::string line;
    const std::string hint = "text hintText 提示：";
    while (std::getline(in, line)) {
        if (line.rfind("board ", 0) == 0)
            out.boards.push_back(board::parseFen(line.substr(6)).value());
        if (line.rfind(hint, 0) == 0) out.hint = line.substr(hint.size());
    }
    return out;
}

class HintJourney : public EndgameJourney {
  protected:
    // The first puzzle of the library, red to move, that only one move wins at once.
    std::optional<Puzzle> oneMoveWin() {
        server::Database db(dbPath());
        auto st = db.prepare("SELECT id, pid, level, name, fen FROM endgame_levels ORDER BY id");
        while (st.step()) {
            const Level level = levelOf(st);
            const auto position = board::parseFen(level.fen);
            if (!position || position->turn != board::kRed) continue;
            if (const auto win = onlyWinningMove(position.value()))
                return Puzzle{level, position.value(), *win};
        }
        return std::nullopt;
    }
};

// On the puzzle as stored, red to move; and turned round, black to move on a turned board.
class HintOnEitherSide : public HintJourney, public ::testing::WithParamInterface<bool> {};

TEST_P(HintOnEitherSide, IsTheEnginesLegalMoveForTheUserShownAndNotPlayed) {
    auto puzzle = oneMoveWin();
    if (!puzzle) GTEST_SKIP() << "no puzzle won in one move in the library";
    if (GetParam()) {
        puzzle->position = server::mirrored(puzzle->position);
        const board::Move m = puzzle->win;
        puzzle->win = {8 - m.fromCol, 9 - m.fromRow, 8 - m.toCol, 9 - m.toRow};
        server::Database db(dbPath());
        ASSERT_TRUE(db.prepare("UPDATE endgame_levels SET fen = ? WHERE id = ?")
                        .bind(board::formatFen(puzzle->position))
                        .bind(puzzle->level.id)
                        .run());
    }
    const Level& level = puzzle->level;
    preset("endGamePid", std::to_string(level.pid));
    preset("endGameId", std::to_string(level.id));
    const std::string fen = board::formatFen(puzzle->position);
    const Launch r = run("hint.script", {{"NAME", level.name},
                                         {"FEN", fen.substr(0, fen.find(' '))},
                                         {"SIDE", GetParam() ? "b" : "w"},
                                         {"PID", std::to_string(level.pid)},
                                         {"LEVEL", std::to_string(level.level)},
                                         {"ROW", std::to_string(level.level - 1)}});
    ASSERT_TRUE(r) << r;

    const Printed p = printed(r.output);
    ASSERT_EQ(p.boards.size(), 2u) << r;
    const auto hinted = records::parseChineseMove(p.boards[0].grid, p.boards[0].turn, p.hint);
    ASSERT_TRUE(hinted) << p.hint << ": " << hinted.error();
    EXPECT_EQ(hinted.value(), puzzle->win) << "the only winning move";
    // What the engine played for the user is the hint.
    board::Position after = p.boards[0];
    ASSERT_TRUE(board::Rules(after.grid, after.turn)
                    .move(hinted->fromCol, hinted->fromRow, hinted->toCol, hinted->toRow));
    EXPECT_EQ(board::formatFen(after), board::formatFen(p.boards[1]));
    EXPECT_EQ(setting("endHints"),
              std::to_string(level.pid) + "," + std::to_string(level.level) + ",1");
}

INSTANTIATE_TEST_SUITE_P(Hint, HintOnEitherSide, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Turned" : "AsStored"; });

}  // namespace
