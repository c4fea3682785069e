/*
 * Drives the panel of move rows together with a cursor over a record, stepping frames by hand so
 * that scrolling needs no real time. The fixture puts the panel in a running scene; a test hands
 * it a cursor, moves that cursor first and tells the panel afterwards. Calls made while the panel
 * is closed leave its rows alone, and opening it brings them up to date.
 */
#include "viewer/MoveLists.h"

#include <gtest/gtest.h>

#include "platform/controls/ListView.h"
#include "platform/core/CoreTestSupport.h"
#include "platform/core/Label.h"
#include "platform/core/Scene.h"
#include "tests/viewer/StudyRecords.h"
#include "viewer/RecordCursor.h"

namespace viewer {
namespace {

using platform::testing::makeDirector;

// A line of `plies` horse moves out and back, long enough to need scrolling.
std::unique_ptr<records::ChessModel> longLine(int plies) {
    records::RecordBuilder b;
    // Four moves bring both horses home, so the cycle can repeat for any length: ply 5 (i = 4) is
    // h0g2 again.
    const char* cycle[] = {"h0g2", "h9g7", "g2h0", "g7h9"};
    for (int i = 0; i < plies; ++i) EXPECT_TRUE(b.play(viewer_test::mv(cycle[i % 4])));
    return b.finish();
}

// A row without a text label reads as empty, which is how the tests tell unlabelled rows apart;
// the row itself must exist.
std::string rowText(platform::ListView& list, std::size_t row) {
    const auto* label = dynamic_cast<platform::Label*>(list.getItem(row)->getChildByName("text"));
    return label ? label->getString() : std::string();
}

bool highlighted(platform::ListView& list, std::size_t row) {
    return list.getItem(row)->getChildByName("itemBg")->isVisible();
}

class MoveListsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        director_ = makeDirector(540, 960, {TAVLON_ASSET_DIR});
        ASSERT_TRUE(director_);
        director_->resources().addSpriteSheet("plist/Chess-2.plist");
        auto scene = std::make_unique<platform::Scene>();
        // The scene takes over the panel, so lists_ only borrows it and must not be used once
        // director_ has dropped the scene.
        lists_ = scene->addChild(MoveLists::create(director_->resources(), {540, 480}, 1.5f));
        director_->runWithScene(std::move(scene));
        director_->stepFrame(0);
    }

    std::size_t labelled() {
        std::size_t n = 0;
        for (std::size_t i = 0; i < lists_->trunkList()->itemCount(); ++i)
            n += rowText(*lists_->trunkList(), i).empty() ? 0 : 1;
        return n;
    }

    std::unique_ptr<platform::Director> director_;
    MoveLists* lists_ = nullptr;
};

TEST_F(MoveListsTest, MakesRowsWhenOpenedAndTextsOnlyNearTheView) {
    auto doc = longLine(300);
    RecordCursor cursor(*doc);
    lists_->setCursor(&cursor);
    cursor.jumpTo(280);
    lists_->showPosition(280);
    EXPECT_EQ(lists_->trunkList()->itemCount(), 0u) << "a closed panel makes nothing";

    lists_->setOpen(true);
    platform::ListView& trunk = *lists_->trunkList();
    // The start has a row of its own, so 300 plies make rows 0 to 300.
    ASSERT_EQ(trunk.itemCount(), 301u);
    EXPECT_EQ(rowText(trunk, 280), cursor.rowText(280));
    EXPECT_EQ(rowText(trunk, 275), cursor.rowText(275));
    EXPECT_TRUE(highlighted(trunk, 280));
    EXPECT_LT(labelled(), 60u);
    EXPECT_TRUE(rowText(trunk, 0).empty());

    // Scrolling back to the top labels the rows that come into view.
    trunk.scrollToTop(0.2f);
    // Thirty frames of 1/60 s make half a second, enough for the 0.2 s scroll to end.
    for (int i = 0; i < 30; ++i) director_->stepFrame(1.0f / 60);
    EXPECT_EQ(rowText(trunk, 0), cursor.rowText(0));
    EXPECT_EQ(rowText(trunk, 3), cursor.rowText(3));

    // A jump moves the highlight and labels the rows around it.
    cursor.jumpTo(150);
    lists_->showPosition(150);
    EXPECT_EQ(rowText(trunk, 150), cursor.rowText(150));
    EXPECT_TRUE(highlighted(trunk, 150));
    EXPECT_FALSE(highlighted(trunk, 280));
}

TEST_F(MoveListsTest, AChangedLineIsRemadeFromWhereItChanged) {
    auto doc = viewer_test::studyRecord();
    RecordCursor cursor(*doc);
    lists_->setCursor(&cursor);
    lists_->setOpen(true);
    platform::ListView& trunk = *lists_->trunkList();
    ASSERT_EQ(trunk.itemCount(), 7u);
    lists_->setOpen(false);

    cursor.jumpTo(1);
    cursor.refreshVariations();
    lists_->variationsChanged();
    const auto row = cursor.chooseVariation(1);
    ASSERT_EQ(row, 1u);
    lists_->trunkChangedFrom(*row);
    lists_->showPosition(1);
    EXPECT_EQ(trunk.itemCount(), 7u) << "closed: nothing is remade yet";

    lists_->setOpen(true);
    // The start, B and B's reply: the line has shrunk from seven rows to three.
    ASSERT_EQ(trunk.itemCount(), 3u);
    EXPECT_EQ(rowText(trunk, 0), cursor.rowText(0));
    EXPECT_EQ(rowText(trunk, 1), " 1 炮八平五 3B");
    EXPECT_TRUE(highlighted(trunk, 1));
    platform::ListView& variations = *lists_->variationList();
    ASSERT_EQ(variations.itemCount(), 3u);
    EXPECT_EQ(rowText(variations, 1), "B: 炮八平五");
}

}  // namespace
}  // namespace viewer
