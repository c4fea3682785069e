/*
 * Steps a director's clock by hand and counts which node callbacks run in which frame. The fixture
 * starts a scene with one child node; each test registers callbacks and then calls advance or
 * stepFrame, so timing follows the frames stepped, not real time. Callbacks write into locals of
 * the test body, so no frame may run after it ends.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/core/Director.h"
#include "platform/core/Scene.h"

namespace platform {
namespace {

using testing::makeDirector;

class Schedules : public ::testing::Test {
  protected:
    void SetUp() override {
        director = makeDirector();
        ASSERT_TRUE(director);
        director->runWithScene(Scene::create());
        // The scene owns the node; the fixture keeps only a borrowed pointer.
        node = director->runningScene()->addChild(Node::create());
    }
    std::unique_ptr<Director> director;
    Node* node = nullptr;
};

TEST_F(Schedules, IntervalTicksKeepTheirPeriodAtSixtyFramesPerSecond) {
    std::vector<double> at;
    Director* d = director.get();
    // The first tick falls in the sixth frame, which starts at 5/60 = 0.0833 s, one frame short of
    // 0.1 s.
    node->schedule([&at, d](float) { at.push_back(d->virtualTime()); }, 0.1f, "poll");
    director->advance(1.0);
    ASSERT_EQ(at.size(), 10u) << "6 frames of 1/60 s must make each 0.1 s";
    for (std::size_t i = 0; i < at.size(); ++i) {
        // The tick runs inside the frame before the clock moves on.
        EXPECT_NEAR(at[i], 0.1 * static_cast<double>(i + 1) - 1.0 / 60, 1e-4);
    }
}

TEST_F(Schedules, EveryFrameScheduleGetsTheFrameTime) {
    std::vector<float> dts;
    node->schedule([&dts](float dt) { dts.push_back(dt); }, 0, "update");
    director->stepFrame(0.02f);
    director->stepFrame(0.03f);
    EXPECT_EQ(dts, (std::vector<float>{0.02f, 0.03f}));
}

TEST_F(Schedules, OnceFiresOnceAfterItsDelay) {
    int fired = 0;
    node->scheduleOnce([&fired](float) { ++fired; }, 0.8f, "apply");
    director->advance(0.75);
    EXPECT_EQ(fired, 0);
    director->advance(0.1);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(node->isScheduled("apply"));
    director->advance(1.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(Schedules, UnscheduleAndRescheduleFromInsideTheCallback) {
    int a = 0, b = 0;
    Node* n = node;
    node->schedule(
        [&a, &b, n](float) {
            ++a;
            // The closure goes on using n and b after this call, so the scheduler must keep a
            // running callback alive until it returns.
            n->unschedule("a");
            n->schedule([&b](float) { ++b; }, 0, "b");
        },
        0, "a");
    // Five frames: a runs in the first, and b, added during it, starts with the second, which
    // leaves it four.
    director->advance(5.0 / 60);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 4);
    node->unscheduleAll();
    director->advance(0.5);
    EXPECT_EQ(b, 4);
}

TEST_F(Schedules, SchedulingAKeyAgainReplacesIt) {
    int first = 0, second = 0;
    node->schedule([&first](float) { ++first; }, 0, "k");
    node->schedule([&second](float) { ++second; }, 0, "k");
    director->advance(3.0 / 60);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 3);
}

TEST_F(Schedules, CallbacksOfADestroyedNodeNeverRun) {
    int ticks = 0;
    Node* victim = director->runningScene()->addChild(Node::create());
    victim->schedule([&ticks](float) { ++ticks; }, 0, "t");
    // An earlier node removes the victim during the same frame, before its turn.
    Node* killer = node;
    killer->scheduleOnce([victim](float) { victim->removeFromParent(); }, 0, "kill");
    director->advance(0.5);
    EXPECT_EQ(ticks, 0);
}

TEST_F(Schedules, NodesOutsideTheRunningSceneDoNotTick) {
    int ticks = 0;
    auto loose = Node::create();
    loose->schedule([&ticks](float) { ++ticks; }, 0, "t");
    // Time spent outside the scene must not be saved up: the two frames after joining give two
    // ticks, without the missed ones.
    director->advance(0.5);
    EXPECT_EQ(ticks, 0);
    director->runningScene()->addChild(std::move(loose));
    director->advance(2.0 / 60);
    EXPECT_EQ(ticks, 2);
}

}  // namespace
}  // namespace platform
