/*
 * Checks PGN reading and writing, the text encodings around them, and the readable listing made
 * from a record. Most cases turn PGN text into a record through a shared helper, then compare its
 * main line in coordinate form or follow child and brother links into the variations. The writer
 * tests read their own output again and compare both trees as flat pictures. Failure cases look
 * for a fragment of the error, often the ply at which the game stopped.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "RecordTreeCompare.h"
#include "board/PositionText.h"
#include "records/LineWalk.h"
#include "records/PgnReader.h"
#include "records/PgnWriter.h"
#include "records/RecordText.h"
#include "records/TextEncoding.h"

namespace records {
namespace {

// Turns the main line into coordinate moves such as h2e2, so expectations do not depend on the
// notation a game was written in.
std::vector<std::string> iccsLine(const ChessModel& model) {
    std::vector<std::string> line;
    for (const board::Move& m : mainLine(model)) line.push_back(board::formatMove(m));
    return line;
}

// Reads text that must hold exactly one game. The checks here do not stop the test; on failure the
// caller gets null, so it has to assert on the pointer before using it.
std::unique_ptr<ChessModel> readOne(const std::string& pgn) {
    const auto games = splitPgn(pgn);
    EXPECT_EQ(games.size(), 1u);
    if (games.empty()) return nullptr;
    auto model = readPgnGame(games.front());
    EXPECT_TRUE(model) << model.error();
    return model ? std::move(model.value().model) : nullptr;
}

// The main line has four plies. Ply 1 has two alternatives, the first with a reply, and ply 2 has
// one that runs on for another move. The semicolon comment lasts to the end of its line, so the
// next move starts a new one.
constexpr const char* kVariations =
    "[Event \"Club\"]\n[Red \"甲\"]\n[Black \"乙\"]\n[Result \"0-1\"]\n[ECCO \"B05\"]\n[Round "
    "\"7\"]\n\n"
    "{opening note} 1. 炮二平五 {中炮} (1. 兵七进一 {仙人指路} 1... 卒７进１) (1. 相三进五)\n"
    "1... 马８进７ (1... 炮８平５ 2. 马二进三) 2. 马二进三 ; rest of line\n"
    "2... 车９平８ 0-1\n";

TEST(PgnReader, ReadsHeaderCommentsAndVariations) {
    const auto model = readOne(kVariations);
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getEvent(), "Club");
    EXPECT_EQ(model->getRed(), "甲");
    EXPECT_EQ(model->getBlack(), "乙");
    // No tag gives a title, so it is built from the two players' names.
    EXPECT_EQ(model->getTitle(), "甲 对 乙");
    EXPECT_EQ(model->getResult(), 2);
    EXPECT_EQ(model->getEcco(), "B05");
    EXPECT_EQ(model->getRoundn(), 7);
    EXPECT_EQ(model->getMove_num(), 4);
    EXPECT_EQ(iccsLine(*model), (std::vector<std::string>{"h2e2", "h9g7", "h0g2", "i9h9"}));

    const MoveNode* root = model->getRoot();
    EXPECT_EQ(root->getComment(), "opening note");
    const MoveNode* first = root->getChild_first();
    EXPECT_EQ(first->getComment(), "中炮");
    // Two alternatives to the first move, in order, each hanging from the one before.
    const MoveNode* alt1 = first->getBrother();
    ASSERT_NE(alt1, nullptr);
    EXPECT_EQ(alt1->getMovestr(), "兵七进一");
    EXPECT_EQ(alt1->getComment(), "仙人指路");
    EXPECT_EQ(alt1->getParent(), first);
    // Hanging below another node does not make an alternative deeper: it replaces ply 1, so its
    // depth stays 1.
    EXPECT_EQ(alt1->getDepth(), 1);
    ASSERT_NE(alt1->getChild_first(), nullptr);
    EXPECT_EQ(alt1->getChild_first()->getMovestr(), "卒７进１");
    const MoveNode* alt2 = alt1->getBrother();
    ASSERT_NE(alt2, nullptr);
    EXPECT_EQ(alt2->getMovestr(), "相三进五");
    EXPECT_EQ(alt2->getParent(), alt1);
    EXPECT_EQ(alt2->getBrother(), nullptr);

    const MoveNode* reply = first->getChild_first();
    ASSERT_NE(reply->getBrother(), nullptr);
    EXPECT_EQ(reply->getBrother()->getMovestr(), "炮８平５");
    EXPECT_EQ(reply->getBrother()->getChild_first()->getMovestr(), "马二进三");
    EXPECT_EQ(reply->getChild_first()->getComment(), "rest of line");
}

TEST(PgnReader, StartsFromTheFenTagAndHonoursTheFormatTag) {
    const auto model = readOne(
        "[FEN \"4k4/9/9/9/9/9/9/9/4R4/3K5 b - - 0 1\"]\n[Format \"ICCS\"]\n\n1... e9f9 2. e1f1 "
        "*\n");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getTurn(), board::kBlack);
    // Rows count from the top of the FEN, so the ninth rank, 4R4, is row 8, and four empty points
    // put the chariot in column 4.
    EXPECT_EQ(model->getMap()[8][4], board::kRedChariot);
    EXPECT_EQ(iccsLine(*model), (std::vector<std::string>{"e9f9", "e1f1"}));
    EXPECT_EQ(model->getRoot()->getChild_first()->getMovestr(), "将５平６");
}

TEST(PgnReader, MixesNotationsMoveByMove) {
    // Coordinates, Chinese with plain digits, WXF and full-width WXF share one game. Ｒ１＝２ takes
    // red's chariot from file 1 to file 2, counted from red's right, which is i0h0.
    const auto model = readOne("1.h2e2 马8进7 2. H2+3 c9e7 3.Ｒ１＝２ *");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(iccsLine(*model), (std::vector<std::string>{"h2e2", "h9g7", "h0g2", "c9e7", "i0h0"}));
}

TEST(PgnReader, ReadsMoveNumbersAndResultsAsChineseFilesWriteThem) {
    // Full-width numbers and stops, 、 after a number, … before a black move and ! after a move
    // must not be taken for part of a move. The closing 红胜 is a red win, result 1.
    const auto model = readOne("１．炮二平五　马８进７　２、马二进三 …车９平８ 3.车一平二! 红胜\n");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(iccsLine(*model), (std::vector<std::string>{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0"}));
    EXPECT_EQ(model->getResult(), 1);
}

// Each variation replaces the move before it and opens the next one: 1. h2e2 (1. h2d2 (1. ...
std::string nestedVariations(int depth) {
    std::string text;
    // Even rounds write h2e2 and odd ones h2d2, so depth 2 gives "1. h2e2 ( 1. h2d2 ( 1. h2f2))".
    for (int i = 0; i < depth; ++i) text += i % 2 == 0 ? "1. h2e2 ( " : "1. h2d2 ( ";
    text += "1. h2f2";
    text.append(static_cast<std::size_t>(depth), ')');
    return text;
}

TEST(PgnReader, ReadsNestedVariations) {
    const auto model = readOne(nestedVariations(50));
    ASSERT_NE(model, nullptr);
    // Every variation replaces ply 1, so all of them end up in one chain of brothers: 50 levels
    // plus the innermost move make 51. Repeated moves are not merged, as only three distinct ones
    // occur.
    int alternatives = 0;
    for (const MoveNode* n = model->getRoot()->getChild_first(); n != nullptr; n = n->getBrother())
        ++alternatives;
    EXPECT_EQ(alternatives, 51);
}

TEST(PgnReader, NamesThePlyThatStopsAGame) {
    // Each error is a fragment to look for in the message. The last case goes one level past the
    // limit of 10000 nested variations.
    const struct {
        std::string pgn;
        const char* error;
    } cases[] = {
        {"1. 炮二平五 马８进７ 2. 炮五进五 *", "ply 3"},           // no screen to capture over
        {"1. 炮二平五 马８进７ 2. 马二进三 马８进７ *", "ply 4"},  // the horse already left
        {"1. 炮二平五 whatever *", "ply 2"},
        {"( 1. 炮二平五 ) *", "opens before any move"},
        {"1. 炮二平五 ) *", "closes no variation"},
        {"[FEN \"9/9/9/9/9/9/9/9/9/9 w\"]\n1. h2e2", "FEN"},
        {nestedVariations(10'001), "nest more than 10000"},
    };
    for (const auto& c : cases) {
        const auto games = splitPgn(c.pgn);
        ASSERT_EQ(games.size(), 1u) << c.pgn;
        const auto model = readPgnGame(games.front());
        ASSERT_FALSE(model) << c.pgn;
        EXPECT_NE(model.error().find(c.error), std::string::npos) << c.pgn << ": " << model.error();
    }
}

TEST(PgnReader, ABadGameDoesNotStopTheOthers) {
    const std::string text =
        "[Event \"one\"]\n\n1. 炮二平五 马８进７ 1-0\n\n"
        "[Event \"two\"]\n\n1. 炮二平五 将５进２ 0-1\n\n"
        "[Event \"three\"]\n[Result \"1/2-1/2\"]\n\n1. 兵七进一\n";
    // The conversion as a whole succeeds. A failed game keeps its place in the list with a null
    // model, a label and an error, so the games after it keep their numbers.
    const auto converted = convertPgn(text);
    ASSERT_TRUE(converted) << converted.error();
    const auto& games = converted.value().games;
    ASSERT_EQ(games.size(), 3u);
    ASSERT_NE(games[0].model, nullptr);
    EXPECT_EQ(games[0].model->getResult(), 1);
    EXPECT_EQ(games[1].model, nullptr);
    EXPECT_EQ(games[1].label, "game 2 (two)");
    EXPECT_NE(games[1].error.find("ply 2"), std::string::npos) << games[1].error;
    ASSERT_NE(games[2].model, nullptr);
    // No result follows the moves of this game, so the Result tag decides; a draw is 3.
    EXPECT_EQ(games[2].model->getResult(), 3);
    EXPECT_EQ(games[2].model->getMove_num(), 1);
}

TEST(PgnReader, DetectsGbkAndBig5) {
    const struct {
        std::string bytes;
        Encoding encoding;
        const char* event;
    } cases[] = {
        {"[Event \"\xB2\xE2\xCA\xD4\"]\n\n1. \xC5\xDA\xB6\xFE\xC6\xBD\xCE\xE5 "
         "\xC2\xED\xA3\xB8\xBD\xF8\xA3\xB7\n",
         Encoding::Gbk, "测试"},
        {"[Event \"\xB4\xFA\xB8\xD5\"]\r\n\r\n1. \xAC\xB6\xA4\x47\xA5\xAD\xA4\xAD "
         "\xB0\xA8\xA2\xB7\xB6\x69\xA2\xB6\r\n",
         Encoding::Big5, "測試"},
        {"\xEF\xBB\xBF[Event \"测试\"]\n\n1. 炮二平五 马８进７\n", Encoding::Utf8, "测试"},
    };
    for (const auto& c : cases) {
        const auto converted = convertPgn(c.bytes);
        ASSERT_TRUE(converted) << converted.error();
        EXPECT_EQ(converted.value().encoding, c.encoding) << c.event;
        ASSERT_EQ(converted.value().games.size(), 1u);
        const auto& game = converted.value().games.front();
        ASSERT_NE(game.model, nullptr) << game.error;
        EXPECT_EQ(game.model->getEvent(), c.event);
        EXPECT_EQ(iccsLine(*game.model), (std::vector<std::string>{"h2e2", "h9g7"}));
    }
}

TEST(TextEncoding, ConvertsBothWaysAndNamesWhatItCannotHold) {
    const auto big5 = fromUtf8("[Event \"測試\"] 馬８進７", Encoding::Big5);
    ASSERT_TRUE(big5) << big5.error();
    const auto back = toUtf8(big5.value(), Encoding::Big5);
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(back.value(), "[Event \"測試\"] 馬８進７");
    // Simplified 马 has no Big5 code; the error says where the text stopped.
    const auto simplified = fromUtf8("ab马", Encoding::Big5);
    ASSERT_FALSE(simplified);
    // The two letters take bytes 0 and 1, so the character that cannot be converted starts at byte
    // 2.
    EXPECT_NE(simplified.error().find("byte 2"), std::string::npos) << simplified.error();
    // UTF-8 input is checked too, not just passed through. When no encoding fits, the whole
    // conversion fails instead of a single game.
    EXPECT_FALSE(toUtf8("\xFF\xFE", Encoding::Utf8));
    EXPECT_FALSE(convertPgn("\xFF\xFF\xFF"));
}

TEST(PgnWriter, RoundTripsInEveryNotation) {
    const auto original = readOne(std::string(kVariations) + "\n");
    ASSERT_NE(original, nullptr);
    // A closing brace inside a comment must not end it early.
    original->getRoot()->getChild_first()->setComment("a } brace");
    for (const Notation n : {Notation::Chinese, Notation::Wxf, Notation::Iccs}) {
        const auto pgn = writePgn(*original, {n});
        ASSERT_TRUE(pgn) << pgn.error();
        const auto reread = readOne(pgn.value());
        ASSERT_NE(reread, nullptr) << pgn.value();
        // The brace comes back as its full-width twin; everything else is the same.
        EXPECT_EQ(reread->getRoot()->getChild_first()->getComment(), "a ｝ brace");
        // Puts the plain brace back, because the pictures include comments and would differ
        // otherwise.
        reread->getRoot()->getChild_first()->setComment("a } brace");
        EXPECT_EQ(pictureOf(*reread), pictureOf(*original)) << pgn.value();
    }
}

TEST(PgnWriter, NumbersAGameThatStartsWithBlack) {
    const auto original = readOne(
        "[FEN \"4k4/9/9/9/9/9/9/9/R8/3K5 b\"]\n\n1... 将５进１ (1... 将５平６) 2. 车九平五 "
        "将５平６ *\n");
    ASSERT_NE(original, nullptr);
    const auto pgn = writePgn(*original);
    ASSERT_TRUE(pgn) << pgn.error();
    // Black opens, so both the first move and its alternative are numbered "1...", and red's reply
    // is already move 2.
    EXPECT_NE(pgn.value().find("1... 将５进１ ( 1... 将５平６)\n2. 车九平五 将５平６ *"),
              std::string::npos)
        << pgn.value();
    const auto reread = readOne(pgn.value());
    ASSERT_NE(reread, nullptr);
    EXPECT_EQ(pictureOf(*reread), pictureOf(*original));
}

TEST(PgnWriter, RefusesARecordWithAnIllegalMove) {
    // A starting position left open after the map's comma, so that each case can append its own
    // root and close the object.
    const std::string start =
        R"({"turn":1,"map":[[8,9,10,11,12,11,10,9,8],[0,0,0,0,0,0,0,0,0],[0,13,0,0,0,0,0,13,0],)"
        R"([14,0,14,0,14,0,14,0,14],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],)"
        R"([7,0,7,0,7,0,7,0,7],[0,6,0,0,0,0,0,6,0],[0,0,0,0,0,0,0,0,0],[1,2,3,4,5,4,3,2,1]],)";
    // 17222 is 67 * 256 + 70: target times 256 plus source, with squares counted as row * 9 +
    // column from the top. That is h2 (7 * 9 + 7) to e2 (7 * 9 + 4). The second time h2 is empty,
    // so ply 2 is refused.
    const auto model = ChessModel::initChessModel(
        start + R"("root":{"tree_id":1,"child_first":{"tree_id":2,"move":17222,)"
                R"("child_first":{"tree_id":3,"move":17222}}}})");
    ASSERT_NE(model, nullptr);
    const auto pgn = writePgn(*model);
    ASSERT_FALSE(pgn);
    EXPECT_NE(pgn.error().find("ply 2"), std::string::npos) << pgn.error();
    EXPECT_FALSE(writePgn(ChessModel{}));  // no board at all

    // Black's soldier e6f6 on red's turn: the move is one a red soldier could make there.
    const auto wrongSide = ChessModel::initChessModel(
        start + R"("root":{"tree_id":1,"child_first":{"tree_id":2,"move":8223}}})");
    // 8223 is 32 * 256 + 31, from row 3, column 4 (e6) to column 5 (f6). Loading accepts it, so
    // the writer has to notice whose piece moves.
    ASSERT_NE(wrongSide, nullptr);
    const auto refused = writePgn(*wrongSide);
    ASSERT_FALSE(refused);
    EXPECT_NE(refused.error().find("ply 1"), std::string::npos) << refused.error();
}

TEST(RecordText, ShowsMovesWithVariationsIndented) {
    const auto model = readOne(kVariations);
    ASSERT_NE(model, nullptr);
    const std::string text = describeRecord(*model);
    EXPECT_NE(text.find("Event:  Club\n"), std::string::npos) << text;
    EXPECT_NE(text.find("Result: 0-1\n"), std::string::npos) << text;
    EXPECT_NE(text.find("{opening note}\n"), std::string::npos) << text;
    // Alternatives are listed right after the move they replace and before the main line goes on,
    // each in brackets that close after its last move.
    EXPECT_NE(text.find("\n  1. h2e2  炮二平五  {中炮}\n"
                        "      ( 1. c3c4  兵七进一  {仙人指路}\n"
                        "      1... g6g5  卒７进１ )\n"
                        "      ( 1. g0e2  相三进五 )\n"
                        "  1... h9g7  马８进７\n"),
              std::string::npos)
        << text;
}

TEST(RecordText, WalksVariationsNestedVeryDeepWithoutRecursion) {
    // Each alternative's continuation holds an alternative again: variations inside variations.
    ChessModel model;
    MoveNode* root = model.newNode();
    model.setRoot(root);
    MoveNode* at = root;
    constexpr int kNesting = 100'000;
    // Each round adds a main move with one alternative and goes on below the alternative, so every
    // round opens one more bracket inside the last.
    for (int i = 0; i < kNesting; ++i) {
        MoveNode* main = model.newNode();
        MoveNode* alternative = model.newNode();
        at->setChild_first(main);
        main->setParent(at);
        main->setBrother(alternative);
        alternative->setParent(main);
        at = alternative;
    }
    const std::string text = describeRecord(model);
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), '(')), kNesting);
    EXPECT_EQ(static_cast<int>(std::count(text.begin(), text.end(), ')')), kNesting);
}

}  // namespace
}  // namespace records
