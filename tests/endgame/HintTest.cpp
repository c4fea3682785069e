// The puzzle hint without a screen: the count kept per puzzle, and the engine's move searched
// on a worker of its own.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "endgame/HintSearch.h"
#include "endgame/Progress.h"

namespace endgame {
namespace {

// A stored entry reads collection,level,count and entries are joined by a bar. Adding to
// "6,3,2|1,7,1" for collection 1, level 7 raises only that last number, and a puzzle without an
// entry gets one at the end with count 1. Text that is no entry keeps its place, but empty pieces
// between bars are dropped. A count of 0 is not read as an entry either, so "6,3,0" stays and a
// new "6,3,1" is appended.
TEST(HintCountsTest, CountsPerPuzzleAndKeepsWhatItCannotRead) {
    struct Case {
        const char* stored;
        int collection, level;
        int before;
        const char* after;
    };
    const Case cases[] = {
        {"", 6, 3, 0, "6,3,1"},
        {"6,3,1", 6, 3, 1, "6,3,2"},
        {"6,3,2|1,7,1", 1, 7, 1, "6,3,2|1,7,2"},
        {"6,3,2", 6, 4, 0, "6,3,2|6,4,1"},
        {"junk|6,3,x|6,3,1", 6, 3, 1, "junk|6,3,x|6,3,2"},
        {"||6,3,1|", 6, 3, 1, "6,3,2"},
        {"6,3,0|-1,2,3", 6, 3, 0, "6,3,0|-1,2,3|6,3,1"},
    };
    for (const Case& c : cases) {
        HintCounts hints = HintCounts::parse(c.stored);
        EXPECT_EQ(hints.count(c.collection, c.level), c.before) << c.stored;
        hints.add(c.collection, c.level);
        EXPECT_EQ(hints.text(), c.after) << c.stored;
        // The written text must parse back to the raised count, even with unreadable entries still
        // in it.
        EXPECT_EQ(HintCounts::parse(hints.text()).count(c.collection, c.level), c.before + 1);
    }
    HintCounts hints = HintCounts::parse("6,3,1");
    hints.add(0, 3);
    hints.add(6, -1);
    EXPECT_EQ(hints.text(), "6,3,1") << "no puzzle, no count";
}

// An engine that answers a set move once it is let go, or whatever it is told when stopped.
class HeldEngine final : public match::MatchEngine {
  public:
    explicit HeldEngine(engine::Move90 move) : move_(move) {}
    void newGame() override {}
    std::optional<match::Judgement> judge(std::string_view, int) override { return {}; }
    // Blocks the calling thread until release() or stop(). The wait gives up the mutex, so both
    // can get in from another thread; if both have happened, the stop wins.
    engine::Move90 search(std::string_view text, int level) override {
        std::unique_lock lock(mutex_);
        searched = std::string(text);
        this->level = level;
        // The predicate reads the flags, so a release or stop that arrives before the search
        // begins is not lost.
        wake_.wait(lock, [&] { return released_ || stopped_; });
        return stopped_ ? engine::NO_MOVE90 : move_;
    }
    // The flag is not cleared again: after one stop, later searches return NO_MOVE90 at once.
    void stop() override {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        wake_.notify_all();
    }
    void release() {
        std::lock_guard lock(mutex_);
        released_ = true;
        wake_.notify_all();
    }
    std::string searched;
    int level = 0;

  private:
    engine::Move90 move_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool released_ = false;
    bool stopped_ = false;
};

// Polls take() every millisecond, since the answer comes from another thread. An empty result
// means ten seconds passed without one, which differs from an answer of NO_MOVE90.
std::optional<engine::Move90> waitForAnswer(HintSearch& hint) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
        if (auto answer = hint.take()) return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return std::nullopt;
}

TEST(HintSearchTest, AnswersOnceWhenTheSearchEnds) {
    auto owned = std::make_unique<HeldEngine>(4660);
    // The reference outlives the move of the pointer, because hint then owns the engine; use it
    // only while hint exists.
    HeldEngine& engine = *owned;
    HintSearch hint(std::move(owned));
    EXPECT_FALSE(hint.pending());
    EXPECT_FALSE(hint.take().has_value()) << "nothing asked";
    hint.start("4k4/9/9/9/9/9/9/9/4P4/3K5 w", 6);
    EXPECT_TRUE(hint.pending());
    EXPECT_FALSE(hint.take().has_value()) << "still searching";
    engine.release();
    EXPECT_EQ(waitForAnswer(hint), 4660);
    EXPECT_FALSE(hint.pending());
    EXPECT_FALSE(hint.take().has_value()) << "taken once";
    EXPECT_EQ(engine.searched, "4k4/9/9/9/9/9/9/9/4P4/3K5 w");
    EXPECT_EQ(engine.level, 6);
}

// Neither engine here is released, so a cancel or destructor that failed to stop the search would
// hang the test at the join.
TEST(HintSearchTest, CancelStopsAndJoinsTheSearchAndDropsItsAnswer) {
    HintSearch hint(std::make_unique<HeldEngine>(4660));
    hint.start("position", 6);
    hint.cancel();  // returns only once the search has
    EXPECT_FALSE(hint.pending());
    EXPECT_FALSE(hint.take().has_value());
    // The object's end while a search runs stops it too.
    auto later = std::make_unique<HintSearch>(std::make_unique<HeldEngine>(1));
    later->start("position", 6);
    later.reset();
}

TEST(HintSearchTest, NoMoveIsAnAnswerToo) {
    auto owned = std::make_unique<HeldEngine>(engine::NO_MOVE90);
    HeldEngine& engine = *owned;
    HintSearch hint(std::move(owned));
    hint.start("position", 6);
    engine.release();
    EXPECT_EQ(waitForAnswer(hint), engine::NO_MOVE90);
}

}  // namespace
}  // namespace endgame
