/*
 * Drives a Menu with simulated touches and checks which items act, how they look while pressed and
 * which touches pass on to whatever lies beneath. The fixture builds one row of items whose
 * callbacks append their tag to a shared record, and a listener under the menu counts the touches
 * that reach it, so a test can tell an activated item from a touch that fell through. Later tests
 * add their own items: a single-picture one, a toggle and items loaded from image files. Pixels
 * are read back to prove which picture is on screen.
 */
#include "platform/controls/Menu.h"

#include <SDL_image.h>

#include <filesystem>
#include <vector>

#include "platform/core/Resources.h"

#include "ControlsFixture.h"

namespace platform::test {
namespace {

class MenuTest : public ControlsFixture {
  protected:
    // Three 80 x 40 buttons in a row at y = 100, tags 2, 3, 4.
    void SetUp() override {
        ControlsFixture::SetUp();
        auto m = Menu::create();
        // The raw pointer is taken before ownership moves into the scene at the end of SetUp; it
        // stays usable because the scene then keeps the menu alive.
        menu = m.get();
        for (int i = 0; i < 3; ++i) {
            // Red is the normal picture and green the pressed one. No third picture is given, so a
            // disabled item has to show its state by tinting the normal one.
            auto item = MenuItemSprite::create(
                box({200, 0, 0, 255}, {80, 40}), box({0, 200, 0, 255}, {80, 40}), nullptr,
                [this](MenuItem& sender) { pressed.push_back(sender.tag()); });
            item->setTag(2 + i);
            // Centres fall at x = 60, 160 and 260, so the first item covers x 20 to 100 and y 80
            // to 120, with 20 points free between neighbours.
            item->setPosition(60.0f + 100.0f * static_cast<float>(i), 100);
            items.push_back(menu->addItem(std::move(item)));
        }
        // Beneath the menu: a catch-all listener counting the touches that reach it.
        TouchListener below;
        // Returning true claims the touch. The menu is added at order 1, above the scene's own
        // listener, so this runs only for touches the menu lets through.
        below.onBegan = [this](const Touch&) {
            ++reachedBelow;
            return true;
        };
        scene->addTouchListener(below);
        scene->addChild(std::move(m), 1);
        frame();
    }

    Menu* menu = nullptr;
    std::vector<MenuItemSprite*> items;
    std::vector<int> pressed;
    int reachedBelow = 0;
};

TEST_F(MenuTest, TapsDispatchByTagAndMissesFallThrough) {
    tap({60, 100});
    tap({260, 110});
    // Still inside the item, whose lower edge is at y = 80.
    tap({160, 85});
    EXPECT_EQ(pressed, (std::vector<int>{2, 4, 3}));
    EXPECT_EQ(reachedBelow, 0);  // the menu swallowed its touches

    tap({160, 300});  // no item there
    EXPECT_EQ(pressed.size(), 3u);
    EXPECT_EQ(reachedBelow, 1);
}

TEST_F(MenuTest, DisabledAndHiddenItemsIgnoreTouches) {
    items[1]->setEnabled(false);
    items[2]->setVisible(false);
    tap({160, 100});
    tap({260, 100});
    EXPECT_TRUE(pressed.empty());
    // Both taps went through: an item that cannot be pressed must not make the menu swallow the
    // touch.
    EXPECT_EQ(reachedBelow, 2);
    EXPECT_FALSE(items[1]->normalImage()->color() == (Color3B{255, 255, 255}));  // greyed

    items[1]->setEnabled(true);
    tap({160, 100});
    EXPECT_EQ(pressed, (std::vector<int>{3}));

    menu->setVisible(false);
    tap({60, 100});
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(MenuTest, PressFollowsTheFingerAndActsOnRelease) {
    MenuItemSprite& first = *items[0];
    down({60, 100});
    EXPECT_TRUE(first.isSelected());
    EXPECT_TRUE(first.selectedImage()->isVisible());
    EXPECT_FALSE(first.normalImage()->isVisible());
    EXPECT_TRUE(sameRgb(pixelAt({60, 100}), 0, 200, 0));  // the pressed picture
    EXPECT_TRUE(pressed.empty());                         // nothing happens until the finger lifts

    move({60, 200});  // off every item
    EXPECT_FALSE(first.isSelected());
    move({62, 104});  // back on
    EXPECT_TRUE(first.isSelected());
    // The press began on the item with tag 2, yet the release below reports tag 3: the item under
    // the finger at the lift counts, not the one first touched.
    move({160, 100});  // onto the next item: the press moves with the finger
    EXPECT_FALSE(first.isSelected());
    EXPECT_TRUE(items[1]->isSelected());
    up({160, 100});
    EXPECT_EQ(pressed, (std::vector<int>{3}));
    EXPECT_FALSE(items[1]->isSelected());

    drag({260, 100}, {260, 300});  // lifted off the item: no action
    EXPECT_EQ(pressed.size(), 1u);
}

TEST_F(MenuTest, SwallowingCanBeTurnedOff) {
    menu->setSwallowTouches(false);
    tap({60, 100});
    // With swallowing off the item still acts, and the same touch also reaches the listener
    // beneath.
    EXPECT_EQ(pressed, (std::vector<int>{2}));
    EXPECT_EQ(reachedBelow, 1);
}

TEST_F(MenuTest, ItemRemovedWhilePressedIsNeverActivated) {
    down({60, 100});
    // The item leaves while it is the pressed one, and a frame passes before the lift, so the menu
    // must have dropped its hold on it by then. The pointer in items[0] must not be used after
    // this.
    menu->removeChild(items[0]);
    frame();
    up({60, 100});
    EXPECT_TRUE(pressed.empty());
    tap({160, 100});
    EXPECT_EQ(pressed, (std::vector<int>{3}));
}

TEST_F(MenuTest, SamePictureForBothStatesStillShowsThePress) {
    auto item = MenuItemSprite::create(box({200, 200, 200, 255}, {40, 40}));
    MenuItemSprite* plain = menu->addItem(std::move(item));
    plain->setPosition(160, 300);
    frame();
    down({160, 300});
    EXPECT_TRUE(plain->normalImage()->isVisible());
    const SDL_Color pressedColour = pixelAt({160, 300});
    // With no pressed picture to swap in, the press shows as a darker tint, so red drops below the
    // picture's own 200.
    EXPECT_LT(pressedColour.r, 200);
    up({160, 300});
    // Released, the picture is back to its own colour, not to white.
    EXPECT_TRUE(sameRgb(pixelAt({160, 300}), 200, 200, 200));
}

TEST_F(MenuTest, ToggleStepsThroughItsStates) {
    std::vector<std::unique_ptr<MenuItem>> states;
    states.push_back(MenuItemSprite::create(box({255, 255, 255, 255}, {40, 40})));
    states.push_back(MenuItemSprite::create(box({0, 0, 0, 255}, {40, 40})));
    std::vector<std::size_t> seen;
    auto toggle = MenuItemToggle::create(std::move(states), [&](MenuItem& sender) {
        // The cast holds because the sender is the toggle itself. The index is read inside the
        // callback, which shows that the toggle steps first and reports afterwards: from state 0
        // the first tap records 1.
        seen.push_back(static_cast<MenuItemToggle&>(sender).selectedIndex());
    });
    toggle->setPosition(160, 300);
    MenuItemToggle* t = menu->addItem(std::move(toggle));
    frame();
    tap({160, 300});
    tap({160, 300});
    tap({160, 300});
    EXPECT_EQ(seen, (std::vector<std::size_t>{1, 0, 1}));
    EXPECT_TRUE(t->selectedItem()->isVisible());
    EXPECT_TRUE(sameRgb(pixelAt({160, 300}), 0, 0, 0));
}

TEST_F(MenuTest, ImageItemsFromFiles) {
    // Two 30 x 20 pictures written for the test: blue for normal, yellow for pressed.
    const auto dir =
        std::filesystem::temp_directory_path() /
        ("menu-images-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    // Fills a 30 x 20 surface with one colour and saves it as PNG. The value is alpha, red, green,
    // blue: 0xFF0000C8 is opaque with blue 0xC8, the 200 expected from the pixel below.
    const auto write = [&](const char* name, Uint32 argb) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 30, 20, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(s, nullptr, argb);
        IMG_SavePNG(s, (dir / name).c_str());
        SDL_FreeSurface(s);
    };
    write("n.png", 0xFF0000C8);
    write("s.png", 0xFFC8C800);
    Resources& res = director->resources();
    res.addSearchPath(dir.string());

    auto item = MenuItemImage::create(res, "n.png", "s.png", {},
                                      [this](MenuItem& m) { pressed.push_back(m.tag()); });
    item->setTag(9);
    item->setPosition(160, 300);
    MenuItemSprite* image = menu->addItem(std::move(item));
    // A missing picture must still yield an item that can be added to the menu; it just has no
    // area to tap.
    auto missing = MenuItemImage::create(res, "absent.png", {}, {},
                                         [this](MenuItem& m) { pressed.push_back(m.tag()); });
    missing->setTag(10);
    missing->setPosition(160, 200);
    menu->addItem(std::move(missing));
    frame();

    EXPECT_EQ(image->contentSize(), (Size{30, 20}));
    EXPECT_TRUE(sameRgb(pixelAt({160, 300}), 0, 0, 200));
    // Within the picture, which spans x 145 to 175 and y 290 to 310.
    down({170, 305});
    EXPECT_TRUE(sameRgb(pixelAt({160, 300}), 200, 200, 0));
    up({170, 305});
    tap({176, 300});  // just outside the 30-point width
    tap({160, 200});  // the item whose picture is missing
    EXPECT_EQ(pressed, (std::vector<int>{9}));
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace platform::test
