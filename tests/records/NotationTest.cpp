#include <gtest/gtest.h>

#include <random>

#include "board/PositionText.h"
#include "board/Rules.h"
#include "records/Notation.h"
#include "tests/records/MoveText.h"

namespace records {
namespace {

constexpr const char* kStart = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w";
// Red soldiers two deep on files 4 (f6, f5) and 5 (e7, e3), one more alone on file 6 (d5).
constexpr const char* kTandem = "rnbakabnr/9/1c2P2c1/5P3/3P1P3/1p1p1p3/2ppP4/1C5C1/9/RNBAKABNR w";

board::Position position(const char* fen) {
    const auto parsed = board::parseFen(fen);
    EXPECT_TRUE(parsed) << fen << ": " << parsed.error();
    return parsed ? parsed.value() : board::Position{};
}

struct NotationCase {
    const char* fen;
    const char* iccs;
    const char* chinese;
    const char* wxf;
};

const NotationCase kCases[] = {
    {kStart, "h2e2", "炮二平五", "C2=5"},
    {kStart, "h0g2", "马二进三", "H2+3"},
    {kStart, "c0e2", "相七进五", "E7+5"},
    {kStart, "h2h9", "炮二进七", "C2+7"},
    {kStart, "a0a1", "车九进一", "R9+1"},
    {kStart, "e0e1", "帅五进一", "K5+1"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", "h9g7", "马８进７", "H8+7"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", "c6c5", "卒３进１", "P3+1"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", "f9e8", "士６进５", "A6+5"},
    {"rn1akab1r/9/1c2b1nc1/p1p1p1p1p/9/9/P1P1P1P1P/RC2C1N2/9/1NBAKAB1R b", "i9h9", "车９平８",
     "R9=8"},
    // Two horses, two soldiers on one file: front and rear in place of the file.
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "b4c6", "前马进七", "H++7"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "b0c2", "后马进七", "H-+7"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "e5e6", "前兵进一", "P++1"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "e3e4", "后兵进一", "P-+1"},
    // Elephants and advisors sharing a file need no front or rear.
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "c4e2", "相七退五", "E7-5"},
    {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "d0e1", "仕六进五", "A6+5"},
    // Unless a set-up board lets both reach the same point: then front and rear again.
    {"3ka4/4a4/9/9/9/9/9/9/9/4K4 b", "e8d7", "前士进４", "A++4"},
    {"3ka4/4a4/9/9/9/9/9/9/9/4K4 b", "e9d8", "后士进４", "A-+4"},
    // Black's front cannon is the one nearer red.
    {"rnbakabnr/9/1c7/p1p1p1p1p/1c7/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b", "b5b4", "前炮进１", "C++1"},
    {"rnbakabnr/9/1c7/p1p1p1p1p/1c7/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b", "b7e7", "后炮平５", "C-=5"},
    // Three soldiers on a file: front, middle, rear.
    {"rnbakabnr/9/1c5c1/p1p1P1p1p/4P4/9/P3P3P/1C5C1/9/RNBAKABNR w", "e6d6", "前兵平六", "15=6"},
    {"rnbakabnr/9/1c5c1/p1p1P1p1p/4P4/9/P3P3P/1C5C1/9/RNBAKABNR w", "e5d5", "中兵平六", "25=6"},
    {"rnbakabnr/9/1c5c1/p1p1P1p1p/4P4/9/P3P3P/1C5C1/9/RNBAKABNR w", "e3e4", "后兵进一", "35+1"},
    // Soldiers two deep on two files are numbered together, files from the mover's right and
    // each front to back (f6 f5 d7 d6 here); WXF numbers them on their own file.
    {"5k3/9/3P5/3P1P1P1/5P3/9/9/9/9/4K4 w", "d6e6", "四兵平五", "26=5"},
    {"5k3/9/3P5/3P1P1P1/5P3/9/9/9/9/4K4 w", "f5e5", "二兵平五", "24=5"},
    {"5k3/9/3P5/3P1P1P1/5P3/9/9/9/9/4K4 w", "h6h7", "兵二进一", "P2+1"},
    {kTandem, "f6f7", "一兵进一", "14+1"},
    {kTandem, "e7e8", "三兵进一", "15+1"},
    {kTandem, "e3e4", "四兵进一", "25+1"},
    {kTandem, "d5d6", "兵六进一", "P6+1"},  // alone on its file: not numbered
    {kTandem, "f6g6", "一兵平三", "14=3"},
    // Black counts from its own right (file a) and its own front (the lower rank).
    {"4k4/9/9/9/9/p1p6/p1p6/9/9/3K5 b", "a3a2", "一卒进１", "11+1"},
    {"4k4/9/9/9/9/p1p6/p1p6/9/9/3K5 b", "c4d4", "四卒平４", "23=4"},
    // Four on one file count from the front.
    {"5k3/3P5/3P5/3P5/3P5/9/9/9/9/4K4 w", "d5c5", "四兵平七", "46=7"},
    {"5k3/3P5/3P5/3P5/3P5/9/9/9/9/4K4 w", "d8d9", "一兵进一", "16+1"},
};

TEST(Notation, WritesChineseAndWxfFromThePosition) {
    for (const NotationCase& c : kCases) {
        const board::Position pos = position(c.fen);
        EXPECT_EQ(chineseMoveText(pos.grid, move(c.iccs)), c.chinese) << c.fen << " " << c.iccs;
        EXPECT_EQ(wxfMoveText(pos.grid, move(c.iccs)), c.wxf) << c.fen << " " << c.iccs;
    }
}

TEST(Notation, ReadsBackWhatItWrites) {
    for (const NotationCase& c : kCases) {
        const board::Position pos = position(c.fen);
        for (const char* text : {c.chinese, c.wxf, c.iccs}) {
            const auto parsed = parseMoveText(pos.grid, pos.turn, text, guessNotation(text));
            ASSERT_TRUE(parsed) << c.fen << " " << text << ": " << parsed.error();
            EXPECT_EQ(board::formatMove(parsed.value()), c.iccs) << c.fen << " " << text;
        }
    }
}

TEST(Notation, TraditionalTextReadsAsTheSameMove) {
    for (const NotationCase& c : kCases) {
        const board::Position pos = position(c.fen);
        const std::string text = traditionalMoveText(c.chinese);
        const auto parsed = parseChineseMove(pos.grid, pos.turn, text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error();
        EXPECT_EQ(board::formatMove(parsed.value()), c.iccs) << text;
    }
    EXPECT_EQ(traditionalMoveText("后车进一"), "後車進一");
    EXPECT_EQ(traditionalMoveText("将５平６"), "將５平６");
}

TEST(Notation, ReadsTheFormsRealFilesUse) {
    const struct {
        const char* fen;
        const char* text;
        const char* iccs;
    } cases[] = {
        {kStart, "炮二平五", "h2e2"},
        {kStart, "傌二進三", "h0g2"},
        {kStart, "俥九進一", "a0a1"},
        {kStart, "砲2平5", "h2e2"},  // digits for red too
        {kStart, "兵七进一", "c3c4"},
        {kStart, "Ｃ２＝５", "h2e2"},
        {kStart, "c2.5", "h2e2"},
        {kStart, "H2-E2", "h2e2"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", "馬８進７", "h9g7"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", "马8进7", "h9g7"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C2C4/9/RNBAKABNR b", "马八进七", "h9g7"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "後兵進一", "e3e4"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "H++7", "b4c6"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "P-+1", "e3e4"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "＋Ｐ＋１", "e5e6"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "+H+7", "b4c6"},
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "-P+1", "e3e4"},
        // Soldiers on two files named by front or rear and their file, as some programs write.
        {kTandem, "后五进一", "e3e4"},
        {kTandem, "前四平三", "f6g6"},
        {kTandem, "後五進一", "e3e4"},
        // A twin named by its file is fine when only one of them can make the move.
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "马八退七", "b4c2"},
    };
    for (const auto& c : cases) {
        const board::Position pos = position(c.fen);
        const auto parsed = parseMoveText(pos.grid, pos.turn, c.text, guessNotation(c.text));
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.error();
        EXPECT_EQ(board::formatMove(parsed.value()), c.iccs) << c.text;
    }
}

TEST(Notation, RefusesMovesThatAreNotThere) {
    const struct {
        const char* fen;
        const char* text;
        const char* error;
    } cases[] = {
        {kStart, "炮二进五", "no legal move fits"},  // no screen for the capture
        {kStart, "炮二平", "four symbols"},
        {kStart, "龙二平五", "does not name a piece"},
        {kStart, "炮二走五", "no direction"},
        {kStart, "h2h3x", "four symbols"},
        {kStart, "e0e2", "not a legal move"},
        {kStart, "e6f6", "not a legal move"},  // black's soldier, on red's turn
        {kStart, "X2=5", "does not name a piece"},
        // Two horses on file 8 can both go to file 7.
        {"rnbakabnr/9/1c5c1/p1p1p1p1p/4P4/1NB6/P1P1P3P/1C1A3C1/9/RNBAK4 w", "马八进七",
         "more than one"},
        // The second of the numbered soldiers is f5, held back by f6.
        {kTandem, "二兵进一", "no legal move fits"},
        {kTandem, "六兵进一", "no legal move fits"},
    };
    for (const auto& c : cases) {
        const board::Position pos = position(c.fen);
        const auto parsed = parseMoveText(pos.grid, pos.turn, c.text, guessNotation(c.text));
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_NE(parsed.error().find(c.error), std::string::npos)
            << c.text << ": " << parsed.error();
    }
}

// Every legal move of many random positions must read back as itself: a text that fits two
// moves, or none, would break record conversion.
TEST(Notation, EveryLegalMoveReadsBackUniquely) {
    std::mt19937 random(20261222);
    for (int game = 0; game < 25; ++game) {
        board::Position pos = position(kStart);
        for (int ply = 0; ply < 90; ++ply) {
            const std::vector<board::Move> legal = board::legalMoves(pos.grid, pos.turn);
            if (legal.empty()) break;
            for (const board::Move& m : legal) {
                const std::string chinese = chineseMoveText(pos.grid, m);
                const auto fromChinese = parseChineseMove(pos.grid, pos.turn, chinese);
                ASSERT_TRUE(fromChinese)
                    << board::formatFen(pos) << " " << chinese << ": " << fromChinese.error();
                EXPECT_EQ(fromChinese.value(), m) << board::formatFen(pos) << " " << chinese;
                const std::string wxf = wxfMoveText(pos.grid, m);
                const auto fromWxf = parseWxfMove(pos.grid, pos.turn, wxf);
                ASSERT_TRUE(fromWxf)
                    << board::formatFen(pos) << " " << wxf << ": " << fromWxf.error();
                EXPECT_EQ(fromWxf.value(), m) << board::formatFen(pos) << " " << wxf;
            }
            const board::Move pick = legal[random() % legal.size()];
            board::Rules rules(pos.grid, pos.turn);
            rules.move(pick.fromCol, pick.fromRow, pick.toCol, pick.toRow);
        }
    }
}

}  // namespace
}  // namespace records
