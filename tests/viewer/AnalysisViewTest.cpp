/*
 * Shows an analysis report in a running scene and reads the result back from the view's named
 * child nodes. The same view is taken through a good score for red, a turned board and then a bad
 * score, so the later checks depend on the state left by the earlier steps.
 */
#include "viewer/AnalysisView.h"

#include <gtest/gtest.h>

#include "platform/core/CoreTestSupport.h"
#include "platform/core/Label.h"
#include "platform/core/Scene.h"

namespace viewer {
namespace {

using platform::testing::makeDirector;

// The evaluation bar beside a board: red's part grows from red's side of the board.
TEST(AnalysisViewTest, RedsPartOfTheBarStandsOnRedsSideAndFollowsATurnedBoard) {
    auto director = makeDirector(540, 960, {TAVLON_ASSET_DIR});
    ASSERT_TRUE(director);
    auto scene = std::make_unique<platform::Scene>();
    const platform::Rect board{{100, 200}, {300, 400}};
    AnalysisView* view =
        scene->addChild(AnalysisView::create(director->resources(), board, 300, 1));
    director->runWithScene(std::move(scene));

    const board::Position start{board::startGrid(), board::kRed};
    engine::AnalysisReport report;
    report.depth = 10;
    report.score = 200;  // red well ahead
    // A move is the from square times 256 plus the to square, a square being row * 9 + column.
    // Here 70 * 256 + 67 goes from column 7 to column 4 on row 7; red counts files from the right,
    // which makes them files 2 and 5 in the label.
    report.line = {(7 * 9 + 7) * 256 + 7 * 9 + 4};
    view->show(report, start);
    platform::Node* bar = view->getChildByName("bar");
    ASSERT_NE(bar, nullptr);
    platform::Node* red = bar->getChildByName("red");
    const float full = bar->contentSize().height;
    EXPECT_GT(red->contentSize().height, 0.8f * full);
    EXPECT_LT(red->position().y, 0.05f * full) << "from the bottom, where red sits";
    const auto* line = dynamic_cast<platform::Label*>(view->getChildByName("line"));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->getString(), "炮二平五");

    // The bar must move at once, without another call to show.
    view->setTurned(true);
    EXPECT_NEAR(red->position().y + red->contentSize().height, full, 0.05f * full)
        << "from the top of a turned board";
    report.score = -200;
    view->show(report, start);
    EXPECT_LT(red->contentSize().height, 0.2f * full);
    EXPECT_NEAR(red->position().y + red->contentSize().height, full, 0.05f * full);
}

}  // namespace
}  // namespace viewer
