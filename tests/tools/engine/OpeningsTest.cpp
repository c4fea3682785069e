/*
 * Checks two helpers that work on recorded or set-up games: read_openings, which cuts opening
 * lines out of a text file of games, and judge_position, which rules on the position the engine
 * currently holds. The first test writes its own small file and inspects what comes back. The
 * second loads each case with from_fen and compares the ruling, if there is one, with the expected
 * winner.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "engine/position.h"
#include "tools/engine/GameRuling.h"
#include "tools/engine/Openings.h"

namespace {

TEST(Openings, AreLegalPrefixesOfTheGames) {
    const std::string path = testing::TempDir() + "tune_openings.txt";
    {
        // The inner block closes the stream, so the text is flushed before read_openings opens the
        // file.
        std::ofstream out(path);
        out << "1-0 h2e2 h9g7 h0g2 i9h9 i0h0 b9c7 h0h4 g6g5 c3c4 b7a7 b0c2 a9b9 b2a2 b9b5\n";
        out << "0-1 b2e2 b9c7 b0c2\n";                                     // too short
        out << "1-0 h2e2 h2e2 h0g2 i9h9 i0h0 b9c7 h0h4 g6g5 c3c4 b7a7\n";  // illegal second move
    }
    const auto openings = tools::read_openings(path, 20, 8, 10, 3);
    // Without this an empty result would pass, since the loop below would check nothing.
    ASSERT_FALSE(openings.empty());
    for (const auto& o : openings) {
        EXPECT_GE(o.size(), 8u);
        EXPECT_LE(o.size(), 10u);
        // Only the first game starts with h2e2 h9g7, so these two checks also prove that the other
        // two lines gave nothing.
        EXPECT_EQ(o[0], "h2e2");
        EXPECT_EQ(o[1], "h9g7");
    }
    std::remove(path.c_str());
}

// An empty winner means that the game goes on.
struct RulingCase {
    std::string text;
    std::optional<tools::Winner> winner;
};

// The referee's rulings: mate and stalemate lose, perpetual check three times loses for the
// checker whichever side is to move, a plain threefold repetition and bare material draw.
TEST(GameRuling, JudgesTheCallingThreadsPosition) {
    // After a7a8 e8e9 the rook is on a8 and the king on e9. Each round of four moves returns
    // there, so two rounds make three occurrences with red to move; one more a8a9 makes the third
    // occurrence of the position with black to move.
    std::string checks = "9/4k4/R8/9/9/9/9/9/9/3K5 w - - 0 1 moves a7a8 e8e9";
    for (int i = 0; i < 2; ++i) checks += " a8a9 e9e8 a9a8 e8e9";
    std::string shuffles = "4k4/9/9/9/9/9/P8/9/9/3K5 w - - 0 1 moves";
    for (int i = 0; i < 2; ++i) shuffles += " d0d1 e9e8 d1d0 e8e9";
    const RulingCase cases[] = {
        {engine::_startfen, std::nullopt},
        {"1R2k4/R8/9/9/9/9/9/9/9/3K5 b - - 0 1", tools::Winner::Red},    // mated
        {"4k4/R8/9/9/5R3/9/9/9/9/3K5 b - - 0 1", tools::Winner::Red},    // stalemated
        {"3k5/4a4/9/9/9/9/9/9/4A4/4K4 w - - 0 1", tools::Winner::Draw},  // no attackers
        {checks, tools::Winner::Black},                                  // red checked throughout
        {checks + " a8a9", tools::Winner::Black},
        {shuffles, tools::Winner::Draw},
    };
    for (const RulingCase& c : cases) {
        SCOPED_TRACE(c.text);
        ASSERT_EQ(engine::from_fen(c.text), 1);
        const auto ruling = tools::judge_position();
        // Must hold before the winners are compared, because c.winner is dereferenced whenever
        // there is a ruling.
        ASSERT_EQ(ruling.has_value(), c.winner.has_value());
        if (ruling) {
            EXPECT_EQ(ruling->winner, *c.winner) << ruling->reason;
        }
    }
}

}  // namespace
