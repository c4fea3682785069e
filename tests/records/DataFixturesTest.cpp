#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "RecordTreeCompare.h"
#include "board/PositionText.h"
#include "records/IccsImport.h"
#include "records/LineWalk.h"
#include "records/PgnReader.h"
#include "records/RecordText.h"
#include "records/RecordWriter.h"

// The real records of the reference data, read in place.
namespace records {
namespace {

const std::string kGames = std::string(TAVLON_DATA_DIR) + "/games/";

std::optional<std::string> readData(const std::string& name) {
    std::ifstream in(kGames + name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

#define REQUIRE_DATA(var, name)                            \
    const std::optional<std::string> var = readData(name); \
    if (!var)                                              \
    GTEST_SKIP() << "reference data not found: " << kGames << name << " (set TAVLON_DATA_DIR)"

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        out.push_back(line);
    }
    return out;
}

// "1-0 h2e2 h9g7 ..." split into the result and the moves.
std::pair<std::string, std::string> splitResult(const std::string& line) {
    const std::size_t blank = line.find(' ');
    if (blank == std::string::npos) return {line, {}};
    return {line.substr(0, blank), line.substr(blank + 1)};
}

std::string iccsText(const ChessModel& model) {
    std::string text;
    for (const board::Move& m : mainLine(model)) {
        if (!text.empty()) text += ' ';
        text.append(board::formatMove(m));
    }
    return text;
}

// Each game carries [Id "ccpd-NNNNN"], the line of its expected ICCS conversion.
void expectMasterLines(const std::string& pgnName, Encoding encoding, std::size_t games,
                       Encoding recode = Encoding::Utf8) {
    REQUIRE_DATA(original, pgnName);
    std::optional<std::string> pgn = original;
    if (recode != Encoding::Utf8) {
        // The same records as a GBK site would serve them.
        auto bytes = fromUtf8(*original, recode);
        ASSERT_TRUE(bytes) << bytes.error();
        pgn = std::move(bytes.value());
    }
    REQUIRE_DATA(master, "ccpd_master_iccs.txt");
    const std::vector<std::string> expected = lines(*master);
    const auto converted = convertPgn(*pgn);
    ASSERT_TRUE(converted) << converted.error();
    EXPECT_EQ(converted.value().encoding, encoding);
    ASSERT_EQ(converted.value().games.size(), games);
    for (const ConvertedGame& game : converted.value().games) {
        ASSERT_NE(game.model, nullptr) << game.label << ": " << game.error;
        const std::size_t dash = game.label.find("ccpd-");
        ASSERT_NE(dash, std::string::npos) << game.label;
        const std::size_t line = std::stoul(game.label.substr(dash + 5));
        ASSERT_LE(line, expected.size());
        const auto [result, moves] = splitResult(expected[line - 1]);
        EXPECT_EQ(iccsText(*game.model), moves) << game.label;
        EXPECT_EQ(game.model->getResult(), resultCode(result)) << game.label;
    }
}

TEST(DataFixtures, ChineseRecordsConvertToTheirIccsLines) {
    expectMasterLines("ccpd_sample200_chinese_utf8.pgn", Encoding::Utf8, 200);
}

TEST(DataFixtures, GbkRecordsConvertToTheirIccsLines) {
    expectMasterLines("ccpd_sample200_chinese_utf8.pgn", Encoding::Gbk, 200, Encoding::Gbk);
}

TEST(DataFixtures, Big5RecordsConvertToTheirIccsLines) {
    expectMasterLines("ccpd_sample20_chinese_big5.pgn", Encoding::Big5, 20);
}

TEST(DataFixtures, ThreeNotationsOfTheSameGamesAgree) {
    REQUIRE_DATA(verified, "wxf15_iccs_verified.txt");
    const std::vector<std::string> expected = lines(*verified);
    ASSERT_EQ(expected.size(), 15u);
    for (const char* name : {"wxf15_chinese_simplified.pgn", "wxf15_wxf_fullwidth.pgn"}) {
        REQUIRE_DATA(pgn, name);
        const auto converted = convertPgn(*pgn);
        ASSERT_TRUE(converted) << converted.error();
        ASSERT_EQ(converted.value().games.size(), 15u) << name;
        for (std::size_t i = 0; i < 15; ++i) {
            const ConvertedGame& game = converted.value().games[i];
            ASSERT_NE(game.model, nullptr) << name << " " << game.label << ": " << game.error;
            EXPECT_EQ(iccsText(*game.model), splitResult(expected[i]).second)
                << name << " " << game.label;
        }
    }
}

TEST(DataFixtures, OriginalIccsFileHasItsKnownRearPawnError) {
    REQUIRE_DATA(verified, "wxf15_iccs_verified.txt");
    REQUIRE_DATA(pgn, "wxf15_iccs_original.pgn");
    const std::vector<std::string> expected = lines(*verified);
    const auto converted = convertPgn(*pgn);
    ASSERT_TRUE(converted) << converted.error();
    ASSERT_EQ(converted.value().games.size(), 15u);
    for (std::size_t i = 0; i < 15; ++i) {
        const ConvertedGame& game = converted.value().games[i];
        ASSERT_NE(game.model, nullptr) << game.label << ": " << game.error;
        const std::vector<board::Move> line = mainLine(*game.model);
        std::istringstream want(splitResult(expected[i]).second);
        std::size_t ply = 0;
        std::size_t firstDifference = 0;
        for (std::string move; want >> move; ++ply)
            if (firstDifference == 0 &&
                (ply >= line.size() || board::formatMove(line[ply]) != move))
                firstDifference = ply + 1;
        if (i == 1) {
            // Game 2, ply 71: the rear pawn e3e4, written as e5e6 in the original.
            EXPECT_EQ(firstDifference, 71u);
            ASSERT_GE(line.size(), 71u);
            EXPECT_EQ(board::formatMove(line[70]), "e5e6");
        } else {
            EXPECT_EQ(firstDifference, 0u) << game.label;
        }
    }
}

// Every master game replays legally from ICCS, and its record JSON reads back as the same
// tree with the same moves. Under the sanitizers the whole set takes minutes, so the test takes
// every 8th game; the benchmark (bench/records_load) runs all of them.
TEST(DataFixtures, MasterGamesReplayAndRoundTrip) {
    REQUIRE_DATA(master, "ccpd_master_iccs.txt");
    const std::vector<std::string> games = lines(*master);
    ASSERT_EQ(games.size(), 26674u);
    int checked = 0;
    for (std::size_t i = 0; i < games.size(); i += 8) {
        const auto [result, moves] = splitResult(games[i]);
        GameHeader header;
        header.result = resultCode(result);
        const auto model = recordFromIccs(header, moves);
        ASSERT_TRUE(model) << "line " << i + 1 << ": " << model.error();
        const auto reread = ChessModel::loadRecord(writeRecordJson(*model.value()));
        ASSERT_TRUE(reread) << "line " << i + 1 << ": " << reread.error();
        EXPECT_EQ(iccsText(*reread.value()), moves) << "line " << i + 1;
        EXPECT_EQ(pictureOf(*reread.value()), pictureOf(*model.value())) << "line " << i + 1;
        ++checked;
    }
    EXPECT_EQ(checked, 3335);
}

}  // namespace
}  // namespace records
