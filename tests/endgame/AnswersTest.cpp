// The level list and puzzle answers, read as far as they are whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "endgame/LevelList.h"
#include "endgame/Puzzle.h"
#include "net/Answer.h"

namespace endgame {
namespace {

std::vector<std::string> rowsOf(const LevelList& list) {
    std::vector<std::string> out;
    for (const LevelRow& r : list.rows)
        out.push_back(std::to_string(r.level) + ":" + std::to_string(r.id) + ":" + r.name);
    return out;
}

TEST(LevelListAnswer, ListsWhatIsCompleteAndSaysWhatIsNot) {
    struct Case {
        const char* body;
        std::vector<std::string> rows;  // level:id:name
        int places;
        bool problem;
    };
    const Case cases[] = {
        {R"({"status":1,"endIds":[10,11,12],"endNames":["a","b","c"]})",
         {"1:10:a", "2:11:b", "3:12:c"},
         3,
         false},
        // Fewer names than ids: the ids without a name are left out.
        {R"({"status":1,"endIds":[10,11,12],"endNames":["a"]})", {"1:10:a"}, 3, true},
        // More names than ids: the extra names are not read.
        {R"({"status":1,"endIds":[10],"endNames":["a","b"]})", {"1:10:a"}, 1, false},
        // An id that is no positive integer, a name that is no text: that place is left out,
        // the places after it keep their levels.
        {R"({"status":1,"endIds":[10,"11",12.5,-4,14],"endNames":["a","b","c","d",5]})",
         {"1:10:a"},
         5,
         true},
        {R"({"status":1,"endIds":[10,11],"endNames":[7,"b"]})", {"2:11:b"}, 2, true},
        // Lists of another type, or none.
        {R"({"status":1,"endIds":{"0":10},"endNames":["a"]})", {}, 0, true},
        {R"({"status":1,"endIds":[10],"endNames":"a"})", {}, 1, true},
        {R"({"status":1})", {}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const LevelList list = LevelList::read(net::Answer::parse(c.body).root());
        EXPECT_EQ(rowsOf(list), c.rows);
        EXPECT_EQ(list.places, c.places);
        EXPECT_EQ(!list.problem.empty(), c.problem) << list.problem;
    }
}

TEST(LevelListAnswer, TheServersSolvesAndTheNextLevelWithinTheList) {
    const LevelList list = LevelList::read(
        net::Answer::parse(R"({"status":1,"endIds":[20,21,23,24],"endNames":["a","b",3,"d"],)"
                           R"("solvedIds":[21,"x",24]})")
            .root());
    ASSERT_TRUE(list.solvedOnServer);
    EXPECT_EQ(*list.solvedOnServer, (std::vector<int>{21, 24}));
    // After 21 comes 24: the place between has no name, and the ids need not be consecutive.
    ASSERT_TRUE(list.after(21, 2));
    EXPECT_EQ(list.after(21, 2)->id, 24);
    EXPECT_EQ(list.after(20, 1)->id, 21);
    EXPECT_FALSE(list.after(24, 4)) << "the last of the collection";
    // A puzzle the list does not hold goes on from its level.
    EXPECT_EQ(list.after(99, 1)->id, 21);
    EXPECT_FALSE(list.after(99, 4));

    const LevelList old = LevelList::read(net::Answer::parse(R"({"endIds":[1]})").root());
    EXPECT_FALSE(old.solvedOnServer) << "an answer without the server's record of solves";
}

TEST(LevelListAnswer, ARowWithoutANameStillShowsItsLevel) {
    EXPECT_EQ(rowText({5, "第005局 某局", 5}), "第005局 某局");
    EXPECT_EQ(rowText({5, "", 7}), "第7关");
}

TEST(PuzzleAnswer, ReadsThePuzzleWithTheBoardsReader) {
    const auto p = Puzzle::read(
        net::Answer::parse(R"({"status":1,"endObj":{"id":12,"pid":3,"name":"马后炮","level":4,)"
                           R"("target":1,"fen":"4k4/9/9/9/9/9/9/9/4P4/3K5 w - - 0 1"}})")
            .root());
    ASSERT_TRUE(p) << p.error();
    EXPECT_EQ(p->id, 12);
    EXPECT_EQ(p->collection, 3);
    EXPECT_EQ(p->level, 4);
    EXPECT_EQ(p->name, "马后炮");
    EXPECT_EQ(p->goal(), Goal::Win);
    EXPECT_EQ(p->position.grid[0][4], board::kBlackGeneral);
    EXPECT_EQ(p->position.grid[8][4], board::kRedSoldier);
    EXPECT_EQ(p->position.grid[9][3], board::kRedGeneral);
    EXPECT_EQ(p->userSide(), board::kRed);
}

TEST(PuzzleAnswer, TheSideToMoveIsTheUsersAndTargetsOtherThanOneAllowADraw) {
    struct Case {
        const char* fen;
        const char* target;  // JSON text, or empty for none
        int userSide;
        Goal goal;
    };
    const Case cases[] = {
        {"4k4/9/9/9/9/9/9/9/4P4/3K5 b - - 0 1", "1", board::kBlack, Goal::Win},
        {"4k4/9/9/9/9/9/9/9/4P4/3K5 w", "2", board::kRed, Goal::Draw},
        {"4k4/9/9/9/9/9/9/9/4P4/3K5", "0", board::kRed, Goal::Draw},
        {"4k4/9/9/9/9/9/9/9/4P4/3K5 w", "", board::kRed, Goal::Draw},
        {"4k4/9/9/9/9/9/9/9/4P4/3K5 w", "\"1\"", board::kRed, Goal::Draw},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fen);
        std::string body =
            std::string(R"({"status":1,"endObj":{"name":"x","fen":")") + c.fen + "\"";
        if (*c.target) body += std::string(",\"target\":") + c.target;
        body += "}}";
        const auto p = Puzzle::read(net::Answer::parse(body).root());
        ASSERT_TRUE(p) << p.error();
        EXPECT_EQ(p->userSide(), c.userSide);
        EXPECT_EQ(p->goal(), c.goal);
    }
}

TEST(PuzzleAnswer, RefusesWhatIsNoPositionAndNamesALevelWithoutAName) {
    const char* refused[] = {
        R"({"status":1})",
        R"({"status":1,"endObj":"4k4/9/9/9/9/9/9/9/4P4/3K5"})",
        R"({"status":1,"endObj":{"name":"x"}})",
        R"({"status":1,"endObj":{"name":"x","fen":42}})",
        // Fewer than 90 cells, an unknown letter, more cells than a row holds, no red general.
        R"({"status":1,"endObj":{"name":"x","fen":"4k4/9/9/9/9/9/9/9/4P4"}})",
        R"({"status":1,"endObj":{"name":"x","fen":"4k4/9/9/9/9/9/9/9/4X4/3K5"}})",
        R"({"status":1,"endObj":{"name":"x","fen":"4k4/9/9/9/9/9/9/9/4P5/3K5"}})",
        R"({"status":1,"endObj":{"name":"x","fen":"4k4/9/9/9/9/9/9/9/4P4/9"}})",
        R"({"status":1,"endObj":{"name":"x","fen":""}})",
    };
    for (const char* body : refused) {
        SCOPED_TRACE(body);
        const auto p = Puzzle::read(net::Answer::parse(body).root());
        EXPECT_FALSE(p);
        EXPECT_FALSE(p.error().empty());
    }
    const auto unnamed = Puzzle::read(
        net::Answer::parse(
            R"({"status":1,"endObj":{"level":9,"name":[],"fen":"4k4/9/9/9/9/9/9/9/4P4/3K5"}})")
            .root());
    ASSERT_TRUE(unnamed) << unnamed.error();
    EXPECT_EQ(unnamed->name, "第9关");
}

}  // namespace
}  // namespace endgame
