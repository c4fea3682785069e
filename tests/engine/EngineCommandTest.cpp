/*
 * Runs the engine program with command lines and checks its exit status and exact output. Success
 * is status 0 with the result on standard output; bad arguments give status 2 and print nothing
 * there.
 */
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/EngineProgram.h"

// The tavlon-engine program as a script would use it.
namespace {


int count_lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(EngineCommand, PerftDivides) {
    const ProgramRun r = run_engine("perft startpos 2");
    ASSERT_EQ(r.status, 0);
    // The start position has 44 moves, one line each, and the total makes 45.
    EXPECT_EQ(count_lines(r.out), 45);
    EXPECT_TRUE(r.out.ends_with("nodes 1920\n"));
    // A root move's count is the perft of the position after it, one ply shallower.
    const std::size_t at = r.out.find("h2e2: ");
    ASSERT_NE(at, std::string::npos);
    // Skips the six characters of the move, colon and space, leaving the count up to the line's
    // end.
    const std::string count = r.out.substr(at + 6, r.out.find('\n', at) - at - 6);
    const ProgramRun after = run_engine("perft \"startpos moves h2e2\" 1 --no-divide");
    ASSERT_EQ(after.status, 0);
    EXPECT_EQ(after.out, "nodes " + count + "\n");
}

TEST(EngineCommand, PerftTotalOnly) {
    const ProgramRun r =
        run_engine("perft \"2bakab2/9/1rnRc1n1r/p1p1p3p/9/2P6/P3P3P/B1C1C1c2/9/RN1AKAB2 w - - 0 12\" 3 "
            "--no-divide");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "nodes 38489\n");
}

TEST(EngineCommand, Eval) {
    const ProgramRun r = run_engine("eval startpos");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "4\n");
}

TEST(EngineCommand, BadArgumentsExitWithTwo) {
    // Covers an unreadable position, a missing depth, a depth that is no number, a depth of zero
    // and an unknown command.
    for (const char* args : {"perft \"rnbakabnr/9 w\" 3", "perft startpos", "perft startpos x",
                             "perft startpos 0", "eval \"k8/9\"", "unknown"}) {
        const ProgramRun r = run_engine(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

}  // namespace
