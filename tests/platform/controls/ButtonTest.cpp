/*
 * Presses buttons and menu labels in a small scene and checks what they draw and which callbacks
 * they fire. addButton places a button in the middle of the 320 x 480 scene and hooks its click
 * and touch events to the fixture's counters, which keep adding up over all the buttons of one
 * test.
 */
#include "platform/controls/Button.h"

#include <vector>

#include "ControlsFixture.h"
#include "platform/controls/Menu.h"
#include "platform/core/Label.h"

namespace platform::test {
namespace {

class ButtonTest : public ControlsFixture {
  protected:
    Button* addButton(std::unique_ptr<Button> b) {
        b->setPosition(160, 240);
        b->addClickEventListener([this](Widget&) { ++clicks; });
        b->addTouchEventListener([this](Widget&, TouchPhase p) { phases.push_back(p); });
        // The scene takes ownership; the returned pointer stays usable while the button remains
        // its child.
        Button* added = scene->addChild(std::move(b));
        frame();
        return added;
    }
    int clicks = 0;
    std::vector<TouchPhase> phases;
};

TEST_F(ButtonTest, ShowsItsStatesAndClicksOnlyWhenLiftedOnIt) {
    // Normal, pressed and disabled pictures have different colours, so one pixel in the middle
    // tells the state.
    Button* b =
        addButton(Button::create(box({0, 0, 200, 255}, {100, 40}), box({200, 0, 0, 255}, {100, 40}),
                                 box({90, 90, 90, 255}, {100, 40})));
    EXPECT_EQ(b->contentSize(), (Size{100, 40}));
    EXPECT_TRUE(sameRgb(pixelAt({160, 240}), 0, 0, 200));
    down({160, 240});
    EXPECT_TRUE(sameRgb(pixelAt({160, 240}), 200, 0, 0));
    move({160, 300});  // slid off: the press shows no more
    EXPECT_TRUE(sameRgb(pixelAt({160, 240}), 0, 0, 200));
    up({160, 300});
    EXPECT_EQ(clicks, 0);
    // The button covers x 110 to 210 and y 220 to 260, so this point is just inside its corner.
    tap({200, 255});
    EXPECT_EQ(clicks, 1);
    // Sliding off still ends in Ended, without a click. Clicks must therefore be counted apart
    // from touch phases.
    EXPECT_EQ(phases,
              (std::vector<TouchPhase>{TouchPhase::Began, TouchPhase::Moved, TouchPhase::Ended,
                                       TouchPhase::Began, TouchPhase::Ended}));

    b->setEnabled(false);
    EXPECT_TRUE(sameRgb(pixelAt({160, 240}), 90, 90, 90));
    tap({160, 240});
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, NineSliceButtonTakesTheSizeItIsGiven) {
    Button* b = addButton(Button::create());
    b->setScale9Enabled(true);
    b->setContentSize({300, 50});
    // The 300 x 50 area spans x 10 to 310 and y 215 to 265, so only the first of these taps lands.
    tap({20, 240});   // near the left end of the 300-point area
    tap({160, 270});  // above it
    EXPECT_EQ(clicks, 1);

    // A plain picture grows with a nine-slice button instead of staying its own size.
    Button* pictured = addButton(Button::create(box({0, 150, 0, 255}, {20, 20})));
    pictured->setScale9Enabled(true);
    pictured->setContentSize({120, 60});
    pictured->setPosition(160, 100);
    // At 120 x 60 the button starts at (100, 70), so this point is covered; the 20 x 20 picture at
    // its own size would begin at x 150.
    EXPECT_TRUE(sameRgb(pixelAt({105, 75}), 0, 150, 0));
}

TEST_F(ButtonTest, LabelItemsSwellWhilePressedAndGreyWhenDisabled) {
    auto label = Label::createWithSystemFont(director->resources(), "退出", "", 20);
    label->setColor({255, 243, 91});
    std::vector<int> pressed;
    auto item =
        MenuItemLabel::create(std::move(label), [&](MenuItem& m) { pressed.push_back(m.tag()); });
    item->setTag(6);
    item->setPosition(160, 240);
    auto m = Menu::create();
    // The pointer is kept because the item belongs to the menu, and the menu to the scene, from
    // here on.
    MenuItemLabel* added = m->addItem(std::move(item));
    scene->addChild(std::move(m));
    frame();
    // Without a font the label has no size and could not be touched.
    if (added->contentSize().width == 0) GTEST_SKIP() << "no system font on this machine";
    down({160, 240});
    EXPECT_GT(added->label()->scaleX(), 1.0f);
    up({160, 240});
    EXPECT_FLOAT_EQ(added->label()->scaleX(), 1.0f);
    EXPECT_EQ(pressed, (std::vector<int>{6}));
    added->setEnabled(false);
    EXPECT_FALSE(added->label()->color() == (Color3B{255, 243, 91}));
    tap({160, 240});
    EXPECT_EQ(pressed.size(), 1u);
    added->setEnabled(true);
    // The item has to remember the label's own colour while disabled in order to give it back.
    EXPECT_EQ(added->label()->color(), (Color3B{255, 243, 91}));
}

}  // namespace
}  // namespace platform::test
