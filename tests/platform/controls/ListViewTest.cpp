#include "platform/controls/ListView.h"

#include <vector>

#include "ControlsFixture.h"
#include "platform/controls/Button.h"

namespace platform::test {
namespace {

constexpr float kRowHeight = 50;
constexpr float kDecorationHeight = 30;
constexpr Color4B kRowColour{40, 120, 200, 255};

// A list like the library lists: 300 x 200 hanging from (160, 440), a decoration row without
// a touch area, then rows of a picture and a transparent button covering the row.
class ListViewTest : public ControlsFixture {
  protected:
    ListView* makeList(int rows, float x = 160) {
        auto l = ListView::create();
        l->setAnchorPoint({0.5f, 1});
        l->setPosition(x, 440);
        l->setContentSize({300, 200});
        l->setBounceEnabled(false);
        l->setScrollBarEnabled(false);
        l->setBottomPadding(20);
        auto decoration = Layout::create({300, kDecorationHeight});
        decoration->addChild(box({250, 250, 250, 255}, {300, kDecorationHeight}));
        l->pushBackCustomItem(std::move(decoration));
        for (int i = 0; i < rows; ++i) {
            auto row = Layout::create({300, kRowHeight});
            auto picture = box(kRowColour, {300, kRowHeight - 2});
            picture->setName("feather");
            picture->setTag(100 + i);
            row->addChild(std::move(picture));
            auto button = Button::create();
            button->setScale9Enabled(true);
            button->setContentSize({300, kRowHeight});
            button->setPosition(150, kRowHeight / 2);
            button->addClickEventListener([this](Widget&) { ++clicks; });
            row->addChild(std::move(button));
            l->pushBackCustomItem(std::move(row));
        }
        ListView* list = scene->addChild(std::move(l));
        list->addSelectionListener([this](ListView& sender, ListViewEvent event) {
            events.push_back(event);
            if (event == ListViewEvent::SelectionEnd) {
                const Node* item =
                    sender.getItem(static_cast<std::size_t>(sender.getCurSelectedIndex()));
                chosen.push_back(item->getChildByName("feather")->tag());
            }
        });
        list->addEventListener([this](ScrollView&, ScrollEvent event) {
            if (event == ScrollEvent::ScrollingEnded) ++scrollEnds;
            if (event == ScrollEvent::BounceTop) ++bounceTops;
        });
        frame();
        return list;
    }
    // Centre of row k (1-based, after the decoration) while the list shows its top.
    static Vec2 rowCentre(int k) {
        return {160, 440 - kDecorationHeight - kRowHeight * (static_cast<float>(k) - 0.5f)};
    }

    std::vector<ListViewEvent> events;
    std::vector<int> chosen;
    int clicks = 0;
    int scrollEnds = 0;
    int bounceTops = 0;
};

using Events = std::vector<ListViewEvent>;

TEST_F(ListViewTest, LaysRowsOutTopDownAndSizesTheContainer) {
    ListView* list = makeList(20);
    EXPECT_FLOAT_EQ(list->innerContainerSize().height, kDecorationHeight + 20 * kRowHeight + 20);
    EXPECT_FLOAT_EQ(list->innerContainerPosition().y, 200 - list->innerContainerSize().height);
    EXPECT_TRUE(sameRgb(pixelAt(rowCentre(1)), 40, 120, 200));
    EXPECT_TRUE(sameRgb(pixelAt({160, 430}), 250, 250, 250));
}

TEST_F(ListViewTest, TapSelectsAndADragNeverSelects) {
    makeList(20);
    tap(rowCentre(2));
    EXPECT_EQ(events, (Events{ListViewEvent::SelectionStart, ListViewEvent::SelectionEnd}));
    EXPECT_EQ(chosen, (std::vector<int>{101}));
    EXPECT_EQ(clicks, 1);

    events.clear();
    drag(rowCentre(2), rowCentre(2) + Vec2{0, 60});
    settle();
    EXPECT_EQ(events, (Events{ListViewEvent::SelectionStart}));
    EXPECT_EQ(chosen.size(), 1u);
    EXPECT_EQ(clicks, 1);  // the row's button was not clicked either
}

TEST_F(ListViewTest, DecorationRowAndSlidingOffDoNotSelect) {
    makeList(5);
    tap({160, 440 - kDecorationHeight / 2});
    EXPECT_TRUE(events.empty());

    // Pressing a row, sliding sideways off the list and lifting: no choice is made.
    drag(rowCentre(1), {318, rowCentre(1).y}, 4);
    EXPECT_EQ(events, (Events{ListViewEvent::SelectionStart}));
    EXPECT_TRUE(chosen.empty());
    EXPECT_EQ(clicks, 0);
}

TEST_F(ListViewTest, RowsOutsideTheViewAreClippedAndUntouchable) {
    makeList(20);
    // Row 4 spans y 260..210, the view ends at 240: its lower part is outside.
    EXPECT_TRUE(sameRgb(pixelAt({160, 250}), 40, 120, 200));
    EXPECT_FALSE(sameRgb(pixelAt({160, 230}), 40, 120, 200));
    tap({160, 230});
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(clicks, 0);
}

TEST_F(ListViewTest, ScrollPositionSavedAndRestoredInANewList) {
    ListView* first = makeList(20);
    drag(rowCentre(3), rowCentre(3) + Vec2{0, 150}, 30);
    settle();
    EXPECT_GE(scrollEnds, 1);
    const float saved = first->innerContainerPosition().y;
    EXPECT_GT(saved, 200 - first->innerContainerSize().height);  // it moved from the top
    tap(rowCentre(2));
    const int chosenInFirst = chosen.back();
    scene->removeChild(first);
    frame();

    // As a library list does on its way back: jump to 1 percent, then place the container.
    ListView* second = makeList(20);
    second->jumpToPercentVertical(1);
    second->setInnerContainerPosition({0, saved});
    frame();
    EXPECT_FLOAT_EQ(second->innerContainerPosition().y, saved);
    tap(rowCentre(2));
    EXPECT_EQ(chosen.back(), chosenInFirst);
}

TEST_F(ListViewTest, AFlickGlidesOnAndSettlesInRange) {
    ListView* list = makeList(40);
    const float top = list->innerContainerPosition().y;
    // 90 points in three frames: a quick flick.
    drag(rowCentre(3), rowCentre(3) + Vec2{0, 90}, 3);
    const float released = list->innerContainerPosition().y;
    frame();
    frame();
    EXPECT_GT(list->innerContainerPosition().y, released);  // still moving after the lift
    EXPECT_TRUE(list->isScrolling());
    EXPECT_EQ(scrollEnds, 0);
    settle(4);
    EXPECT_FALSE(list->isScrolling());
    EXPECT_EQ(scrollEnds, 1);
    const float rest = list->innerContainerPosition().y;
    EXPECT_GT(rest - top, 200);  // well beyond what the finger moved
    EXPECT_LE(rest, 0);
    EXPECT_TRUE(events == Events{ListViewEvent::SelectionStart});
}

TEST_F(ListViewTest, BounceOverscrollsAndSpringsBack) {
    ListView* list = makeList(20);
    const float top = list->innerContainerPosition().y;
    drag(rowCentre(1), rowCentre(1) - Vec2{0, 80}, 8, false);  // pull down past the top
    EXPECT_FLOAT_EQ(list->innerContainerPosition().y, top);    // no bounce: held at the edge
    up(rowCentre(1) - Vec2{0, 80});

    list->setBounceEnabled(true);
    drag(rowCentre(1), rowCentre(1) - Vec2{0, 80}, 8, false);
    EXPECT_LT(list->innerContainerPosition().y, top - 20);
    EXPECT_GT(list->innerContainerPosition().y, top - 80);  // it resists the finger
    frame();
    up(rowCentre(1) - Vec2{0, 80});
    settle();
    EXPECT_EQ(bounceTops, 1);
    EXPECT_FLOAT_EQ(list->innerContainerPosition().y, top);
}

TEST_F(ListViewTest, JumpToItemAndEditingTheList) {
    ListView* list = makeList(20);
    list->jumpToItem(10, {0.5f, 0.5f}, {0.5f, 0.5f});
    frame();
    // Item 10 (row 10) now sits in the middle of the view, at y = 340.
    tap({160, 340});
    EXPECT_EQ(chosen, (std::vector<int>{109}));

    list->jumpToItem(20, {0.5f, 0.5f}, {0.5f, 0.5f});  // the last rows cannot reach the middle
    EXPECT_FLOAT_EQ(list->innerContainerPosition().y, 0);

    list->removeItem(0);  // the decoration row
    list->jumpToTop();
    frame();
    EXPECT_EQ(list->itemCount(), 20u);
    tap({160, 440 - kRowHeight / 2});
    EXPECT_EQ(chosen.back(), 100);
    list->removeAllItems();
    EXPECT_FLOAT_EQ(list->innerContainerSize().height, 200);
    EXPECT_EQ(list->getCurSelectedIndex(), -1);
    tap({160, 400});
    EXPECT_EQ(chosen.size(), 2u);
}

}  // namespace
}  // namespace platform::test
