/*
 * Checks that a record written as JSON loads back as the same tree and that the JSON has the
 * expected members. A sample built move by move, with nested variations, serves the round trip and
 * the member checks. Two further cases build unusual trees directly: one whose identifiers collide
 * and one far too deep for a recursive walk.
 */
#include <gtest/gtest.h>

#include <set>

#include <rapidjson/document.h>

#include "RecordTreeCompare.h"
#include "records/IccsImport.h"
#include "records/RecordBuilder.h"
#include "records/RecordWriter.h"
#include "tests/records/MoveText.h"

namespace records {
namespace {

// 1. h2e2 h9g7 (1... b9c7 2. h0g2 (2. b0c2)) 2. h0g2, with comments, plus 1. b2e2 as an
// alternative to the first move.
std::unique_ptr<ChessModel> sampleDocument() {
    // Each beginVariation steps back before the last move, so the next one played replaces it;
    // endVariation returns to the line after that move. Here b2e2 becomes the alternative to h2e2,
    // and h9g7 then answers h2e2.
    RecordBuilder b;
    b.model().setTitle("样例");
    b.model().setRed("红方");
    b.model().setBlack("黑方");
    b.model().setResult(3);
    // This comes before any move, so it belongs to the root. The quotes and the backslash need
    // escaping in JSON.
    b.addComment("opening \"quotes\" and \\ backslash");
    b.play(move("h2e2"));
    b.addComment("中炮");
    b.beginVariation();
    b.play(move("b2e2"));
    b.endVariation();
    b.play(move("h9g7"));
    b.beginVariation();
    b.play(move("b9c7"));
    b.play(move("h0g2"));
    b.beginVariation();
    b.play(move("b0c2"));
    b.endVariation();
    b.endVariation();
    b.play(move("h0g2"));
    return b.finish();
}

TEST(RecordWriter, WrittenRecordReadsBackAsTheSameTree) {
    const auto original = sampleDocument();
    const std::string json = writeRecordJson(*original);
    const auto reread = ChessModel::loadRecord(json);
    ASSERT_TRUE(reread) << reread.error();
    EXPECT_EQ(pictureOf(*reread.value()), pictureOf(*original));
    // Writing is stable: the text of a reread document is the same text.
    EXPECT_EQ(writeRecordJson(*reread.value()), json);
}

TEST(RecordWriter, WritesTheRecordMembers) {
    const auto model = sampleDocument();
    rapidjson::Document json;
    json.Parse(writeRecordJson(*model).c_str());
    ASSERT_TRUE(json.IsObject());
    EXPECT_STREQ(json["title"].GetString(), "样例");
    EXPECT_STREQ(json["redString"].GetString(), "红方");
    EXPECT_EQ(json["result"].GetInt(), 3);
    EXPECT_EQ(json["turn"].GetInt(), 1);  // red to move is written as 1
    EXPECT_EQ(json["move_num"].GetInt(), 3);
    ASSERT_EQ(json["map"].Size(), 10u);
    EXPECT_EQ(json["map"][9][4].GetInt(), 5);
    const auto& first = json["root"]["child_first"];
    EXPECT_EQ(first["depth"].GetInt(), 1);
    // Target square times 256 plus source: e2 is row 7, column 4 (67) and h2 is row 7, column 7
    // (70), which gives 17222.
    EXPECT_EQ(first["move"].GetInt(), 67 * 256 + 70);
    EXPECT_STREQ(first["movestr"].GetString(), "炮二平五");
    EXPECT_STREQ(first["comment"].GetString(), "中炮");
    EXPECT_STREQ(first["child_first"]["movestr"].GetString(), "马８进７");
    EXPECT_STREQ(first["child_first"]["brother"]["movestr"].GetString(), "马２进３");
    EXPECT_FALSE(first["child_first"].HasMember("comment"));
    EXPECT_STREQ(first["brother"]["movestr"].GetString(), "炮八平五");
    EXPECT_EQ(first["brother"]["brother_id"].GetInt(), 1);
    // The root's two children are h2e2 and its alternative b2e2.
    EXPECT_EQ(json["root"]["child_num"].GetInt(), 2);
}

TEST(RecordWriter, GivesEveryNodeItsOwnTreeId) {
    // A record whose identifiers all collide still comes out with distinct ones.
    const auto model = ChessModel::initChessModel(
        R"({"root":{"tree_id":1,"child_first":{"tree_id":1,"brother":{"tree_id":1},)"
        R"("child_first":{"tree_id":1}}}})");
    ASSERT_NE(model, nullptr);
    rapidjson::Document json;
    json.Parse(writeRecordJson(*model).c_str());
    std::set<int> ids;
    std::vector<const rapidjson::Value*> work{&json["root"]};
    while (!work.empty()) {
        const rapidjson::Value* node = work.back();
        work.pop_back();
        ids.insert((*node)["tree_id"].GetInt());
        for (const char* link : {"brother", "child_first"})
            if (node->HasMember(link)) work.push_back(&(*node)[link]);
    }
    // Four nodes were loaded: the root, its first move, and that move's alternative and
    // continuation. A repeated identifier would make the set smaller.
    EXPECT_EQ(ids.size(), 4u);
}

TEST(RecordWriter, WritesAVeryDeepTreeWithoutRecursion) {
    ChessModel model;
    MoveNode* node = model.newNode();
    model.setRoot(node);
    constexpr int kDepth = 300'000;
    for (int i = 1; i <= kDepth; ++i) {
        MoveNode* next = model.newNode();
        next->setDepth(i);
        node->setChild_first(next);
        next->setParent(node);
        node = next;
    }
    const auto reread = ChessModel::loadRecord(writeRecordJson(model));
    ASSERT_TRUE(reread) << reread.error();
    // The chain count includes the root, hence one more than the number of moves.
    EXPECT_EQ(reread.value()->getRoot()->getChainNum(), kDepth + 1);
}

}  // namespace
}  // namespace records
