#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>

#include <gtest/gtest.h>

#include <string>

// The tavlon-engine program as a script would use it.
namespace {

struct ProgramRun {
    int status;
    std::string out;
};

ProgramRun run(const std::string& args) {
    const std::string command = std::string(TAVLON_ENGINE_PROGRAM) + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, {}};
    std::string out;
    std::array<char, 4096> buffer{};
    while (std::fgets(buffer.data(), buffer.size(), pipe) != nullptr) out += buffer.data();
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

int count_lines(const std::string& text) {
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

TEST(EngineCommand, PerftDivides) {
    const ProgramRun r = run("perft startpos 2");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(count_lines(r.out), 45);
    EXPECT_TRUE(r.out.ends_with("nodes 1920\n"));
    // A root move's count is the perft of the position after it, one ply shallower.
    const std::size_t at = r.out.find("h2e2: ");
    ASSERT_NE(at, std::string::npos);
    const std::string count = r.out.substr(at + 6, r.out.find('\n', at) - at - 6);
    const ProgramRun after = run("perft \"startpos moves h2e2\" 1 --no-divide");
    ASSERT_EQ(after.status, 0);
    EXPECT_EQ(after.out, "nodes " + count + "\n");
}

TEST(EngineCommand, PerftTotalOnly) {
    const ProgramRun r =
        run("perft \"2bakab2/9/1rnRc1n1r/p1p1p3p/9/2P6/P3P3P/B1C1C1c2/9/RN1AKAB2 w - - 0 12\" 3 "
            "--no-divide");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "nodes 38489\n");
}

TEST(EngineCommand, Eval) {
    const ProgramRun r = run("eval startpos");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "4\n");
}

TEST(EngineCommand, BadArgumentsExitWithTwo) {
    for (const char* args : {"perft \"rnbakabnr/9 w\" 3", "perft startpos", "perft startpos x",
                             "perft startpos 0", "eval \"k8/9\"", "unknown"}) {
        const ProgramRun r = run(args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

}  // namespace
