/*
 * Runs the record tool as a separate process through the shell and judges it by its exit code, its
 * two output streams and the files it leaves. Each test writes input into its own scratch folder
 * and often feeds the result of one command to the next. Both streams go to fixed files that every
 * run overwrites, so the accessors show only the latest run. The expected codes are 0 for success,
 * 1 when a game or file fails and 2 for a call the tool cannot accept.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes as written, which the exact JSON comparisons and the legacy encoding
// checks rely on.
std::string slurp(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

void spit(const fs::path& path, const std::string& text) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool starts.
    std::ofstream(path, std::ios::binary) << text;
}

// A scratch folder per test, removed afterwards.
class RecordTool : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "tavlon-record-XXXXXX").string();
        // mkdtemp writes the name it chose over the six X's, so it needs a writable buffer, which
        // then holds the real path.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with its output and errors in files; answers its exit code.
    int run(const std::string& args) {
        // The arguments are pasted in as they are, so file names in them have to come from path(),
        // which adds the quotes.
        std::string command = "'";
        command.append(TAVLON_RECORD_TOOL).append("' ").append(args);
        command.append(" >'").append((dir_ / "out").string());
        command.append("' 2>'").append((dir_ / "err").string()).append("'");
        const int status = std::system(command.c_str());
        // std::system returns a wait status, not an exit code. A run that did not exit normally
        // gives -1, which no test expects.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string out() const { return slurp(dir_ / "out"); }
    std::string err() const { return slurp(dir_ / "err"); }
    std::string path(const std::string& name) const {
        std::string quoted = "'";
        quoted.append((dir_ / name).string()).append("'");
        return quoted;
    }

    fs::path dir_;
};

// The first and third games are good. The second repeats 马８进７ after the horse has left its square,
// so it stops at ply 4.
constexpr const char* kThreeGames =
    "[Event \"one\"]\n\n1. 炮二平五 {中炮} 马８进７ (1... 炮８平５) 2. 马二进三 1-0\n\n"
    "[Event \"two\"]\n\n1. 炮二平五 马８进７ 2. 马二进三 马８进７ 0-1\n\n"
    "[Event \"three\"]\n\n1. 兵七进一 卒７进１ 1/2-1/2\n";

TEST_F(RecordTool, ConvertsPgnIntoOneFilePerGameAndReportsTheBadOne) {
    spit(dir_ / "games.pgn", kThreeGames);
    // One bad game makes the exit code 1, though the others are still written.
    EXPECT_EQ(run("from-pgn " + path("games.pgn") + " -o " + path("json")), 1);
    EXPECT_NE(err().find("game 2 (two): ply 4"), std::string::npos) << err();
    EXPECT_NE(err().find("2 games converted, 1 failed"), std::string::npos) << err();
    EXPECT_TRUE(fs::exists(dir_ / "json" / "game-0001.json"));
    // Files are numbered by the game's place in the source, so the failed game leaves a gap.
    EXPECT_FALSE(fs::exists(dir_ / "json" / "game-0002.json"));
    EXPECT_TRUE(fs::exists(dir_ / "json" / "game-0003.json"));

    EXPECT_EQ(run("show " + path("json/game-0001.json")), 0) << err();
    EXPECT_NE(out().find("Event:  one\n"), std::string::npos) << out();
    EXPECT_NE(out().find("  1. h2e2  炮二平五  {中炮}\n"), std::string::npos) << out();
    EXPECT_NE(out().find("      ( 1... h7e7  炮８平５ )\n"), std::string::npos) << out();
}

TEST_F(RecordTool, PgnWrittenFromARecordConvertsBackToTheSameRecord) {
    spit(dir_ / "games.pgn", kThreeGames);
    ASSERT_EQ(run("from-pgn " + path("games.pgn") + " -o " + path("json")), 1);
    for (const char* notation : {"chinese", "wxf", "iccs"}) {
        ASSERT_EQ(run("to-pgn " + path("json/game-0001.json") + " --notation " + notation + " -o " +
                      path("back.pgn")),
                  0)
            << err();
        ASSERT_EQ(run("from-pgn " + path("back.pgn")), 0) << err();
        // Without -o the JSON goes to standard output. It must match the first file byte for byte,
        // so no notation may lose anything.
        EXPECT_EQ(out(), slurp(dir_ / "json" / "game-0001.json")) << notation;
    }
}

TEST_F(RecordTool, WritesPgnForGbkAndBig5Readers) {
    spit(dir_ / "games.pgn", kThreeGames);
    ASSERT_EQ(run("from-pgn " + path("games.pgn") + " -o " + path("json")), 1);
    for (const char* encoding : {"gbk", "big5"}) {
        // Game 1 contains 马, which Big5 has no code for, so its moves must be written in another
        // form and still read back as the same record.
        ASSERT_EQ(run("to-pgn " + path("json/game-0001.json") + " --encoding " + encoding + " -o " +
                      path("legacy.pgn")),
                  0)
            << err();
        const std::string bytes = slurp(dir_ / "legacy.pgn");
        EXPECT_EQ(bytes.find("炮二平五"), std::string::npos) << encoding << ": not UTF-8 any more";
        ASSERT_EQ(run("from-pgn " + path("legacy.pgn")), 0) << err();
        // Nothing tells the reader the encoding; it has to detect it and report it.
        EXPECT_NE(err().find(std::string(encoding) == "gbk" ? "(GBK)" : "(Big5)"),
                  std::string::npos)
            << err();
        EXPECT_EQ(out(), slurp(dir_ / "json" / "game-0001.json")) << encoding;
    }
}

TEST_F(RecordTool, WritesJsonLinesAndReadsThemBack) {
    spit(dir_ / "games.pgn", kThreeGames);
    EXPECT_EQ(run("from-pgn " + path("games.pgn") + " -o " + path("all.jsonl")), 1);
    std::istringstream lines(slurp(dir_ / "all.jsonl"));
    int count = 0;
    for (std::string line; std::getline(lines, line);) ++count;
    EXPECT_EQ(count, 2);
    EXPECT_EQ(run("show " + path("all.jsonl")), 0) << err();
    // Records here are counted by line, so game three, which follows the failed one, is record 2.
    EXPECT_NE(out().find("== record 2\n"), std::string::npos) << out();
    EXPECT_EQ(run("to-pgn " + path("all.jsonl")), 0) << err();
    EXPECT_NE(out().find("[Event \"three\"]"), std::string::npos) << out();
}

TEST_F(RecordTool, WarnsOfWhatAGameLeavesOutAndKeepsItsTags) {
    spit(dir_ / "site.pgn",
         "[Event \"one\"]\n[Date \"2001.02.03\"]\n[RedTeam \"广东\"]\n[Result \"红胜\"]\n\n"
         "1. 炮二平五 马８进７ 红胜\n====================\nhttp://www.example.com/\n");
    EXPECT_EQ(run("from-pgn " + path("site.pgn") + " -o " + path("site.jsonl")), 0) << err();
    EXPECT_NE(err().find("site.pgn: game 1 (one): warning: line 7: text after the moves is not "
                         "part of the game"),
              std::string::npos)
        << err();
    EXPECT_NE(err().find("1 games converted, 0 failed"), std::string::npos) << err();
    ASSERT_EQ(run("to-pgn " + path("site.jsonl")), 0) << err();
    for (const char* tag : {"[Date \"2001.02.03\"]", "[RedTeam \"广东\"]", "[Result \"1-0\"]"})
        EXPECT_NE(out().find(tag), std::string::npos) << tag << " in\n" << out();
}

TEST_F(RecordTool, NamesTheRecordFieldAndCharacterBig5CannotHold) {
    spit(dir_ / "games.pgn",
         "[Event \"one\"]\n\n1. 炮二平五 *\n\n[Event \"two\"]\n\n1. 炮二平五 {这步} *\n");
    ASSERT_EQ(run("from-pgn " + path("games.pgn") + " -o " + path("games.jsonl")), 0) << err();
    EXPECT_EQ(run("to-pgn " + path("games.jsonl") + " --encoding big5 -o " + path("big5.pgn")), 1);
    EXPECT_NE(err().find("record 2 (two): the comment of ply 1: '这' (U+8FD9) has no Big5 form"),
              std::string::npos)
        << err();
    // The record that Big5 can hold is still written.
    ASSERT_EQ(run("show " + path("big5.pgn")), 0) << err();
    EXPECT_NE(out().find("Event:  one"), std::string::npos) << out();
    EXPECT_EQ(out().find("Event:  two"), std::string::npos) << out();
}

TEST_F(RecordTool, RefusesBadCallsAndBadFiles) {
    spit(dir_ / "broken.json", "{\"root\":");
    spit(dir_ / "empty.json", "\n");
    spit(dir_ / "empty.pgn", "");
    spit(dir_ / "blank.pgn", " \r\n\n");
    // No x.json is created, yet a bad option value must give 2, so options are judged before files
    // are opened. Code 1 is for files that are missing, malformed or empty.
    const struct {
        std::string args;
        int code;
        const char* message;
    } cases[] = {
        {"", 2, "usage"},
        {"convert x", 2, "usage"},
        {"show", 2, "no input file"},
        {"to-pgn x.json --notation klingon", 2, "--notation"},
        {"to-pgn x.json --encoding ebcdic", 2, "--encoding"},
        {"show " + path("missing.json"), 1, "missing.json"},
        {"show " + path("broken.json"), 1, "not valid JSON"},
        {"to-pgn " + path("empty.json"), 1, "no record"},
        {"from-pgn " + path("empty.pgn"), 1, "empty.pgn: the file holds no game"},
        {"from-pgn " + path("blank.pgn"), 1, "blank.pgn: the file holds no game"},
        {"show " + path("empty.pgn"), 1, "the file holds no game"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(c.args), c.code) << c.args;
        EXPECT_NE(err().find(c.message), std::string::npos) << c.args << ": " << err();
    }
}

}  // namespace
