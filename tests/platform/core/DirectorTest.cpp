/*
 * Checks how the Director swaps and destroys scenes, steps virtual time, calls timers and hooks,
 * and reports its window. ProbeScene writes its life events into a log owned by the test, so their
 * order can be compared. A replacement scene takes over in a later frame, so tests must step a
 * frame between asking for it and checking it. Loop tests compare counted ticks and hook calls
 * with the number of frames stepped.
 */
#include <gtest/gtest.h>

#include "CoreTestSupport.h"
#include "platform/core/Director.h"
#include "platform/core/Layers.h"
#include "platform/core/Renderer.h"
#include "platform/core/Scene.h"

namespace platform {
namespace {

using testing::makeDirector;

// A scene that reports its own destruction and whether it is running.
class ProbeScene : public Scene {
  public:
    explicit ProbeScene(std::vector<std::string>* log, std::string name)
        : log_(log), name_(std::move(name)) {}
    ~ProbeScene() override { log_->push_back(name_ + " destroyed"); }
    void onEnter() override { log_->push_back(name_ + " enter"); }
    void onExit() override { log_->push_back(name_ + " exit"); }

  private:
    std::vector<std::string>* log_;
    std::string name_;
};

TEST(DirectorScenes, ReplacementPutsTheNewSceneInPlaceThenDestroysTheOld) {
    std::vector<std::string> log;  // outlives the director, whose scenes write to it
    auto director = makeDirector();
    director->runWithScene(std::make_unique<ProbeScene>(&log, "A"));
    EXPECT_EQ(log, (std::vector<std::string>{"A enter"}));
    // Kept for comparing addresses only once A is gone. B is created while A still lives, so the
    // two addresses are sure to differ.
    Scene* a = director->runningScene();
    EXPECT_EQ(a->director(), director.get());

    director->replaceScene(std::make_unique<ProbeScene>(&log, "B"));
    EXPECT_EQ(director->runningScene(), a) << "the swap waits for the next frame";
    director->stepFrame(1.0f / 60);
    EXPECT_EQ(log, (std::vector<std::string>{"A enter", "B enter", "A exit", "A destroyed"}));
    EXPECT_NE(director->runningScene(), a);
}

TEST(DirectorScenes, OldSceneCallbacksNeverRunAfterReplacement) {
    auto director = makeDirector();
    int ticks = 0;
    auto first = Scene::create();
    Node* child = first->addChild(Node::create());
    // With an interval of 0 the callback runs once per frame, however long the frame is: the 0.1 s
    // step below gives one tick.
    child->schedule([&ticks](float) { ++ticks; }, 0, "tick");
    const auto token = child->lifetime();
    director->runWithScene(std::move(first));
    director->stepFrame(0.1f);
    EXPECT_EQ(ticks, 1);

    director->replaceScene(Scene::create());
    // Sixty more frames pass, yet the count stays at 1 because the timer went with its node.
    director->advance(1.0);
    EXPECT_EQ(ticks, 1);
    EXPECT_TRUE(token.expired());
}

TEST(DirectorScenes, ReplacingFromInsideACallbackOfTheOldSceneIsSafe) {
    std::vector<std::string> log;  // outlives the director, whose scenes write to it
    auto director = makeDirector();
    auto scene = std::make_unique<ProbeScene>(&log, "A");
    Director* d = director.get();
    // This callback belongs to A's own timer. Destroying A right here would free the function
    // while it is executing, which is why the swap must wait for the following frame.
    scene->scheduleOnce(
        [d, &log](float) { d->replaceScene(std::make_unique<ProbeScene>(&log, "B")); }, 0, "go");
    director->runWithScene(std::move(scene));
    director->stepFrame(0.01f);  // the callback asks for B
    director->stepFrame(0.01f);  // B takes over, A goes
    EXPECT_EQ(log.back(), "A destroyed");
}

TEST(DirectorScenes, EndTearsTheSceneDown) {
    std::vector<std::string> log;  // outlives the director, whose scenes write to it
    auto director = makeDirector();
    director->runWithScene(std::make_unique<ProbeScene>(&log, "A"));
    director->end();
    // The frame after end() gives the Director its chance to finish before the state is checked.
    director->stepFrame(0.01f);
    EXPECT_TRUE(director->hasEnded());
    EXPECT_EQ(director->runningScene(), nullptr);
    EXPECT_EQ(log.back(), "A destroyed");
}

TEST(DirectorLoop, StoppedAnimationFreezesVirtualTime) {
    auto director = makeDirector();
    director->runWithScene(Scene::create());
    int ticks = 0;
    director->runningScene()->schedule([&ticks](float) { ++ticks; }, 0, "t");
    director->stopAnimation();
    director->stepFrame(0.5f);
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(director->virtualTime(), 0);
    director->startAnimation();
    director->stepFrame(0.5f);
    // One tick, not two: the frame stepped while stopped is not made up for later.
    EXPECT_EQ(ticks, 1);
}

TEST(DirectorLoop, AdvanceStepsWholeFramesOfTheInterval) {
    auto director = makeDirector();
    EXPECT_DOUBLE_EQ(director->animationInterval(), 1.0 / 60);
    director->runWithScene(Scene::create());
    director->advance(1.0);
    EXPECT_EQ(director->frameCount(), 60u);
    // Sixty additions of 1/60 need not sum to exactly 1.0, hence the tolerance; the frame count is
    // exact.
    EXPECT_NEAR(director->virtualTime(), 1.0, 1e-6);
}

TEST(DirectorLoop, FramesWithoutRenderingStillRunHooksAndTimers) {
    auto director = makeDirector();
    auto scene = Scene::create();
    scene->addChild(LayerColor::create({10, 20, 30, 255}, {100, 100}));
    int ticks = 0, hooks = 0;
    scene->schedule([&ticks](float) { ++ticks; }, 0, "tick");
    director->runWithScene(std::move(scene));
    director->addFrameHook([&hooks] { ++hooks; });
    director->stepFrame(1.0f / 60);
    EXPECT_GT(director->renderer().drawCalls(), 0);
    director->setRendering(false);
    // Clears the draws of the first, rendered frame, so the final count covers only the frames
    // with rendering off.
    director->renderer().resetStats();
    director->advance(0.5);
    // One single step plus 0.5 s at 60 frames per second: 1 + 30 = 31.
    EXPECT_EQ(hooks, 31);
    EXPECT_EQ(ticks, 31);
    EXPECT_EQ(director->renderer().drawCalls(), 0) << "nothing drawn while rendering is off";
}

TEST(DirectorLoop, FrameHooksRunEachFrameAndMayRemoveThemselves) {
    auto director = makeDirector();
    director->runWithScene(Scene::create());
    int calls = 0;
    // Declared before the hook, which captures it by reference: the id is known only once
    // addFrameHook() returns, and the hook first reads it in its third call.
    Director::HookId id = 0;
    Director* d = director.get();
    id = director->addFrameHook([&] {
        if (++calls == 3) d->removeFrameHook(id);
    });
    int other = 0;
    director->addFrameHook([&other] { ++other; });
    director->advance(10.0 / 60);
    EXPECT_EQ(calls, 3);
    // A hook leaving the list in the middle of a frame must not make its neighbour miss a turn, so
    // this one counts all ten frames.
    EXPECT_EQ(other, 10);
}

TEST(DirectorLoop, RunDrivesFramesFromTheClockUntilTheWindowCloses) {
    auto director = makeDirector();
    director->runWithScene(Scene::create());
    int frames = 0;
    director->addFrameHook([&frames] {
        if (++frames == 5) {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            // The quit event goes into SDL's queue, where run() finds it; the loop must end
            // without a sixth frame.
            SDL_PushEvent(&quit);
        }
    });
    EXPECT_EQ(director->run(), 0);
    EXPECT_EQ(frames, 5);
    // The test steps no frames itself, so any virtual time here was added by run().
    EXPECT_GT(director->virtualTime(), 0);
    EXPECT_EQ(director->runningScene(), nullptr);
}

TEST(DirectorView, WindowTitleAndFrameSize) {
    auto director = makeDirector(400, 300);
    // The Chinese characters take several bytes each and must come back unchanged.
    director->setWindowTitle("Tavlon 象棋");
    EXPECT_EQ(director->windowTitle(), "Tavlon 象棋");
    EXPECT_EQ(director->frameSize(), (Size{400, 300}));
}

}  // namespace
}  // namespace platform
