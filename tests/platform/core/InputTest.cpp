/*
 * Feeds touches, SDL mouse events and keys into a Director and checks which listeners hear them
 * and in what order. The fixture starts a new scene for each test; box() hangs logging nodes on
 * it, tap() presses and releases, and most results are read from the shared log. Positions go in
 * as frame pixels with y down and reach listeners as design points with y up, so the frequent {50,
 * 430} is design (50, 50), inside a box at the origin. Tests that replace the scene step one frame
 * before they check the outcome.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"

namespace platform {
namespace {

using testing::makeDirector;

// Design 320 x 480 on a frame of the same size: frame pixel (x, y) is design (x, 480 - y).
class Input : public ::testing::Test {
  protected:
    void SetUp() override {
        director = makeDirector();
        // A failed assertion here also keeps gtest from running the test body, which uses director
        // without checking it.
        ASSERT_TRUE(director);
        director->runWithScene(Scene::create());
    }
    // A 100 x 100 box at the given design position (bottom-left) that logs its touches.
    Node* box(const std::string& name, Vec2 at, bool swallow, bool claim = true, int z = 0) {
        auto n = Node::create();
        n->setContentSize({100, 100});
        n->setPosition(at);
        // Taken before n is moved into the scene. The callback is stored on this same node, so it
        // needs the address but must not own it.
        Node* raw = n.get();
        TouchListener l;
        l.swallowTouches = swallow;
        l.onBegan = [this, name, raw, claim](const Touch& t) {
            // A miss is declined before anything is logged, so a "began" entry proves that the
            // touch was inside the box.
            if (!raw->hitTest(t.location)) return false;
            log.push_back(name + " began");
            // With claim false the box logs "began" and still declines, which lets a test tell
            // being asked from holding the touch.
            return claim;
        };
        l.onMoved = [this, name](const Touch&) { log.push_back(name + " moved"); };
        l.onEnded = [this, name](const Touch&) { log.push_back(name + " ended"); };
        n->addTouchListener(std::move(l));
        return director->runningScene()->addChild(std::move(n), z);
    }
    void tap(Vec2 framePixel) {
        director->touchBegan(0, framePixel);
        director->touchEnded(0, framePixel);
    }

    std::unique_ptr<Director> director;
    std::vector<std::string> log;
};

TEST_F(Input, TopMostSwallowingListenerTakesTheTouchAlone) {
    box("low", {0, 0}, true);
    box("high", {0, 0}, true, true, 5);
    tap({50, 430});
    EXPECT_EQ(log, (std::vector<std::string>{"high began", "high ended"}));
}

TEST_F(Input, NonSwallowingListenersLetTheTouchThrough) {
    box("low", {0, 0}, true);
    box("high", {0, 0}, false, true, 5);
    tap({50, 430});
    EXPECT_EQ(log,
              (std::vector<std::string>{"high began", "low began", "high ended", "low ended"}));
}

TEST_F(Input, ADeclinedTouchFallsToTheNextListener) {
    box("low", {0, 0}, true);
    // Swallowing counts only together with a claim: "high" is asked first, declines, and so
    // neither blocks "low" nor hears the end.
    box("high", {0, 0}, true, /*claim=*/false, 5);
    tap({50, 430});
    EXPECT_EQ(log, (std::vector<std::string>{"high began", "low began", "low ended"}));
}

TEST_F(Input, LaterSiblingIsOnTopAtEqualZ) {
    box("first", {0, 0}, true);
    box("second", {0, 0}, true);
    tap({50, 430});
    EXPECT_EQ(log.front(), "second began");
}

TEST_F(Input, HiddenNodesTakeNoTouches) {
    box("low", {0, 0}, true);
    // At z 5 it would be asked first if it were visible, so "low began" at the front of the log
    // shows it was passed over.
    box("high", {0, 0}, true, true, 5)->setVisible(false);
    tap({50, 430});
    EXPECT_EQ(log.front(), "low began");
}

TEST_F(Input, ClaimantSeesMovesAndEndOnlyWhileItLives) {
    Node* b = box("b", {0, 0}, true);
    director->touchBegan(0, {50, 430});
    director->touchMoved(0, {60, 430});
    // This destroys the claimant in mid-touch, so b must not be used afterwards; the later move
    // and end must add nothing to the log.
    b->removeFromParent();
    director->touchMoved(0, {70, 430});
    director->touchEnded(0, {70, 430});
    EXPECT_EQ(log, (std::vector<std::string>{"b began", "b moved"}));
}

TEST_F(Input, ReplacingTheSceneCancelsItsTouches) {
    std::vector<std::string> seen;
    TouchListener l;
    // The comma expression records the call and then returns true. Without that claim the listener
    // would be due neither an end nor a cancel.
    l.onBegan = [&seen](const Touch&) { return seen.push_back("began"), true; };
    l.onEnded = [&seen](const Touch&) { seen.push_back("ended"); };
    l.onCancelled = [&seen](const Touch&) { seen.push_back("cancelled"); };
    director->runningScene()->addTouchListener(std::move(l));
    director->touchBegan(0, {10, 10});
    director->replaceScene(Scene::create());
    director->stepFrame(0.01f);
    // Same touch id as the press, but the touch was already cancelled with its scene, so no
    // "ended" may follow.
    director->touchEnded(0, {10, 10});
    EXPECT_EQ(seen, (std::vector<std::string>{"began", "cancelled"}));
}

TEST_F(Input, TouchCarriesDesignLocationsAndStart) {
    std::vector<Touch> seen;
    TouchListener l;
    l.onBegan = [&seen](const Touch& t) { return seen.push_back(t), true; };
    l.onEnded = [&seen](const Touch& t) { seen.push_back(t); };
    director->runningScene()->addTouchListener(std::move(l));
    // Design y is 480 minus frame y: 470 becomes 10 here, and 400 becomes 80 at the release. The
    // start location keeps the press point.
    director->touchBegan(0, {10, 470});
    director->touchEnded(0, {30, 400});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].location, (Vec2{10, 10}));
    EXPECT_EQ(seen[1].location, (Vec2{30, 80}));
    EXPECT_EQ(seen[1].startLocation, (Vec2{10, 10}));
}

TEST_F(Input, MouseButtonMapsToTouches) {
    box("b", {0, 0}, true);
    SDL_Event e{};
    e.type = SDL_MOUSEBUTTONDOWN;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 50;
    e.button.y = 430;
    director->handleEvent(e);
    e.type = SDL_MOUSEMOTION;
    // SDL_Event is a union, and motion.state shares storage with the button fields, so it is
    // written only after the press has been handled.
    e.motion.state = SDL_BUTTON_LMASK;
    e.motion.x = 55;
    e.motion.y = 430;
    director->handleEvent(e);
    // Clears what the motion event left in the shared storage before the release is filled in.
    e = {};
    e.type = SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.x = 55;
    e.button.y = 430;
    director->handleEvent(e);
    EXPECT_EQ(log, (std::vector<std::string>{"b began", "b moved", "b ended"}));
}

TEST_F(Input, EscapeAndBackspaceArriveAsBackKeys) {
    std::vector<int> released;
    KeyListener keys;
    keys.onReleased = [&released](int code) { released.push_back(code); };
    director->runningScene()->addKeyListener(std::move(keys));
    for (SDL_Keycode sym : {SDLK_ESCAPE, SDLK_BACKSPACE, SDLK_a}) {
        SDL_Event e{};
        e.type = SDL_KEYUP;
        e.key.keysym.sym = sym;
        director->handleEvent(e);
    }
    // The letter key is delivered too, hence three codes; only the first two count as back keys.
    ASSERT_EQ(released.size(), 3u);
    EXPECT_EQ(released[0], 6);
    EXPECT_EQ(released[1], 7);
    EXPECT_FALSE(isBackKey(released[2]));
}

TEST_F(Input, AKeyHandlerMayReplaceTheScene) {
    Director* d = director.get();
    KeyListener keys;
    keys.onReleased = [d](int code) {
        // The handler belongs to the scene it replaces, so that scene has to outlive the running
        // callback.
        if (isBackKey(code)) d->replaceScene(Scene::create());
    };
    Scene* before = director->runningScene();
    before->addKeyListener(std::move(keys));
    director->keyReleased(kKeyEscape);
    director->stepFrame(0.01f);
    // Compares addresses only; the old scene may be gone by now and must not be dereferenced.
    EXPECT_NE(director->runningScene(), before);
}

}  // namespace
}  // namespace platform
