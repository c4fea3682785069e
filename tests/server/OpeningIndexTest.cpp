// The opening explorer's index: keys that merge mirror images, counts per move and result,
// the ply limit, the rebuild from stored games, and the endpoint that answers from it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ServerFixture.h"
#include "board/PositionText.h"
#include "board/Rules.h"
#include "server/OpeningIndex.h"
#include "server/Schema.h"
#include "server/SeedImport.h"
#include "server/Sqlite.h"

namespace server::testing {
namespace {

const board::Position kStart{board::startGrid(), board::kRed};

std::vector<board::Move> movesOf(const std::string& line) {
    std::vector<board::Move> moves;
    for (std::size_t at = 0; at + 4 <= line.size(); at += 5)
        moves.push_back(board::parseMove(line.substr(at, 4)).value());
    return moves;
}

board::Position after(const std::string& line) {
    board::Position p = kStart;
    board::Rules rules(p.grid, p.turn);
    for (const board::Move& m : movesOf(line))
        EXPECT_TRUE(rules.move(m.fromCol, m.fromRow, m.toCol, m.toRow)) << line;
    return p;
}

// "h2e2 4 3/0/1": move, games, red wins / draws / black wins.
std::vector<std::string> shown(const std::vector<OpeningMove>& moves) {
    std::vector<std::string> out;
    for (const OpeningMove& m : moves)
        out.push_back(board::formatMove(m.move) + " " + std::to_string(m.games) + " " +
                      std::to_string(m.redWins) + "/" + std::to_string(m.draws) + "/" +
                      std::to_string(m.blackWins));
    return out;
}

TEST(OpeningKeyTest, APositionAndItsMirrorImageShareOneKey) {
    const OpeningKey start = openingKey(kStart);
    EXPECT_TRUE(start.symmetric);
    EXPECT_FALSE(start.mirrored);

    const OpeningKey right = openingKey(after("h2e2"));
    const OpeningKey left = openingKey(after("b2e2"));
    EXPECT_EQ(right.key, left.key);
    EXPECT_FALSE(right.symmetric);
    EXPECT_NE(right.mirrored, left.mirrored) << "exactly one of them is the stored orientation";

    // The side to move and any piece make another position.
    board::Position blackToMove = after("h2e2");
    blackToMove.turn = board::kRed;
    EXPECT_NE(openingKey(blackToMove).key, right.key);
    EXPECT_NE(openingKey(after("h2e2 h9g7")).key, right.key);
    EXPECT_NE(start.key, right.key);

    EXPECT_EQ(mirrorFiles(board::parseMove("h2e2").value()), board::parseMove("b2e2").value());
}

class OpeningIndexTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(dir_.path().empty());
        db_ = std::make_unique<Database>(dir_.path() + "/o.db");
        ASSERT_EQ(prepareDatabase(*db_), "");
    }
    void add(const std::string& line, int result, const board::Position& start = kStart) {
        builder_.addGame(start, movesOf(line), result);
    }
    std::vector<std::string> explore(const std::string& line) {
        EXPECT_TRUE(builder_.write(*db_, builder_.rows()));
        const auto moves = readOpeningMoves(*db_, after(line));
        EXPECT_TRUE(moves.has_value());
        return moves ? shown(*moves) : std::vector<std::string>{};
    }

    TempDir dir_;
    std::unique_ptr<Database> db_;
    OpeningIndexBuilder builder_{8};
};

TEST_F(OpeningIndexTest, MirrorGamesCountTogetherAndAreShownTheWayThePositionIsAsked) {
    add("h2e2 h9g7 h0g2", 1);
    add("b2e2 b9c7 b0c2", 2);  // the first game's mirror image
    add("h2e2 h7e7", 3);
    add("c3c4", 0);  // no known result: a game, but no side's win or a draw

    EXPECT_EQ(explore(""), (std::vector<std::string>{"h2e2 3 1/1/1", "c3c4 1 0/0/0"}));
    // After either cannon move the reply counts both games, on the side the board is.
    EXPECT_EQ(explore("h2e2"), (std::vector<std::string>{"h9g7 2 1/0/1", "h7e7 1 0/1/0"}));
    EXPECT_EQ(explore("b2e2"), (std::vector<std::string>{"b9c7 2 1/0/1", "b7e7 1 0/1/0"}));
    EXPECT_EQ(explore("h2e2 h9g7"), (std::vector<std::string>{"h0g2 2 1/0/1"}));
    EXPECT_TRUE(explore("h2e2 h9g7 h0g2").empty()) << "no game went on from there";
    EXPECT_TRUE(explore("a3a4").empty());
}

TEST_F(OpeningIndexTest, ASymmetricPositionShowsAPairTheWayItWasPlayedMoreOften) {
    add("b2e2", 1);
    add("b2e2", 1);
    add("h2e2", 2);
    add("e3e4", 1);  // its own mirror image
    EXPECT_EQ(explore(""), (std::vector<std::string>{"b2e2 3 2/0/1", "e3e4 1 1/0/0"}));
    add("h2e2", 2);
    add("h2e2", 2);
    EXPECT_EQ(explore(""), (std::vector<std::string>{"h2e2 5 2/0/3", "e3e4 1 1/0/0"}));
}

TEST_F(OpeningIndexTest, GamesCountOnceUpToThePlyLimitAndTheFirstRefusedMove) {
    // Knights out and back: the game passes the start and the knight's move twice.
    add("b0c2 b9c7 c2b0 c7b9 b0c2 b9c7", 1);
    EXPECT_EQ(explore(""), (std::vector<std::string>{"b0c2 1 1/0/0"}));
    EXPECT_EQ(explore("b0c2"), (std::vector<std::string>{"b9c7 1 1/0/0"}));

    // Nine plies against the builder's limit of eight.
    const std::string eight = "h2e2 h9g7 h0g2 i9h9 i0h0 b9c7 b0c2 a9b9";
    add(eight + " a0b0", 2);
    EXPECT_EQ(explore("h2e2 h9g7 h0g2 i9h9 i0h0 b9c7 b0c2"),
              (std::vector<std::string>{"a9b9 1 0/0/1"}));
    EXPECT_TRUE(explore(eight).empty());

    // A knight that cannot leap across the board ends what counts of the game.
    add("c3c4 h9h0 h2e2", 3);
    EXPECT_TRUE(explore("c3c4").empty());
    EXPECT_EQ(builder_.games(), 3);
}

TEST_F(OpeningIndexTest, ARebuildReadsTheStoredGamesFromTheStartOnly) {
    seedSmallLibrary(dir_.path() + "/o.db");
    ASSERT_FALSE(HasFatalFailure());
    {
        // A position of the library (a problem) starts elsewhere and stays out of the index.
        LibraryWriter w(dir_.path() + "/o.db");
        ASSERT_TRUE(w.begin());
        const auto start = board::parseFen("4k4/9/9/9/9/9/9/9/4P4/3K5 w").value();
        const auto built = buildRecord({"t", "e", "", "r", "b", 1}, start, {"e1e2"});
        ASSERT_TRUE(built);
        ASSERT_TRUE(w.game("problem", "e", "t", 1, built->json));
        ASSERT_TRUE(w.commit());
    }
    EXPECT_FALSE(openingIndexCurrent(*db_));
    const auto report = indexOpenings(dir_.path() + "/o.db");
    ASSERT_TRUE(report) << report.error();
    EXPECT_EQ(report->games, 5);
    EXPECT_TRUE(openingIndexCurrent(*db_));
    const auto start = readOpeningMoves(*db_, kStart);
    ASSERT_TRUE(start);
    EXPECT_EQ(shown(*start), (std::vector<std::string>{"h2e2 4 4/0/0", "c3c4 1 1/0/0"}));
    EXPECT_EQ(report->rows, 9u);
    EXPECT_EQ(report->positions, 7u);
    const auto problem =
        readOpeningMoves(*db_, board::parseFen("4k4/9/9/9/9/9/9/9/4P4/3K5 w").value());
    ASSERT_TRUE(problem);
    EXPECT_TRUE(problem->empty());
}

// The endpoint on the fixture's small library, indexed the way a server start indexes an
// older database.
class OpeningApiTest : public EndpointFixture {
  protected:
    void SetUp() override {
        ServerFixture::SetUp();
        if (HasFatalFailure() || IsSkipped()) return;
        ASSERT_TRUE(indexOpenings(dbPath_));
        token_ = signInAs("student").token;
    }
    rapidjson::Document ask(const std::string& fen, const std::string& token) {
        return call("/api/getOpeningStats", "fen=" + encode(fen), token);
    }
    std::string token_;
};
TAVLON_ON_EVERY_BACKEND(OpeningApiTest);

TEST_P(OpeningApiTest, AnswersTheMovesOfAPositionWithTheirGamesAndResults) {
    const auto d = ask(board::formatFen(after("b2e2")), token_);
    ASSERT_EQ(statusOf(d), 1);
    EXPECT_EQ(d["games"].GetInt64(), 3);
    ASSERT_EQ(d["moves"].Size(), 2u);
    const auto& first = d["moves"][0];
    EXPECT_STREQ(first["move"].GetString(), "b9c7");
    EXPECT_EQ(first["games"].GetInt64(), 2);
    EXPECT_EQ(first["red"].GetInt64(), 2);
    EXPECT_EQ(first["draw"].GetInt64(), 0);
    EXPECT_EQ(first["black"].GetInt64(), 0);
    EXPECT_STREQ(d["moves"][1]["move"].GetString(), "b7e7");

    const auto none = ask(board::formatFen(after("a3a4")), token_);
    ASSERT_EQ(statusOf(none), 1);
    EXPECT_EQ(none["games"].GetInt64(), 0);
    EXPECT_EQ(none["moves"].Size(), 0u);
}

TEST_P(OpeningApiTest, RefusesBadPositionsAndStrangers) {
    const std::string refused[] = {"", "rnbakabnr/9/9 w", "xyz", std::string(200, 'r'),
                                   "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNK w"};
    for (const auto& fen : refused) EXPECT_EQ(statusOf(ask(fen, token_)), kStatusBadRequest) << fen;
    EXPECT_EQ(statusOf(ask(board::formatFen(kStart), "not-a-token")), kStatusSignInRefused);
}

}  // namespace
}  // namespace server::testing
