/*
 * Turns strings of coordinate moves into records and checks the resulting move tree, the captured
 * pieces, the errors for bad lists and the way back through JSON. A header supplies names, a
 * result and, if wanted, a start position; the moves are then played from there in turn. The first
 * move that does not fit fails the whole record, and the error gives its place in the list,
 * counted from 1 over both sides.
 */
#include <gtest/gtest.h>

#include "records/IccsImport.h"
#include "records/RecordWriter.h"

namespace records {
namespace {

TEST(IccsImport, BuildsTheMainLineWithChineseText) {
    GameHeader header;
    header.title = "测试";
    header.event = "Club";
    header.ecco = "B05";
    header.red = "甲";
    header.black = "乙";
    header.result = resultCode("1-0");
    // A tab, a double space and a newline all separate moves here, so the text cannot be cut at
    // single blanks.
    const auto model = recordFromIccs(header, "h2e2 h9g7\th0g2  i9h9\n");
    ASSERT_TRUE(model) << model.error();
    const ChessModel& m = *model.value();
    EXPECT_EQ(m.getTitle(), "测试");
    EXPECT_EQ(m.getEcco(), "B05");
    EXPECT_EQ(m.getResult(), 1);
    EXPECT_EQ(m.getMove_num(), 4);
    // The chain counts the root, which carries no move: 4 moves + 1 = 5.
    EXPECT_EQ(m.getRoot()->getChainNum(), 5);
    std::vector<std::string> texts;
    std::vector<int> depths;
    for (const MoveNode* n = m.getRoot()->getChild_first(); n != nullptr; n = n->getChild_first()) {
        texts.push_back(n->getMovestr());
        depths.push_back(n->getDepth());
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"炮二平五", "马８进７", "马二进三", "车９平８"}));
    EXPECT_EQ(depths, (std::vector<int>{1, 2, 3, 4}));
    // The document shows the start position; the tree holds the moves.
    EXPECT_EQ(m.getMap()[7][7], board::kRedCannon);
}

TEST(IccsImport, RecordsCapturesInAfter) {
    const auto model = recordFromIccs({}, "h2h9");
    ASSERT_TRUE(model) << model.error();
    // The node keeps the piece that stood on the landing square, here the horse on h9.
    EXPECT_EQ(model.value()->getRoot()->getChild_first()->getAfter(), board::kBlackHorse);
    EXPECT_EQ(model.value()->getRoot()->getChild_first()->getMovestr(), "炮二进七");
}

TEST(IccsImport, NamesThePlyOfAnIllegalMove) {
    const struct {
        const char* moves;
        const char* error;
    } cases[] = {
        {"h2e2 h9g7 h2e2", "ply 3"},  // the cannon already left h2
        {"h2e2 e2e6", "ply 2"},       // red twice
        {"h2e2 zz99", "ply 2"},       // not a move at all
        {"e6f6", "ply 1"},  // black's soldier on red's turn: sideways, as if it had crossed
        {"h0g2 h9g7 e0e1 e9e8 e1e2 e8e7 e2d2 e7f7 d2d3", "ply 9"},  // out of the palace
    };
    for (const auto& c : cases) {
        const auto model = recordFromIccs({}, c.moves);
        ASSERT_FALSE(model) << c.moves;
        EXPECT_NE(model.error().find(c.error), std::string::npos) << model.error();
    }
}

TEST(IccsImport, StartsFromTheGivenPosition) {
    GameHeader header;
    header.start = board::parseFen("4k4/9/9/9/9/9/9/9/4R4/3K5 b").value();
    // Black moves first because of the b in the FEN, and its king has to leave the file that the
    // chariot on e1 attacks.
    const auto json = recordJsonFromIccs(header, "e9f9 e1f1");
    ASSERT_TRUE(json) << json.error();
    const auto model = ChessModel::initChessModel(json.value());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getTurn(), board::kBlack);
    // Map rows run down from black's side, so e1 is row 9 - 1 = 8, column 4.
    EXPECT_EQ(model->getMap()[8][4], board::kRedChariot);
    EXPECT_EQ(model->getRoot()->getChild_first()->getMovestr(), "将５平６");
    EXPECT_EQ(model->getRoot()->getChild_first()->getChild_first()->getMovestr(), "车五平四");
}

TEST(IccsImport, ResultTextsMapBothWays) {
    for (const char* text : {"1-0", "0-1", "1/2-1/2", "*"})
        EXPECT_EQ(resultText(resultCode(text)), text);
    // An unknown text gives 0, not an error.
    EXPECT_EQ(resultCode("2-0"), 0);
}

}  // namespace
}  // namespace records
