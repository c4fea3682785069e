// The endgame puzzles as a person plays them: the collections menu, a level list and puzzles
// of the seed library, against a real tavlon-server. The scripts in journeys/ name what they
// need as ${NAME}s, which the tests fill in from the server's database.
#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "tests/endgame/EndgameJourney.h"

namespace {

using namespace endgame_test;

// Collection 6 (精妙残局, the fourth button) holds the classical puzzles with a proven mate.
constexpr int kFinest = 6;
// A mate in three that the engine finds at the scene's level.
constexpr const char* kShortWin = "shiqingyaqu-551-192";

TEST_F(EndgameJourney, AShortWinSolvedThenTheNextLevel) {
    const Level win = bySource(kFinest, kShortWin);
    const Level next = byLevel(kFinest, win.level + 1);
    const Launch r =
        run("solve_short_win.script", {{"PLACES", std::to_string(places(kFinest))},
                                       {"ROW", std::to_string(win.level - 1)},
                                       {"LEVEL", std::to_string(win.level)},
                                       {"NAME", win.name},
                                       {"NEXT", next.name},
                                       {"NEXTLEVEL", std::to_string(next.level)},
                                       {"NEXTFEN", next.fen.substr(0, next.fen.find(' '))}});
    EXPECT_TRUE(r) << r;
    EXPECT_EQ(setting("gameStr"), "6," + std::to_string(win.level));
    EXPECT_EQ(setting("endUnsent"), "") << "the server confirmed the solve";
    EXPECT_EQ(requests("/api/setMyEndGame"), 1);
}

// The short win again, with the fields the other scripts read of it.
Values shortWin(const Level& l, int places) {
    return {{"PLACES", std::to_string(places)},
            {"ROW", std::to_string(l.level - 1)},
            {"LEVEL", std::to_string(l.level)},
            {"NAME", l.name},
            {"FEN", l.fen.substr(0, l.fen.find(' '))}};
}

TEST_F(EndgameJourney, ALostAttemptReplayAndARefusedDraw) {
    const Level l = bySource(kFinest, kShortWin);
    const Launch r = run("lose_replay_draw.script", shortWin(l, places(kFinest)));
    EXPECT_TRUE(r) << r;
    EXPECT_EQ(setting("gameStr"), "");
    EXPECT_EQ(requests("/api/setMyEndGame"), 0);
}

TEST_F(EndgameJourney, BackThroughEveryLevel) {
    const Level l = bySource(kFinest, kShortWin);
    const Launch r = run("back_every_level.script", shortWin(l, places(kFinest)));
    EXPECT_TRUE(r) << r;
}

// The same puzzle seen from the other side: black to move, the pieces turned round.
std::string turnedRound(const std::string& fen) {
    std::vector<std::string> rows(1);
    for (char c : fen.substr(0, fen.find(' '))) {
        if (c == '/')
            rows.emplace_back();
        else
            rows.back().insert(rows.back().begin(),
                               std::isupper(static_cast<unsigned char>(c))   ? std::tolower(c)
                               : std::islower(static_cast<unsigned char>(c)) ? std::toupper(c)
                                                                             : c);
    }
    std::string out;
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        out += (out.empty() ? "" : "/") + *row;
    return out + " b - - 0 1";
}

TEST_F(EndgameJourney, ABlackToMovePuzzleIsPlayedAsBlack) {
    Level l = bySource(kFinest, kShortWin);
    l.fen = turnedRound(l.fen);
    execute("UPDATE endgame_levels SET fen = '" + l.fen + "' WHERE id = " + std::to_string(l.id));
    const Launch r = run("black_to_move.script", shortWin(l, places(kFinest)));
    EXPECT_TRUE(r) << r;
    EXPECT_EQ(setting("gameStr"), "6," + std::to_string(l.level));
}

TEST_F(EndgameJourney, ARefusedNextPositionLeavesThePuzzleOnShow) {
    const Level win = bySource(kFinest, kShortWin);
    const Level next = byLevel(kFinest, win.level + 1);
    execute("UPDATE endgame_levels SET fen = '4k4/9/9/9/9/9/9/9/4P4 w - - 0 1' WHERE id = " +
            std::to_string(next.id));
    Values v = shortWin(win, places(kFinest));
    v["NEXT"] = next.name;
    const Launch r = run("refused_next.script", v);
    EXPECT_TRUE(r) << r;
    EXPECT_EQ(setting("gameStr"), "6," + std::to_string(win.level));
}

// The last puzzle of 车马专题: the id after it is the first of another collection.
TEST_F(EndgameJourney, TheNextPuzzleStaysWithinTheCollection) {
    constexpr int kRookHorse = 3;
    const int last = places(kRookHorse);
    const Level l = byLevel(kRookHorse, last);
    execute("UPDATE endgame_levels SET target = 1 WHERE id = " + std::to_string(l.id));
    const Launch r = run("last_level.script", shortWin(l, last));
    EXPECT_TRUE(r) << r;
    EXPECT_EQ(requests("/api/getEndGameInfo"), 1) << "no puzzle of another collection was asked";
    EXPECT_EQ(setting("endGameId"), std::to_string(l.id));
}

TEST_F(EndgameJourney, TheDeviceAndTheServerAgreeOnTheSolves) {
    const Level first = byLevel(kFinest, 1);
    const Level win = bySource(kFinest, kShortWin);
    preset("gameStr", "6,1");  // solved here, never sent
    execute("INSERT INTO endgame_solved(user_id, level_id, solved_at) VALUES(" + setting("uid") +
            ", " + std::to_string(win.id) + ", 1)");  // solved on another device
    const Launch r = run("agree.script", {{"PLACES", std::to_string(places(kFinest))}});
    EXPECT_TRUE(r) << r;
    EXPECT_EQ(setting("gameStr"), "6,1|6," + std::to_string(win.level));
    EXPECT_EQ(solvedOnServer(), (std::vector<int>{first.id, win.id}));
}

TEST_F(EndgameJourney, ASolveTheServerMissedIsSentWhenTheEndgameOpens) {
    const Level win = bySource(kFinest, kShortWin);
    preset("gameStr", "6," + std::to_string(win.level));
    preset("endUnsent", std::to_string(win.id));
    const Launch r = run("unsent.script", {});
    EXPECT_TRUE(r) << r;
    EXPECT_EQ(solvedOnServer(), (std::vector<int>{win.id}));
    EXPECT_EQ(requests("/api/setMyEndGame"), 1);
}

// The server goes away twice and comes back: the failure dialog in the level list and in the
// play scene, retry, and a solve made meanwhile that reaches the server once it answers.
TEST_F(EndgameJourney, TheServerAwayAndBack) {
    const Level win = bySource(kFinest, kShortWin);
    const Level next = byLevel(kFinest, win.level + 1);
    Values v = shortWin(win, places(kFinest));
    v["ID"] = std::to_string(win.id);
    v["NEXT"] = next.name;
    const Launch r = launchWith(
        std::string(TAVLON_SOURCE_DIR) + "/tests/endgame/journeys/server_down.script", v);
    EXPECT_TRUE(r) << r;
    EXPECT_EQ(solvedOnServer(), (std::vector<int>{win.id}));
    EXPECT_EQ(setting("endUnsent"), "");
}

}  // namespace
