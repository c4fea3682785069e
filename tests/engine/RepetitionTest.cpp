#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "engine/repetition.h"
#include "tests/engine/EngineFixture.h"

namespace {

// Red's rook checks the black king from a8 and a9 in turn while the king steps e8-e9.
constexpr const char* kCheckCycle =
    "9/4k4/R8/9/9/9/9/9/9/3K5 w - - 0 1 moves a7a8 e8e9 a8a9 e9e8 a9a8";
// Red's rook follows the unprotected black cannon up and down the a/b files.
constexpr const char* kChaseCycle =
    "4k4/9/c8/1R7/9/9/9/9/9/3K5 w - - 0 1 moves b6b7 a7a6 b7b6 a6a7 b6b7";
// Both kings shuffle.
constexpr const char* kQuietCycle =
    "4k4/9/9/9/9/9/P8/9/9/3K5 w - - 0 1 moves d0d1 e9e8 d1d0 e8e9 d0d1";

std::string with(const char* text, const char* more) {
    return std::string(text) + more;
}

class RepetitionTest : public EngineFixture {
  protected:
    // The game ruling over every cycle present: the most occurrences that still give one.
    static std::string rulingText() {
        int code = engine::REP_EX_NONE;
        for (int n = 2; n <= 64; ++n) {
            const int next = engine::rep_status_ex(n);
            if (next == engine::REP_EX_NONE) break;
            code = next;
        }
        switch (code) {
            case engine::REP_EX_SELF_CHASES:
            case engine::REP_EX_SELF_CHECKS:
                return "side_to_move_loses";
            case engine::REP_EX_OPP_CHASES:
            case engine::REP_EX_OPP_CHECKS:
                return "side_to_move_wins";
            case engine::REP_EX_EQUAL:
                return "draw";
            default:
                return "none";
        }
    }
};

struct RepCase {
    std::string text;
    int expected;
};

TEST_F(RepetitionTest, RulesTheFirstRepetitionOnTheSearchLine) {
    const RepCase cases[] = {
        {kCheckCycle, engine::REP_WIN},                  // the checked side is to move
        {with(kCheckCycle, " e8e9"), engine::REP_LOSS},  // the checker is to move
        {kChaseCycle, engine::REP_WIN},
        {with(kChaseCycle, " a7a6"), engine::REP_LOSS},
        {kQuietCycle, engine::REP_DRAW},
        {with(kQuietCycle, " e9e8"), engine::REP_DRAW},
        {"9/4k4/R8/9/9/9/9/9/9/3K5 w - - 0 1 moves a7a8 e8e9 a8a9", engine::REP_NONE},
        {"9/4k4/R8/9/9/9/9/9/9/3K5 w - - 0 1", engine::REP_NONE},
    };
    for (const RepCase& c : cases) {
        SCOPED_TRACE(c.text);
        setPosition(c.text);
        EXPECT_EQ(engine::rep_status(), c.expected);
    }
}

// The search leaves the chase of each quiet move open; the walk must settle those of the cycle
// exactly as the position reader does (the rulings depend on them), and put the position back
// as it found it.
TEST_F(RepetitionTest, OpenChasesAreSettledAsIfWorkedOutAtOnce) {
    const std::string texts[] = {kChaseCycle, with(kChaseCycle, " a7a6"), kQuietCycle, kCheckCycle};
    for (const std::string& text : texts) {
        SCOPED_TRACE(text);
        setPosition(text);
        const int ruling = engine::rep_status();
        std::vector<int> eager;
        for (int i = 1; i < engine::_mvcc; ++i) {
            engine::tagHISTORY& entry = engine::_aryhispath[i];
            eager.push_back(entry.status);
            if (entry.status <= 0 && entry.captured == 0)
                entry.status = engine::STATUS_CHASE_UNKNOWN;
        }
        const engine::tagZOBRIST key = engine::_zobcurrent;
        const auto squares = engine::_aryposqiz;
        EXPECT_EQ(engine::rep_status(), ruling);
        // Moves older than the cycle are never needed and may stay open.
        for (int i = 1; i < engine::_mvcc; ++i) {
            const int status = engine::_aryhispath[i].status;
            if (status != engine::STATUS_CHASE_UNKNOWN) {
                EXPECT_EQ(status, eager[static_cast<std::size_t>(i - 1)]) << i;
            }
        }
        EXPECT_EQ(engine::_zobcurrent, key);
        EXPECT_EQ(engine::_aryposqiz, squares);
    }
}

// The walk reaches back only over the search line plus ten moves: a twelve-ply cycle of the
// rook and the black king is not seen at the root, but it is two plies into the search.
TEST_F(RepetitionTest, SearchWalkIsBoundedByTheDistance) {
    setPosition(
        "4k4/9/9/9/9/R8/9/9/9/3K5 w - - 0 1 moves a4b4 e9e8 b4c4 e8e7 c4c5 e7f7 c5b5 f7f8 b5a5 "
        "f8f9 a5a4 f9e9");
    EXPECT_EQ(engine::rep_status(), engine::REP_NONE);
    EXPECT_EQ(engine::rep_status_ex(2), engine::REP_EX_EQUAL);
    engine::_distance = 2;
    EXPECT_EQ(engine::rep_status(), engine::REP_DRAW);
}

struct GameCase {
    std::string text;
    int occurrences;
    int expected;
};

TEST_F(RepetitionTest, GameRulingNamesTheOffender) {
    const GameCase cases[] = {
        {kCheckCycle, 2, engine::REP_EX_OPP_CHECKS},
        {kCheckCycle, 3, engine::REP_EX_NONE},
        {with(kCheckCycle, " e8e9 a8a9 e9e8 a9a8"), 3, engine::REP_EX_OPP_CHECKS},
        {with(kCheckCycle, " e8e9"), 2, engine::REP_EX_SELF_CHECKS},
        {kChaseCycle, 2, engine::REP_EX_OPP_CHASES},
        {with(kChaseCycle, " a7a6"), 2, engine::REP_EX_SELF_CHASES},
        {kQuietCycle, 2, engine::REP_EX_EQUAL},
    };
    for (const GameCase& c : cases) {
        SCOPED_TRACE(c.text);
        setPosition(c.text);
        EXPECT_EQ(engine::rep_status_ex(c.occurrences), c.expected);
    }
}

TEST_F(RepetitionTest, FivefoldNeedsFiveOccurrences) {
    std::string text = "4k4/9/9/9/9/9/P8/9/9/3K5 w - - 0 1 moves";
    for (int cycle = 0; cycle < 3; ++cycle) text += " d0d1 e9e8 d1d0 e8e9";
    setPosition(text);  // the start occurred four times
    EXPECT_EQ(engine::rep_status_ex(5), engine::REP_EX_NONE);
    setPosition(text + " d0d1 e9e8 d1d0 e8e9");
    EXPECT_EQ(engine::rep_status_ex(5), engine::REP_EX_EQUAL);
}

// Published perpetual check and chase cases. Where the engine's conduct masks rule the
// same as the published ruling the case is checked as is; the cases where they rule
// differently are listed with the engine's own ruling, so that a change shows either way.
TEST_F(RepetitionTest, PublishedRulingsTable) {
    const std::string path = std::string(TAVLON_DATA_DIR) + "/rules/repetition_rulings.tsv";
    std::ifstream in(path);
    if (!in) GTEST_SKIP() << "reference data not found at " << path;
    // The engine's ruling where the masks differ from the published one. A chase or check
    // counts only when the moved piece makes it (or the move uncovers a check), so discovered
    // chases, pins, fake protection and the like leave both masks equal: a plain repetition.
    const std::map<std::string, std::string> differs = {
        {"rep-03", "draw"}, {"rep-05", "draw"}, {"rep-09", "draw"}, {"rep-10", "draw"},
        {"rep-11", "draw"}, {"rep-12", "draw"}, {"rep-13", "draw"}, {"rep-14", "draw"},
        {"rep-22", "draw"}, {"rep-23", "draw"}, {"rep-24", "draw"}, {"rep-25", "draw"},
        {"rep-26", "draw"}, {"rep-27", "draw"}, {"rep-28", "draw"}, {"rep-30", "draw"},
        {"rep-31", "draw"}, {"rep-32", "draw"},
    };
    std::string line;
    std::getline(in, line);
    int rows = 0;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, comment, fen, moves, expected;
        std::getline(fields, id, '\t');
        std::getline(fields, comment, '\t');
        std::getline(fields, fen, '\t');
        std::getline(fields, moves, '\t');
        std::getline(fields, expected, '\t');
        SCOPED_TRACE(id + " " + comment);
        setPosition(fen + " moves " + moves);
        const auto it = differs.find(id);
        EXPECT_EQ(rulingText(), it != differs.end() ? it->second : expected);
        ++rows;
    }
    EXPECT_EQ(rows, 33);
}

}  // namespace
