/*
 * Runs actions on a node inside a real Director and checks the node's state at chosen moments of
 * virtual time. The fixture starts a scene with one child; a test puts actions on that child,
 * moves the clock with at(), then compares opacity, position, scale or call counts. Times given to
 * at() are absolute and must not go backwards, because it advances by the difference from the
 * previous one.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/core/Action.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"

namespace platform {
namespace {

using testing::makeDirector;

class Actions : public ::testing::Test {
  protected:
    void SetUp() override {
        director = makeDirector();
        // A fatal failure in SetUp makes gtest skip the test body, so no test goes on with a null
        // director.
        ASSERT_TRUE(director);
        director->runWithScene(Scene::create());
        // The scene owns the node; this raw pointer is valid only until the node is removed and
        // destroyed.
        node = director->runningScene()->addChild(Node::create());
    }
    // Advances virtual time in 60 fps frames.
    void at(double seconds) {
        // After at(0.25), at(0.5) advances another 0.25 s, which is 15 frames.
        director->advance(seconds - elapsed);
        elapsed = seconds;
    }

    std::unique_ptr<Director> director;
    Node* node = nullptr;
    double elapsed = 0;
};

TEST_F(Actions, ToastFadesInWaitsAndFadesOutOnTime) {
    node->setOpacity(0);
    node->runAction(
        Sequence::create(FadeIn::create(0.5f), DelayTime::create(2.0f), FadeOut::create(0.5f)));
    struct Sample {
        double time;
        int opacity;
    };
    // The fade-in ends at 0.5 s, the wait at 2.5 s and the fade-out at 3.0 s. Half-way through a
    // fade the opacity is 127.5, hence 128 with a tolerance of 1.
    for (const Sample s : {Sample{0.25, 128}, Sample{0.5, 255}, Sample{1.5, 255}, Sample{2.5, 255},
                           Sample{2.75, 128}, Sample{3.0, 0}}) {
        at(s.time);
        EXPECT_NEAR(node->opacity(), s.opacity, 1) << "at " << s.time << " s";
    }
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(Actions, MovesAndScalesLandExactly) {
    node->setPosition(10, 10);
    node->runAction(MoveTo::create(1.0f, {110, 60}));
    node->runAction(ScaleTo::create(0.5f, 3.0f));
    at(0.5);
    EXPECT_NEAR(node->position().x, 60, 0.01);
    EXPECT_FLOAT_EQ(node->scaleX(), 3.0f);
    at(1.0);
    // Compared exactly: the last step must set the target itself, not a sum of rounded frame
    // steps. The MoveBy below then gives 110 - 10 = 100 and 60 + 5 = 65.
    EXPECT_EQ(node->position(), (Vec2{110, 60}));
    node->runAction(MoveBy::create(0.5f, {-10, 5}));
    at(1.5);
    EXPECT_EQ(node->position(), (Vec2{100, 65}));
}

TEST_F(Actions, SimultaneousMovesByAddUp) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1.0f, {100, 0}));
    node->runAction(MoveBy::create(0.5f, {0, 40}));
    at(0.5);
    // The y move has finished at 40 and the x move is still running. If that one wrote positions
    // counted from its own start, it would undo both y changes; adding only its share per frame
    // leaves 40 + 10 = 50.
    node->setPositionY(node->position().y + 10);  // a jump meanwhile is kept
    at(1.0);
    EXPECT_NEAR(node->position().x, 100, 1e-3);
    EXPECT_NEAR(node->position().y, 50, 1e-3);
}

TEST_F(Actions, SequenceCarriesLeftoverTimeIntoTheNextStep) {
    std::vector<double> calls;
    Director* d = director.get();
    // 0.25 s steps do not divide into 1/60 frames; the call-back still fires at 0.5 s.
    node->runAction(
        Sequence::create(DelayTime::create(0.25f), DelayTime::create(0.25f),
                         CallFunc::create([&calls, d] { calls.push_back(d->virtualTime()); })));
    at(1.0);
    ASSERT_EQ(calls.size(), 1u);
    // The call-back reads the time of the frame it runs in, so it may be up to one frame away from
    // 0.5 s.
    EXPECT_NEAR(calls[0], 0.5, 1.0 / 60 + 1e-6);
}

TEST_F(Actions, SpawnRunsSideBySideAndEndsWithTheLongest) {
    node->runAction(Spawn::create(MoveTo::create(1.0f, {100, 0}), FadeTo::create(0.5f, 0)));
    at(0.5);
    EXPECT_EQ(node->opacity(), 0);
    EXPECT_NEAR(node->position().x, 50, 0.01);
    // The fade is over but the move is not, and the whole spawn counts as one action on the node.
    EXPECT_EQ(node->runningActionCount(), 1u);
    at(1.0);
    EXPECT_EQ(node->runningActionCount(), 0u);
}

TEST_F(Actions, RepeatCountsAndRepeatForeverKeepsGoing) {
    int counted = 0, forever = 0;
    node->runAction(Repeat::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++counted; })), 3));
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++forever; }))));
    at(1.0);
    // One second has room for ten rounds of 0.1 s; Repeat must stop after its third.
    EXPECT_EQ(counted, 3);
    EXPECT_EQ(forever, 10);
    // An instant action repeated forever must not hang the frame: once per frame.
    int spins = 0;
    node->runAction(RepeatForever::create(CallFunc::create([&spins] { ++spins; })));
    at(1.0 + 5.0 / 60);
    EXPECT_EQ(spins, 5);
}

TEST_F(Actions, StopByTagAndStopAll) {
    auto fade = FadeTo::create(1.0f, 0);
    // The tag is set before the move hands the action to the node; afterwards the test reaches it
    // only through getActionByTag().
    fade->setTag(4);
    node->runAction(std::move(fade));
    node->runAction(MoveTo::create(1.0f, {100, 0}));
    ASSERT_NE(node->getActionByTag(4), nullptr);
    at(0.5);
    node->stopActionByTag(4);
    EXPECT_EQ(node->getActionByTag(4), nullptr);
    at(1.0);
    EXPECT_NEAR(node->opacity(), 128, 1) << "the fade stopped half-way";
    EXPECT_EQ(node->position(), (Vec2{100, 0}));
    node->runAction(MoveTo::create(1.0f, {0, 0}));
    // No frame has passed since the move was started, so the node must still be at x = 100 later.
    node->stopAllActions();
    at(2.0);
    EXPECT_EQ(node->position(), (Vec2{100, 0}));
}

TEST_F(Actions, ActionsOfARemovedNodeNeverRun) {
    int calls = 0;
    node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++calls; })));
    // The token watches the node without keeping it alive. After the removal the node pointer
    // dangles, so the test asks the token instead.
    const auto token = node->lifetime();
    at(0.25);
    node->removeFromParent();
    EXPECT_TRUE(token.expired());
    at(1.0);
    EXPECT_EQ(calls, 0);
}

TEST_F(Actions, ACallBackThatRemovesItsOwnNodeEndsTheSequence) {
    int after = 0;
    Node* self = node;
    // The first call-back destroys the node while its sequence is being stepped. Neither the next
    // step nor the separate action added below may run, so the count stays 0.
    node->runAction(Sequence::create(CallFunc::create([self] { self->removeFromParent(); }),
                                     CallFunc::create([&after] { ++after; })));
    node->runAction(CallFunc::create([&after] { ++after; }));
    at(0.1);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(director->runningScene()->childCount(), 0u);
}

TEST_F(Actions, DetachedNodePausesAndResumesWhenAddedBack) {
    node->runAction(MoveTo::create(1.0f, {100, 0}));
    at(0.5);
    // Ownership passes to the test, which keeps the node and its half-done move alive outside the
    // scene.
    auto owned = director->runningScene()->detachChild(node);
    at(1.0);
    EXPECT_NEAR(node->position().x, 50, 0.01);
    director->runningScene()->addChild(std::move(owned));
    // The half second spent detached did not count: the move had 0.5 s left and finishes 0.5 s
    // after the node returns.
    at(1.5);
    EXPECT_EQ(node->position(), (Vec2{100, 0}));
}

}  // namespace
}  // namespace platform
