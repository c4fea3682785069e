/*
 * Runs the converters over game files on disk and compares the outcome with coordinate move lists
 * kept beside them. A file passes through readData as raw bytes, convertPgn turns it into models,
 * and iccsText flattens a model's main line into one string that can be held against an expected
 * line. Other tests go full circle, writing models as PGN or JSON, or single moves as WXF, and
 * reading them back, with pictureOf as the measure of equality for whole documents. When a data
 * file cannot be opened, the test is skipped rather than failed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "RecordTreeCompare.h"
#include "board/PositionText.h"
#include "records/IccsImport.h"
#include "records/LineWalk.h"
#include "records/Notation.h"
#include "records/PgnReader.h"
#include "records/PgnWriter.h"
#include "records/RecordText.h"
#include "records/RecordWriter.h"

// The real records of the reference data, read in place.
namespace records {
namespace {

const std::string kGames = std::string(TAVLON_DATA_DIR) + "/games/";

// Binary mode keeps the bytes as stored, which matters because convertPgn detects the encoding
// from them. A file that cannot be opened gives nullopt, an empty one an empty string.
std::optional<std::string> readData(const std::string& name) {
    std::ifstream in(kGames + name, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return std::move(text).str();
}

// The macro declares var in the caller's scope, so it cannot be wrapped in a block or serve as the
// body of an unbraced if. GTEST_SKIP returns from the enclosing function, which must therefore
// return void; in a helper it leaves only the helper.
#define REQUIRE_DATA(var, name)                            \
    const std::optional<std::string> var = readData(name); \
    if (!var)                                              \
    GTEST_SKIP() << "reference data not found: " << kGames << name << " (set TAVLON_DATA_DIR)"

// Blank lines are kept, so element n - 1 is still line n of the file; expectMasterLines depends on
// that. A trailing carriage return is removed, as it would otherwise stick to the last move.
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

// Single blanks between moves and none at the ends match the layout of the expected lines, so
// whole games compare as plain strings.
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
    // The parameter encoding is what the reader must detect, and recode is what the bytes are
    // turned into first. A failed ASSERT or a skip returns only from this helper, so the tests do
    // nothing after calling it.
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
        // A label with "ccpd-00012" gives 12, whose expected line is element 11; the 5 skips the
        // prefix, and stoul accepts leading zeros.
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
    // The UTF-8 file is recoded in memory, so the expected lines stay the same and only detection
    // and decoding differ.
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
            // Only the moves are compared; the result in front of them is cut off.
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
        // Plies count from one here, so 0 can mean that no difference was found: a mismatch at
        // index 70 is stored as 71. A converted line that ends too early also counts as a
        // difference.
        std::size_t firstDifference = 0;
        for (std::string move; want >> move; ++ply)
            if (firstDifference == 0 &&
                (ply >= line.size() || board::formatMove(line[ply]) != move))
                firstDifference = ply + 1;
        if (i == 1) {
            // Game 2, ply 71: the rear pawn e3e4, written as e5e6 in the original.
            EXPECT_EQ(firstDifference, 71u);
            // A line that stopped after 70 plies would give 71 as well, so the length is checked
            // before index 70 is read.
            ASSERT_GE(line.size(), 71u);
            EXPECT_EQ(board::formatMove(line[70]), "e5e6");
        } else {
            EXPECT_EQ(firstDifference, 0u) << game.label;
        }
    }
}

// Every record of the sample files, written for a GBK or a Big5 reader and read again, is the
// same document: moves, comments, header and tags.
TEST(DataFixtures, SampleRecordsWriteToGbkAndBig5AndReadBackTheSame) {
    for (const char* name : {"ccpd_sample200_chinese_utf8.pgn", "ccpd_sample20_chinese_big5.pgn"}) {
        REQUIRE_DATA(pgn, name);
        const auto original = convertPgn(*pgn);
        ASSERT_TRUE(original) << name << ": " << original.error();
        for (const Encoding target : {Encoding::Big5, Encoding::Gbk}) {
            std::string text;
            for (const ConvertedGame& game : original.value().games) {
                ASSERT_NE(game.model, nullptr) << name << " " << game.label << ": " << game.error;
                // The writer is told the target but its text is still UTF-8; the conversion to
                // bytes comes later, in one go over all games.
                const auto written = writePgn(*game.model, {Notation::Chinese, false, target});
                ASSERT_TRUE(written) << name << " " << game.label << " to " << encodingName(target)
                                     << ": " << written.error();
                text += written.value() + "\n";
            }
            const auto bytes = fromUtf8(text, target);
            ASSERT_TRUE(bytes) << name << " to " << encodingName(target) << ": " << bytes.error();
            const auto reread = convertPgn(bytes.value());
            ASSERT_TRUE(reread) << reread.error();
            // The reader receives bytes without a hint, so the target encoding must be recognised
            // from the content.
            EXPECT_EQ(reread.value().encoding, target) << name;
            const auto& before = original.value().games;
            const auto& after = reread.value().games;
            // Equal counts show that the joined games were separated again, and they keep the
            // shared index below in range.
            ASSERT_EQ(after.size(), before.size()) << name << " " << encodingName(target);
            for (std::size_t i = 0; i < before.size(); ++i) {
                ASSERT_NE(after[i].model, nullptr) << before[i].label << ": " << after[i].error;
                EXPECT_EQ(pictureOf(*after[i].model), pictureOf(*before[i].model))
                    << name << " " << before[i].label << " via " << encodingName(target);
            }
        }
    }
}

// The WXF rows of the rules data: the writer's form (front and rear after the letter, tandem
// soldiers numbered on their file), and the reader takes it back.
TEST(DataFixtures, WritesWxfAsTheNotationCasesHaveIt) {
    std::ifstream in(std::string(TAVLON_DATA_DIR) + "/rules/notation_cases.tsv");
    if (!in) GTEST_SKIP() << "reference data not found: rules/notation_cases.tsv";
    int rows = 0;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cells;
        std::istringstream fields(line);
        for (std::string cell; std::getline(fields, cell, '\t');) cells.push_back(cell);
        // The columns used are case name, FEN, coordinate move, notation name and expected text.
        // Short rows and other notations are passed over, which is why the number of rows is
        // checked at the end.
        if (cells.size() < 5 || cells[3] != "WXF") continue;
        const auto pos = board::parseFen(cells[1]);
        ASSERT_TRUE(pos) << cells[0] << ": " << pos.error();
        const auto move = board::parseMove(cells[2]);
        ASSERT_TRUE(move) << cells[0];
        EXPECT_EQ(wxfMoveText(pos.value().grid, move.value()), cells[4]) << cells[0];
        const auto back = parseWxfMove(pos.value().grid, pos.value().turn, cells[4]);
        ASSERT_TRUE(back) << cells[0] << ": " << back.error();
        EXPECT_EQ(back.value(), move.value()) << cells[0];
        ++rows;
    }
    EXPECT_GT(rows, 0) << "no WXF row read";
}

// Every master game replays legally from ICCS, and its record JSON reads back as the same
// tree with the same moves. Under the sanitizers the whole set takes minutes, so the test takes
// every 8th game; the benchmark (bench/records_load) runs all of them.
TEST(DataFixtures, MasterGamesReplayAndRoundTrip) {
    REQUIRE_DATA(master, "ccpd_master_iccs.txt");
    const std::vector<std::string> games = lines(*master);
    // With this size the step of 8 visits indexes 0 to 26672, which makes 26672 / 8 + 1 = 3335
    // games, the count expected at the end.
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
        // The reread moves are held against the source text, not just against the first model, so
        // an error shared by both models is noticed as well.
        EXPECT_EQ(iccsText(*reread.value()), moves) << "line " << i + 1;
        EXPECT_EQ(pictureOf(*reread.value()), pictureOf(*model.value())) << "line " << i + 1;
        ++checked;
    }
    EXPECT_EQ(checked, 3335);
}

}  // namespace
}  // namespace records
