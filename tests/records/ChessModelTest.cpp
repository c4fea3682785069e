/*
 * Pins down how record JSON becomes a ChessModel: which texts are refused, which defaults replace
 * unusable members, how the nodes are linked and when the board accepts moves. The tests load
 * small JSON texts through initChessModel, which gives a null pointer on failure, or loadRecord,
 * which gives an error text, and then read the model through its getters. kStartMap supplies the
 * board wherever a move has to succeed, and exampleRecord wraps it with a small tree. deepRecord
 * produces nesting large enough to expose recursion in loading or destruction.
 */
#include <gtest/gtest.h>

#include <string>

#include "records/ChessModel.h"

namespace records {
namespace {

// Ten rows of nine codes from black's back rank down to red's: 1 to 7 are red, 8 to 14 black, and
// 0 is an empty square. The string must keep its "[[8" start, since a later test replaces the
// character at index 2 to spoil the first code.
constexpr const char* kStartMap =
    R"([[8,9,10,11,12,11,10,9,8],[0,0,0,0,0,0,0,0,0],[0,13,0,0,0,0,0,13,0],)"
    R"([14,0,14,0,14,0,14,0,14],[0,0,0,0,0,0,0,0,0],[0,0,0,0,0,0,0,0,0],)"
    R"([7,0,7,0,7,0,7,0,7],[0,6,0,0,0,0,0,6,0],[0,0,0,0,0,0,0,0,0],[1,2,3,4,5,4,3,2,1]])";

// Red's cannon from row 7 column 1 to column 4 (move 17216), with one alternative that has its
// own reply, and black's answer.
std::string exampleRecord() {
    return std::string(R"({"title":"Example","event":"Club","ecco":"A00","redString":"Red",)"
                       R"("blackString":"Black","result":1,"roundn":2,"rounda":3,"move_num":2,)"
                       R"("turn":1,"map":)") +
           kStartMap +
           R"(,"root":{"tree_id":1,"depth":0,"movestr":"start",)"
           R"("child_first":{"tree_id":2,"depth":1,"move":17216,"movestr":"C8=5","comment":"central",)"
           R"("brother":{"tree_id":3,"depth":1,"move":17222,"movestr":"C2=5",)"
           R"("child_first":{"tree_id":4,"depth":2,"move":6151,"movestr":"alt reply"}},)"
           R"("child_first":{"tree_id":5,"depth":2,"move":6151,"movestr":"reply"}}}})";
}

TEST(ChessModel, LoadsTheExampleRecord) {
    const auto model = ChessModel::initChessModel(exampleRecord());
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getTitle(), "Example");
    EXPECT_EQ(model->getEvent(), "Club");
    EXPECT_EQ(model->getEcco(), "A00");
    EXPECT_EQ(model->getRed(), "Red");
    EXPECT_EQ(model->getBlack(), "Black");
    EXPECT_EQ(model->getResult(), 1);
    EXPECT_EQ(model->getRoundn(), 2);
    EXPECT_EQ(model->getRounda(), 3);
    EXPECT_EQ(model->getMove_num(), 2);
    EXPECT_EQ(model->getTurn(), 0);
    EXPECT_EQ(model->getRow(), 10);
    EXPECT_EQ(model->getCol(), 9);
    // getMap is indexed by row, then column: red's king, code 5, stands in row 9 and black's, code
    // 12, in row 0.
    EXPECT_EQ(model->getMap()[9][4], 5);
    EXPECT_EQ(model->getMap()[0][4], 12);
    EXPECT_TRUE(model->getMain_title().empty());
    EXPECT_TRUE(model->getSub_title().empty());

    const MoveNode* root = model->getRoot();
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getParent(), nullptr);
    // The chain runs along child_first: start, central move, reply. The record holds five nodes,
    // but the alternative and its own reply are not counted.
    EXPECT_EQ(root->getChainNum(), 3);
    const MoveNode* first = root->getChild_first();
    ASSERT_NE(first, nullptr);
    // A move packs the destination times 256 plus the origin, each square being row * 9 + column:
    // 7 * 9 + 1 = 64, 7 * 9 + 4 = 67, and 67 * 256 + 64 = 17216.
    EXPECT_EQ(first->getMove(), 17216);
    EXPECT_EQ(recordMoveOrigin(first->getMove()), 64);
    EXPECT_EQ(recordMoveDestination(first->getMove()), 67);
    EXPECT_EQ(first->getComment(), "central");
    EXPECT_EQ(first->getParent(), root);
    ASSERT_NE(first->getBrother(), nullptr);
    EXPECT_EQ(first->getBrother()->getBrother(), nullptr);
    EXPECT_EQ(first->getBrother()->getParent(), first);
    EXPECT_EQ(first->getBrother()->getChild_first()->getMovestr(), "alt reply");
    EXPECT_EQ(first->getChild_first()->getMovestr(), "reply");
    EXPECT_EQ(first->getChild_first()->getDepth(), 2);
    EXPECT_EQ(first->getChild_last(), nullptr);  // only addChild sets it
}

// The JSON value is one higher than getTurn, so 2 becomes 1. A missing or textual value gives 0,
// and so does the lowest 32-bit integer, from which subtracting one would overflow.
TEST(ChessModel, TurnCountsFromOne) {
    const struct {
        const char* json;
        int turn;
    } cases[] = {{R"({"turn":1})", 0},
                 {R"({"turn":2})", 1},
                 {R"({})", 0},
                 {R"({"turn":"2"})", 0},
                 {R"({"turn":-2147483648})", 0}};
    for (const auto& c : cases) {
        const auto model = ChessModel::initChessModel(c.json);
        ASSERT_NE(model, nullptr) << c.json;
        EXPECT_EQ(model->getTurn(), c.turn) << c.json;
    }
}

// Both entry points must agree on each text. Some entries are valid JSON of the wrong kind, such
// as the array and the number, while others break the syntax, for instance with a trailing comma.
TEST(ChessModel, RefusesTextThatIsNotARecordObject) {
    for (const char* text :
         {"", "{", "[1,2]", "\"root\"", "42", "{\"title\":}", "{} trailing", "{\"a\":1,}", "nul"}) {
        const auto loaded = ChessModel::loadRecord(text);
        EXPECT_FALSE(loaded) << text;
        EXPECT_FALSE(loaded.error().empty()) << text;
        EXPECT_EQ(ChessModel::initChessModel(text), nullptr) << text;
    }
}

// A wrong type costs only that member, not the record: the load succeeds, text falls back to empty
// and numbers to 0. The value 1.5 is not cut down to 1, and the text "1" is not read as a number.
TEST(ChessModel, MistypedMembersCountAsMissing) {
    const auto model = ChessModel::initChessModel(
        R"({"title":5,"event":["x"],"redString":null,"result":"1","roundn":1.5,)"
        R"("move_num":4294967296,"map":{"a":1},"root":[1]})");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getTitle(), "");
    EXPECT_EQ(model->getEvent(), "");
    EXPECT_EQ(model->getRed(), "");
    EXPECT_EQ(model->getResult(), 0);
    EXPECT_EQ(model->getRoundn(), 0);
    EXPECT_EQ(model->getMove_num(), 0);
    EXPECT_FALSE(model->hasMap());
    EXPECT_EQ(model->getRow(), 0);
    EXPECT_EQ(model->getRoot(), nullptr);
    EXPECT_FALSE(model->move(1, 7, 4, 7));  // no board: the rules refuse to act
}

// The rule covers whole subtrees too: the second child_first, with tree_id 3, must not replace the
// first one.
TEST(ChessModel, FirstOfDuplicatedMembersWins) {
    const auto model = ChessModel::initChessModel(
        R"({"title":"first","title":"second","result":2,"result":3,)"
        R"("root":{"tree_id":1,"child_first":{"tree_id":2,"move":1,"move":2},)"
        R"("child_first":{"tree_id":3}}})");
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getTitle(), "first");
    EXPECT_EQ(model->getResult(), 2);
    ASSERT_NE(model->getRoot()->getChild_first(), nullptr);
    EXPECT_EQ(model->getRoot()->getChild_first()->getTree_id(), 2);
    EXPECT_EQ(model->getRoot()->getChild_first()->getMove(), 1);
}

TEST(ChessModel, RootWithoutChildIsATreeOfOne) {
    const auto model = ChessModel::initChessModel(R"({"root":{"tree_id":7,"movestr":"start"}})");
    ASSERT_NE(model, nullptr);
    ASSERT_NE(model->getRoot(), nullptr);
    EXPECT_EQ(model->getRoot()->getChainNum(), 1);
    EXPECT_EQ(model->getRoot()->getMovestr(), "start");
    EXPECT_EQ(model->nodeCount(), 1u);
}

TEST(ChessModel, LaterAlternativesHangFromThePreviousOne) {
    const auto model = ChessModel::initChessModel(
        R"({"root":{"tree_id":1,"child_first":{"tree_id":2,"movestr":"A",)"
        R"("brother":{"tree_id":3,"movestr":"B","brother":{"tree_id":4,"movestr":"C"}}}}})");
    ASSERT_NE(model, nullptr);
    MoveNode* root = model->getRoot();
    MoveNode* a = root->getChild_first();
    ASSERT_NE(a, nullptr);
    MoveNode* b = a->getBrother();
    ASSERT_NE(b, nullptr);
    MoveNode* c = b->getBrother();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getMovestr(), "C");
    // The k-th alternative reaches the first one in k parent steps; the first one's parent is
    // the node whose child_first it is.
    EXPECT_EQ(c->getParent(), b);
    EXPECT_EQ(c->getParent()->getParent(), a);
    EXPECT_EQ(a->getParent(), root);
    EXPECT_EQ(root->getChild_first(), a);
    EXPECT_EQ(MoveNode::traverseNode(c), a);  // b is the first with a brother
}

// Identifiers further down do not rescue a branch: 9, 10 and 11 go with the nodes above them that
// lack one, while the node "main" stays although both its links are dropped.
TEST(ChessModel, NodeWithoutTreeIdDropsItsWholeBranch) {
    const auto model = ChessModel::initChessModel(
        R"({"root":{"child_first":{"tree_id":2,"movestr":"main",)"
        R"("brother":{"movestr":"lost","child_first":{"tree_id":9,"brother":{"tree_id":10}}},)"
        R"("child_first":{"movestr":"also lost","child_first":{"tree_id":11}}}}})");
    ASSERT_NE(model, nullptr);
    const MoveNode* root = model->getRoot();
    // The root is the root without an identifier; its fields keep their defaults.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getTree_id(), 0);
    const MoveNode* main = root->getChild_first();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(main->getMovestr(), "main");
    EXPECT_EQ(main->getBrother(), nullptr);
    EXPECT_EQ(main->getChild_first(), nullptr);
    // Nothing of the dropped branches was built, so nothing hangs unowned.
    EXPECT_EQ(model->nodeCount(), 2u);
}

// "child_first" nested `depth` levels below the root.
std::string deepRecord(int depth) {
    std::string text = R"({"turn":1,"root":{"tree_id":0)";
    // One level takes 26 characters of fixed text, up to seven digits for a million levels and a
    // closing brace, so 40 per level avoids reallocation.
    text.reserve(text.size() + static_cast<std::size_t>(depth) * 40);
    for (int i = 1; i <= depth; ++i) text += R"(,"child_first":{"tree_id":)" + std::to_string(i);
    // Each level leaves one brace open, and the root and the document add two: depth 3 needs five.
    text.append(static_cast<std::size_t>(depth) + 2, '}');
    return text;
}

// A loader that called itself for each node would need a million nested stack frames here. The
// identifiers equal the levels, so the last node reached must carry kDepth.
TEST(ChessModel, LoadsAMillionPlyMainLineWithoutRecursion) {
    constexpr int kDepth = 1'000'000;
    auto model = ChessModel::initChessModel(deepRecord(kDepth));
    ASSERT_NE(model, nullptr);
    EXPECT_EQ(model->getRoot()->getChainNum(), kDepth + 1);
    const MoveNode* last = model->getRoot();
    while (last->getChild_first() != nullptr) last = last->getChild_first();
    EXPECT_EQ(last->getTree_id(), kDepth);
    model.reset();  // destroying the tree must not recurse either
}

TEST(ChessModel, DeepUnterminatedTextIsRefusedNotCrashed) {
    std::string text = deepRecord(200'000);
    // The text ends in 200,002 closing braces, so cutting 1000 leaves that many objects open, and
    // the error shows only after the deep nesting has been read.
    text.resize(text.size() - 1000);
    EXPECT_FALSE(ChessModel::loadRecord(text));
    EXPECT_FALSE(ChessModel::loadRecord(std::string(500'000, '[')));
}

TEST(ChessModel, RowAndColComeFromTheMapAndRulesNeedARealBoard) {
    const struct {
        std::string map;
        int row, col;
        bool playable;
    } cases[] = {
        {kStartMap, 10, 9, true},
        {"[[1,2,3]]", 1, 3, false},                                     // one short row
        {R"([[8,9,10,11,12,11,10,9,8]])", 1, 9, false},                 // nine columns, one row
        {"[]", 0, 0, false},                                            // no rows
        {"[5,[1,2]]", 2, 0, false},                                     // the first row is no array
        {std::string(kStartMap).replace(2, 1, "99"), 10, 9, false},     // a code outside 0..14
        {std::string(kStartMap).replace(2, 1, "\"8\""), 10, 9, false},  // a code as text
    };
    // The same cannon move is tried on each map. In the last two cases the spoiled corner is not
    // on its path, yet the move is refused, because the whole grid has to hold valid codes.
    for (const auto& c : cases) {
        auto model = ChessModel::initChessModel(R"({"turn":1,"map":)" + c.map + "}");
        ASSERT_NE(model, nullptr) << c.map;
        EXPECT_EQ(model->getRow(), c.row) << c.map;
        EXPECT_EQ(model->getCol(), c.col) << c.map;
        EXPECT_EQ(model->hasPlayableBoard(), c.playable) << c.map;
        EXPECT_EQ(model->move(1, 7, 4, 7), c.playable) << c.map;
    }
}

TEST(ChessModel, PlaysAndTakesBackOnItsOwnGrid) {
    auto model = ChessModel::initChessModel(exampleRecord());
    ASSERT_NE(model, nullptr);
    EXPECT_FALSE(model->move(1, 7, 1, 9));  // through its own horse
    ASSERT_TRUE(model->move(1, 7, 4, 7));
    EXPECT_EQ(model->getTurn(), 1);
    EXPECT_EQ(model->getMap()[7][4], 6);
    EXPECT_FALSE(model->isJiangBlack());
    // revert takes the squares in the order they were played, origin first, and hands the turn
    // back to red.
    ASSERT_TRUE(model->revert(1, 7, 4, 7, 0));
    EXPECT_EQ(model->getMap()[7][1], 6);
    EXPECT_EQ(model->getTurn(), 0);
}

}  // namespace
}  // namespace records
