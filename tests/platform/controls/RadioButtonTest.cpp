/*
 * Checks radio buttons both inside a group, which keeps a single one selected, and on their own as
 * a tab bar uses them. Taps go through the scene at computed button centres, and a listener on
 * every button records the tag of each one that reports being selected. Selection made by code
 * must change the state without adding to that record, while a tap on an unselected button must do
 * both.
 */
#include "platform/controls/RadioButton.h"

#include <utility>
#include <vector>

#include "ControlsFixture.h"

namespace platform::test {
namespace {

class RadioButtonTest : public ControlsFixture {
  protected:
    // Five tab buttons along the bottom, 60 points apart, as a tab bar has them.
    RadioButton* addButton(int index) {
        auto b = RadioButton::create(box({90, 90, 90, 255}, {50, 40}),
                                     box({250, 200, 40, 255}, {50, 40}));
        // Centres run from x = 40 to 280; at 50 points wide, the buttons leave a gap of 10.
        b->setPosition(40.0f + 60.0f * static_cast<float>(index), 30);
        b->setTag(11 + index);
        b->addEventListener([this](RadioButton& sender, RadioButtonEvent event) {
            // Other events are ignored, so the record holds selections alone.
            if (event == RadioButtonEvent::Selected) selections.push_back(sender.tag());
        });
        return scene->addChild(std::move(b), 101);
    }
    Vec2 centreOf(int index) const { return {40.0f + 60.0f * static_cast<float>(index), 30}; }

    std::vector<int> selections;
};

TEST_F(RadioButtonTest, GroupKeepsOneSelectedAndReportsOnlyChanges) {
    auto g = RadioButtonGroup::create();
    RadioButtonGroup* group = scene->addChild(std::move(g));
    std::vector<std::pair<int, int>> groupEvents;
    // The group reports the button together with its index in the group: the button at index 1 has
    // tag 12, giving the pair {12, 1}.
    group->addEventListener(
        [&](RadioButton& b, int index) { groupEvents.emplace_back(b.tag(), index); });
    std::vector<RadioButton*> buttons;
    for (int i = 0; i < 5; ++i) {
        buttons.push_back(addButton(i));
        group->addRadioButton(buttons.back());
    }
    group->setSelectedButton(3);  // programmatic: silent
    frame();
    EXPECT_EQ(group->selectedIndex(), 3);
    EXPECT_TRUE(selections.empty());
    EXPECT_TRUE(groupEvents.empty());
    EXPECT_TRUE(sameRgb(pixelAt(centreOf(3)), 250, 200, 40));
    EXPECT_TRUE(sameRgb(pixelAt(centreOf(1)), 90, 90, 90));

    tap(centreOf(1));
    EXPECT_EQ(group->selectedIndex(), 1);
    EXPECT_FALSE(buttons[3]->isSelected());
    tap(centreOf(1));  // already selected: no second event
    tap(centreOf(4));
    EXPECT_EQ(selections, (std::vector<int>{12, 15}));
    EXPECT_EQ(groupEvents, (std::vector<std::pair<int, int>>{{12, 1}, {15, 4}}));
    int count = 0;
    for (RadioButton* b : buttons) count += b->isSelected() ? 1 : 0;
    EXPECT_EQ(count, 1);

    // The button itself is changed, not the group, so it has to tell its group, which then
    // deselects the button with tag 15, again without an event.
    buttons[2]->setSelected(true);  // programmatic on a button: the group still has one
    EXPECT_EQ(group->selectedIndex(), 2);
    EXPECT_FALSE(buttons[4]->isSelected());
    EXPECT_EQ(selections.size(), 2u);
}

TEST_F(RadioButtonTest, StandaloneButtonsAsATabBarUsesThem) {
    std::vector<RadioButton*> buttons;
    for (int i = 0; i < 5; ++i) buttons.push_back(addButton(i));
    buttons[0]->setSelected(true);
    frame();
    tap(centreOf(0));  // the selected tab: no selection event
    EXPECT_TRUE(selections.empty());
    tap(centreOf(2));
    EXPECT_EQ(selections, (std::vector<int>{13}));
    EXPECT_TRUE(buttons[2]->isSelected());
}

TEST_F(RadioButtonTest, DisabledSlidOffAndRemovedButtons) {
    auto g = RadioButtonGroup::create();
    RadioButtonGroup* group = scene->addChild(std::move(g));
    RadioButton* a = addButton(0);
    RadioButton* b = addButton(1);
    group->addRadioButton(a);
    group->addRadioButton(b);
    frame();

    b->setEnabled(false);
    tap(centreOf(1));
    EXPECT_TRUE(selections.empty());
    b->setEnabled(true);

    drag(centreOf(1), {100, 200});  // lifted elsewhere: not a tap
    EXPECT_TRUE(selections.empty());

    // The group must forget a button that leaves the scene; otherwise it would hold a pointer to a
    // removed node.
    scene->removeChild(a);
    frame();
    EXPECT_EQ(group->buttonCount(), 1u);
    tap(centreOf(1));
    // The remaining button moved from index 1 to 0 when the first one left, so indexes must not be
    // kept across removals.
    EXPECT_EQ(group->selectedIndex(), 0);
    EXPECT_EQ(selections, (std::vector<int>{12}));
}

TEST_F(RadioButtonTest, ZoomWhilePressedUnlessTurnedOff) {
    RadioButton* zooming = addButton(0);
    RadioButton* still = addButton(1);
    // Zero means no extra scale, so the picture stays at 1 while pressed.
    still->setZoomScale(0);
    frame();
    down(centreOf(0));
    // The zoom is applied to the picture inside the button, not to the button node.
    EXPECT_GT(zooming->children()[0]->scaleX(), 1.0f);
    up(centreOf(0));
    EXPECT_FLOAT_EQ(zooming->children()[0]->scaleX(), 1.0f);
    down(centreOf(1));
    EXPECT_FLOAT_EQ(still->children()[0]->scaleX(), 1.0f);
    up(centreOf(1));
}

}  // namespace
}  // namespace platform::test
