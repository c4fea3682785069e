#include "platform/controls/ScrollView.h"

#include <cmath>
#include <limits>
#include <vector>

#include "ControlsFixture.h"
#include "platform/controls/Menu.h"

namespace platform::test {
namespace {

// A 300 x 200 view at (10, 240) onto a 300 x 1000 page whose top half is blue and bottom
// half green, with a menu button near the page's top.
class ScrollViewTest : public ControlsFixture {
  protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        auto v = ScrollView::create();
        v->setPosition(10, 240);
        v->setContentSize({300, 200});
        v->setInnerContainerSize({300, 1000});
        v->setBounceEnabled(false);
        v->setScrollBarEnabled(false);
        auto green = box({0, 160, 0, 255}, {300, 500});
        auto blue = box({0, 0, 200, 255}, {300, 500});
        blue->setPosition(0, 500);
        auto m = Menu::create();
        auto item = MenuItemSprite::create(box({220, 60, 60, 255}, {100, 40}), nullptr, nullptr,
                                           [this](MenuItem&) { ++presses; });
        item->setPosition(150, 900);
        m->addItem(std::move(item));
        view = scene->addChild(std::move(v));
        view->addContent(std::move(green));
        view->addContent(std::move(blue));
        view->addContent(std::move(m), 1);
        frame();
    }

    ScrollView* view = nullptr;
    int presses = 0;
};

TEST_F(ScrollViewTest, OffsetsStayInsideTheScrollRange) {
    struct Case {
        float percent;
        float y;
    };
    for (const Case& c : {Case{0, -800}, Case{100, 0}, Case{50, -400}, Case{-20, -800},
                          Case{250, 0}, Case{std::numeric_limits<float>::quiet_NaN(), -800}}) {
        view->jumpToPercentVertical(c.percent);
        EXPECT_FLOAT_EQ(view->innerContainerPosition().y, c.y) << c.percent;
    }
    view->setInnerContainerPosition({40, 300});
    EXPECT_EQ(view->innerContainerPosition(), (Vec2{0, 0}));
    view->setInnerContainerPosition({0, -5000});
    EXPECT_EQ(view->innerContainerPosition(), (Vec2{0, -800}));
    view->setInnerContainerPosition({0, -123.5f});
    EXPECT_EQ(view->innerContainerPosition(), (Vec2{0, -123.5f}));
}

TEST_F(ScrollViewTest, DraggingTheBackgroundScrollsAlongItsAxisOnly) {
    const float start = view->innerContainerPosition().y;  // the top shown
    EXPECT_FLOAT_EQ(start, -800);
    drag({160, 260}, {160, 360}, 20, false);
    const float moved = view->innerContainerPosition().y - start;
    EXPECT_GT(moved, 80);  // the finger's 100 points less the drag threshold
    EXPECT_LE(moved, 100 + 1e-3f);
    // Held still before lifting: the content stays where the finger left it.
    settle(0.3);
    up({160, 360});
    settle();
    EXPECT_FLOAT_EQ(view->innerContainerPosition().y - start, moved);

    const Vec2 before = view->innerContainerPosition();
    drag({60, 300}, {260, 300}, 20);  // sideways on a vertical view
    settle();
    EXPECT_EQ(view->innerContainerPosition(), before);
}

TEST_F(ScrollViewTest, ClipsWhatLiesOutsideTheView) {
    view->jumpToPercentVertical(50);  // the blue/green seam in the middle of the view
    EXPECT_TRUE(sameRgb(pixelAt({160, 400}), 0, 0, 200));
    EXPECT_TRUE(sameRgb(pixelAt({160, 280}), 0, 160, 0));
    EXPECT_TRUE(sameRgb(pixelAt({160, 460}), 0, 0, 0));  // above the view
    EXPECT_TRUE(sameRgb(pixelAt({160, 220}), 0, 0, 0));  // below it
    view->setClippingEnabled(false);
    EXPECT_TRUE(sameRgb(pixelAt({160, 460}), 0, 0, 200));
}

TEST_F(ScrollViewTest, MenuInsideScrollsOnDragAndIsClipped) {
    // The item's centre is at page y 900, on screen at 240 + 900 - 800 = 340.
    tap({160, 340});
    EXPECT_EQ(presses, 1);

    drag({160, 340}, {160, 300}, 10);  // starts on the item, becomes a drag
    settle();
    EXPECT_EQ(presses, 1);
    EXPECT_LT(view->innerContainerPosition().y, -800 + 1e-3f);  // held at the top edge

    drag({160, 250}, {160, 430}, 20);  // scroll the page up: the item goes above the view
    settle();
    const float y = view->innerContainerPosition().y;
    const float itemOnScreen = 240 + 900 + y;
    ASSERT_GT(itemOnScreen, 440 + 20);
    tap({160, std::min(itemOnScreen, 470.0f)});
    EXPECT_EQ(presses, 1);
}

TEST_F(ScrollViewTest, AnimatedScrollEndsWithOneEvent) {
    std::vector<ScrollEvent> seen;
    view->addEventListener([&](ScrollView&, ScrollEvent e) {
        if (e != ScrollEvent::Scrolling) seen.push_back(e);
    });
    view->scrollToBottom(0.5f);
    director->advance(0.25);
    EXPECT_GT(view->innerContainerPosition().y, -800);
    EXPECT_LT(view->innerContainerPosition().y, 0);
    settle(1);
    EXPECT_FLOAT_EQ(view->innerContainerPosition().y, 0);
    EXPECT_EQ(seen,
              (std::vector<ScrollEvent>{ScrollEvent::ScrollToBottom, ScrollEvent::ScrollingEnded}));
}

TEST_F(ScrollViewTest, EachDirectionMovesOnlyItsOwnAxes) {
    struct Case {
        ScrollDirection direction;
        bool movesX;
        bool movesY;
    };
    for (const Case& c : {Case{ScrollDirection::Vertical, false, true},
                          Case{ScrollDirection::Horizontal, true, false},
                          Case{ScrollDirection::Both, true, true}}) {
        view->setDirection(c.direction);
        view->setInnerContainerSize({900, 1000});
        view->jumpToPercentVertical(50);
        view->jumpToPercentHorizontal(50);
        const Vec2 before = view->innerContainerPosition();
        EXPECT_FLOAT_EQ(before.x, -300);
        drag({200, 300}, {140, 360}, 12, false);  // up and to the left
        settle(0.3);
        up({140, 360});
        const Vec2 after = view->innerContainerPosition();
        EXPECT_EQ(after.x < before.x, c.movesX) << static_cast<int>(c.direction);
        EXPECT_EQ(after.y > before.y, c.movesY) << static_cast<int>(c.direction);
    }
}

}  // namespace
}  // namespace platform::test
