#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "tools/engine/ChildProcess.h"

namespace {

constexpr int kTimeoutMs = 60000;  // generous: the engine may run under the sanitizers

// The engine binary, driven through its standard input and output as a GUI would.
class UcciProtocolTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(engine_.running()); }

    std::string expect(const std::string& prefix) {
        std::string line;
        EXPECT_TRUE(engine_.waitFor(prefix, line, kTimeoutMs))
            << "no line starting with " << prefix;
        return line;
    }

    // Sends the commands and collects every line up to the one starting with `last`.
    std::vector<std::string> exchange(const std::vector<std::string>& commands,
                                      const std::string& last) {
        for (const std::string& c : commands) EXPECT_TRUE(engine_.send(c));
        std::vector<std::string> lines;
        std::string line;
        while (engine_.readLine(line, kTimeoutMs)) {
            lines.push_back(line);
            if (line.compare(0, last.size(), last) == 0) return lines;
        }
        ADD_FAILURE() << "no line starting with " << last;
        return lines;
    }

    static bool legalAfter(const std::string& move, const std::vector<std::string>& played) {
        auto start =
            board::parseFen("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w");
        board::BoardGrid grid = start->grid;
        int turn = start->turn;
        board::Rules rules(grid, turn);
        for (const std::string& m : played) {
            const auto p = board::parseMove(m);
            if (!p || !rules.move(p->fromCol, p->fromRow, p->toCol, p->toRow)) return false;
        }
        const auto p = board::parseMove(move);
        return p && rules.move(p->fromCol, p->fromRow, p->toCol, p->toRow);
    }

    tools::ChildProcess engine_{{TAVLON_ENGINE_PATH}};
};

TEST_F(UcciProtocolTest, UcciSearchReportsAndAnswers) {
    engine_.send("ucci");
    expect("ucciok");
    const auto lines = exchange(
        {"setoption usebook false", "position startpos moves h2e2 h9g7", "go depth 4"}, "bestmove");
    int depths = 0;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("error"), std::string::npos) << l;
        if (l.rfind("info depth", 0) != 0) continue;
        ++depths;
        for (const char* field : {" score ", " nodes ", " nps ", " pv "}) {
            EXPECT_NE(l.find(field), std::string::npos) << l;
        }
    }
    EXPECT_EQ(depths, 4);
    EXPECT_TRUE(legalAfter(lines.back().substr(9, 4), {"h2e2", "h9g7"})) << lines.back();
    engine_.send("quit");
    EXPECT_EQ(engine_.close(kTimeoutMs), 0);
}

TEST_F(UcciProtocolTest, UciScoresInCentipawnsAndMates) {
    engine_.send("uci");
    expect("uciok");
    auto lines =
        exchange({"position fen 4k4/R8/9/9/9/9/9/9/9/1R1K5 w - - 0 1", "go depth 3"}, "bestmove");
    EXPECT_EQ(lines.back(), "bestmove b0b9");
    EXPECT_NE(lines[lines.size() - 2].find("score mate 1"), std::string::npos)
        << lines[lines.size() - 2];
    lines = exchange({"position startpos moves h2e2 h9g7", "go nodes 3000"}, "bestmove");
    EXPECT_NE(lines[lines.size() - 2].find("score cp "), std::string::npos);
    // The mated side has no move to offer.
    lines =
        exchange({"position fen 1R2k4/R8/9/9/9/9/9/9/9/3K5 b - - 0 1", "go depth 2"}, "bestmove");
    EXPECT_EQ(lines.back(), "bestmove (none)");
}

TEST_F(UcciProtocolTest, BookMoveAtTheStart) {
    engine_.send("ucci");
    expect("ucciok");
    const auto lines = exchange({"position startpos", "go depth 8"}, "bestmove");
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 2].rfind("info depth 0 score 0 pv ", 0), 0u);
    EXPECT_TRUE(legalAfter(lines.back().substr(9, 4), {}));
}

// Every bad command is answered with one error line and changes nothing: the session still
// answers isready and then searches the last good position.
TEST_F(UcciProtocolTest, BadCommandsAreReportedNotObeyed) {
    engine_.send("ucci");
    expect("ucciok");
    engine_.send("position startpos moves h2e2");
    const char* bad[] = {
        "frobnicate",
        "position",
        "position fen rnbakabnr/9/9 w",
        "position fen xxxxxxxxx/9/9/9/9/9/9/9/9/9 w",
        "position startpos moves h2e2 h2e2",
        "position startpos moves z9z9",
        "position fen 4k4/9/9/9/9/9/9/9/9/4RK3 w - - 0 1",  // black is in check, red to move
        "go depth",
        "go depth -3",
        "go depth 0",
        "go nodes lots",
        "go level 0",
        "go level 9",
        "go sideways 3",
        "setoption usebook maybe",
        "setoption name Hash value 0",
        "setoption name Threads value 0",
        "setoption threads 65",
        "banmoves x",
    };
    for (const char* command : bad) {
        SCOPED_TRACE(command);
        engine_.send(command);
        EXPECT_EQ(expect("info string error").rfind("info string error: ", 0), 0u);
    }
    const auto lines = exchange({"isready"}, "readyok");
    EXPECT_EQ(lines.size(), 1u);
    const auto search = exchange({"setoption usebook false", "go depth 2"}, "bestmove");
    EXPECT_TRUE(legalAfter(search.back().substr(9, 4), {"h2e2"})) << search.back();
}

// Analysis on several threads with a table of the user's size: the session offers both
// options, searches every depth and honours the root bans on all threads.
TEST_F(UcciProtocolTest, ThreadsAndHashSizeAreOptions) {
    engine_.send("uci");
    const auto options = exchange({}, "uciok");
    const auto offered = [&options](const std::string& line) {
        return std::find(options.begin(), options.end(), line) != options.end();
    };
    EXPECT_TRUE(offered("option name Threads type spin default 1 min 1 max 64"));
    EXPECT_TRUE(offered("option name Hash type spin default 32 min 1 max 16384"));
    const std::vector<std::string> played = {"h2e2", "h9g7", "h0g2", "i9h9"};
    const std::string position = "position startpos moves h2e2 h9g7 h0g2 i9h9";
    auto lines = exchange({"setoption name OwnBook value false", "setoption name Threads value 4",
                           "setoption name Hash value 64", position, "go depth 7"},
                          "bestmove");
    int depths = 0;
    for (const std::string& l : lines) {
        EXPECT_EQ(l.find("error"), std::string::npos) << l;
        if (l.rfind("info depth", 0) == 0) ++depths;
    }
    EXPECT_EQ(depths, 7);
    const std::string first = lines.back().substr(9, 4);
    EXPECT_TRUE(legalAfter(first, played)) << lines.back();
    lines = exchange({"banmoves " + first, "go depth 5"}, "bestmove");
    const std::string second = lines.back().substr(9, 4);
    EXPECT_NE(second, first);
    EXPECT_TRUE(legalAfter(second, played)) << lines.back();
}

// A level plays on one thread whatever the Threads option says: from an empty table (the short
// "setoption newgame", a name without a value) the same position gives the same search,
// iteration by iteration (times aside), every time.
TEST_F(UcciProtocolTest, LevelsSearchOnOneThread) {
    engine_.send("ucci");
    expect("ucciok");
    engine_.send("setoption usebook false");
    engine_.send("setoption random false");
    const auto search = [this](const std::string& threads) {
        const auto lines = exchange({"setoption threads " + threads, "setoption newgame",
                                     "position startpos moves h2e2 h9g7 h0g2 i9h9", "go level 4"},
                                    "bestmove");
        std::vector<std::string> iterations;
        for (const std::string& l : lines) {
            EXPECT_EQ(l.find("error"), std::string::npos) << l;
            if (l.rfind("info depth", 0) != 0 && l.rfind("bestmove", 0) != 0) continue;
            std::istringstream in(l);
            std::string kept;
            for (std::string word; in >> word;) {
                if (word == "nps" || word == "time") {
                    in >> word;
                } else {
                    kept += word + ' ';
                }
            }
            iterations.push_back(kept);
        }
        return iterations;
    };
    const auto single = search("1");
    ASSERT_GE(single.size(), 3u);
    for (int run = 0; run < 3; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(search("4"), single);
    }
}

// The selective search is the default for searches by depth, nodes or time, and can be
// switched off; a level searches at full width either way.
TEST_F(UcciProtocolTest, SelectiveSearchIsAnOptionLevelsIgnore) {
    engine_.send("ucci");
    const auto options = exchange({}, "ucciok");
    EXPECT_NE(std::find(options.begin(), options.end(), "option selective type check default true"),
              options.end());
    engine_.send("setoption usebook false");
    engine_.send("setoption random false");
    // The depth of the last finished iteration and the move, for one search from an empty table.
    const auto search = [this](const std::string& selective, const std::string& go) {
        const auto lines = exchange({"setoption selective " + selective, "setoption newgame",
                                     "position startpos moves h2e2 h9g7 h0g2 i9h9", go},
                                    "bestmove");
        std::string depth;
        for (const std::string& l : lines) {
            EXPECT_EQ(l.find("error"), std::string::npos) << l;
            if (l.rfind("info depth ", 0) == 0) depth = l.substr(11, l.find(' ', 11) - 11);
        }
        return std::make_pair(depth.empty() ? 0 : std::stoi(depth), lines.back());
    };
    const auto full = search("false", "go nodes 300000");
    const auto selective = search("true", "go nodes 300000");
    EXPECT_GE(selective.first, full.first + 2);
    EXPECT_EQ(search("true", "go level 4"), search("false", "go level 4"));
}

TEST_F(UcciProtocolTest, StopEndsAnInfiniteSearch) {
    engine_.send("ucci");
    expect("ucciok");
    engine_.send("setoption usebook false");
    engine_.send("position startpos moves h2e2 h9g7");
    engine_.send("go infinite");
    expect("info depth 3");
    // Commands other than stop, isready and quit wait for the search to end.
    engine_.send("position startpos");
    expect("info string error: busy");
    engine_.send("isready");
    expect("readyok");
    engine_.send("stop");
    const std::string best = expect("bestmove");
    EXPECT_TRUE(legalAfter(best.substr(9, 4), {"h2e2", "h9g7"})) << best;
}

TEST_F(UcciProtocolTest, MovetimeAndQuitDuringASearch) {
    engine_.send("ucci");
    expect("ucciok");
    engine_.send("setoption usebook false");
    engine_.send("position startpos moves h2e2 h9g7");
    engine_.send("go movetime 300");
    expect("bestmove");
    engine_.send("go infinite");
    expect("info depth 2");
    engine_.send("quit");
    EXPECT_EQ(engine_.close(kTimeoutMs), 0);
}

}  // namespace
