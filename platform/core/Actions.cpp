/*
 * Changes nodes over time by moving, scaling and fading them, and combines such actions in order,
 * side by side or in loops. start stores the node and resets progress, so it must come before
 * step, which advances by one frame and returns the time it did not need. Interval actions turn
 * elapsed time into progress for update. The containers step their inner actions and give up early
 * once the node has left the running scene.
 */
#include <algorithm>
#include <cmath>

#include "platform/core/Action.h"
#include "platform/core/Node.h"

namespace platform {

namespace {

// A step that lands within this of the end counts as the end: virtual time moves in float
// frames, and 30 x (1/60) must finish a 0.5 s fade.
constexpr double kTolerance = 1e-5;

std::uint8_t lerp8(std::uint8_t from, std::uint8_t to, float t) {
    // The difference is a signed int, so fading down works: from 255 to 0 at 0.25 gives 191.25,
    // stored as 191.
    return static_cast<std::uint8_t>(std::lround(from + (to - from) * t));
}

}  // namespace

void IntervalAction::start(Node& target) {
    Action::start(target);
    elapsed_ = 0;
    done_ = false;
}

float IntervalAction::step(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    // A zero duration ends here on the first step, so the division below cannot meet it. The final
    // update gets exactly 1 whatever the overshoot: a 0.5 s action at 0.4 s, stepped by 0.2 s,
    // ends on its target and returns about 0.1 s.
    if (elapsed_ + kTolerance >= duration_) {
        update(1.0f);
        done_ = true;
        return static_cast<float>(std::max(0.0, elapsed_ - duration_));
    }
    update(static_cast<float>(elapsed_ / duration_));
    return 0;
}

ActionPtr DelayTime::create(float seconds) {
    return std::make_unique<DelayTime>(seconds);
}

ActionPtr FadeTo::create(float seconds, std::uint8_t opacity) {
    return std::make_unique<FadeTo>(seconds, opacity);
}

void FadeTo::start(Node& target) {
    IntervalAction::start(target);
    // Read at start rather than at construction, so a fade later in a sequence begins from the
    // opacity that earlier steps left.
    from_ = target.opacity();
}

void FadeTo::update(float t) {
    target_->setOpacity(lerp8(from_, to_, t));
}

ActionPtr MoveTo::create(float seconds, Vec2 to) {
    return std::make_unique<MoveTo>(seconds, to);
}

void MoveTo::start(Node& target) {
    IntervalAction::start(target);
    from_ = target.position();
}

void MoveTo::update(float t) {
    target_->setPosition(from_ + (to_ - from_) * t);
}

ActionPtr MoveBy::create(float seconds, Vec2 delta) {
    return std::make_unique<MoveBy>(seconds, delta);
}

void MoveBy::start(Node& target) {
    IntervalAction::start(target);
    from_ = last_ = target.position();
}

void MoveBy::update(float t) {
    // Whatever moved the node since our last step moves our path along with it.
    from_ = from_ + (target_->position() - last_);
    // With a delta of 100 from x = 0, half way sets x to 50. If something else then moves the node
    // to 60, from_ becomes 10 and the move ends at 110.
    last_ = from_ + delta_ * t;
    target_->setPosition(last_);
}

ActionPtr ScaleTo::create(float seconds, float scaleX, float scaleY) {
    return std::make_unique<ScaleTo>(seconds, scaleX, scaleY);
}

void ScaleTo::start(Node& target) {
    IntervalAction::start(target);
    fromX_ = target.scaleX();
    fromY_ = target.scaleY();
}

void ScaleTo::update(float t) {
    target_->setScale(fromX_ + (toX_ - fromX_) * t, fromY_ + (toY_ - fromY_) * t);
}

ActionPtr CallFunc::create(std::function<void()> fn) {
    return std::make_unique<CallFunc>(std::move(fn));
}

void CallFunc::start(Node& target) {
    Action::start(target);
    done_ = false;
}

float CallFunc::step(float dt) {
    if (done_) return dt;
    // Marked before the call, so the function cannot run twice in one pass even if it leads back
    // into step.
    done_ = true;
    if (fn_) fn_();
    // The call uses no time, so the next action in a sequence gets the whole frame.
    return dt;
}

// --- Sequence -----------------------------------------------------------------------------

ActionPtr Sequence::createFromList(std::vector<ActionPtr> actions) {
    return std::make_unique<Sequence>(std::move(actions));
}

Sequence::Sequence(std::vector<ActionPtr> actions) {
    // Null entries are dropped here, which lets the loops below use each entry unchecked. A
    // sequence left empty counts as done at once.
    for (auto& a : actions) {
        if (a) actions_.push_back(std::move(a));
    }
}

void Sequence::start(Node& target) {
    Action::start(target);
    index_ = 0;
    // Later actions are started only when step reaches them, so they read the node as their
    // predecessors left it.
    if (!actions_.empty()) actions_[0]->start(target);
}

float Sequence::step(float dt) {
    float left = dt;
    // One frame can pass through several actions. With a 0.1 s delay before a 0.5 s move, a first
    // frame of 0.25 s finishes the delay and puts the other 0.15 s into the move.
    while (index_ < actions_.size()) {
        left = actions_[index_]->step(left);
        if (!actions_[index_]->isDone()) return 0;
        ++index_;
        // A call-back may have taken the node out of the scene: the rest must not run.
        if (!target_->isRunning()) return 0;
        if (index_ < actions_.size()) actions_[index_]->start(*target_);
    }
    return left;
}

float Sequence::duration() const {
    float total = 0;
    for (const auto& a : actions_) {
        // One endless action makes the whole sequence endless.
        if (a->duration() < 0) return -1;
        total += a->duration();
    }
    return total;
}

// --- Spawn --------------------------------------------------------------------------------

ActionPtr Spawn::createFromList(std::vector<ActionPtr> actions) {
    return std::make_unique<Spawn>(std::move(actions));
}

Spawn::Spawn(std::vector<ActionPtr> actions) {
    for (auto& a : actions) {
        if (a) actions_.push_back(std::move(a));
    }
}

void Spawn::start(Node& target) {
    Action::start(target);
    for (auto& a : actions_) a->start(target);
}

float Spawn::step(float dt) {
    float left = dt;
    for (auto& a : actions_) {
        if (a->isDone()) continue;
        // Each action gets the full dt because they run in parallel, and the smallest remainder
        // belongs to the one that finished last. Lengths of 0.1 s and 0.2 s in a 0.25 s frame
        // leave 0.15 s and 0.05 s, so 0.05 s is passed on.
        left = std::min(left, a->step(dt));
        if (!target_->isRunning()) return 0;
    }
    return isDone() ? left : 0;
}

bool Spawn::isDone() const {
    return std::all_of(actions_.begin(), actions_.end(), [](const auto& a) { return a->isDone(); });
}

float Spawn::duration() const {
    float longest = 0;
    for (const auto& a : actions_) {
        if (a->duration() < 0) return -1;
        longest = std::max(longest, a->duration());
    }
    return longest;
}

// --- Repeat -------------------------------------------------------------------------------

ActionPtr Repeat::create(ActionPtr action, unsigned times) {
    return std::make_unique<Repeat>(std::move(action), times);
}

void Repeat::start(Node& target) {
    Action::start(target);
    count_ = 0;
    if (inner_ && times_ > 0) inner_->start(target);
}

float Repeat::step(float dt) {
    float left = dt;
    // Several passes may fit into one frame: 0.1 s repeated three times, given 0.25 s, completes
    // two passes and puts 0.05 s into the third.
    while (!isDone()) {
        left = inner_->step(left);
        if (!inner_->isDone()) return 0;
        ++count_;
        if (!target_->isRunning()) return 0;
        if (isDone()) break;
        inner_->start(*target_);
    }
    return left;
}

float Repeat::duration() const {
    if (!inner_) return 0;
    const float d = inner_->duration();
    return d < 0 ? -1 : d * static_cast<float>(times_);
}

ActionPtr RepeatForever::create(ActionPtr action) {
    return std::make_unique<RepeatForever>(std::move(action));
}

void RepeatForever::start(Node& target) {
    Action::start(target);
    if (inner_) inner_->start(target);
}

float RepeatForever::step(float dt) {
    if (!inner_) return dt;
    float left = dt;
    // Time left over from one pass goes into the next within the same frame, so a loop does not
    // fall behind the clock.
    for (;;) {
        left = inner_->step(left);
        if (!inner_->isDone()) return 0;
        if (!target_->isRunning()) return 0;
        inner_->start(*target_);
        // An inner action that takes no time would spin forever: once per frame is enough.
        if (inner_->duration() <= 0 || left <= 0) return 0;
    }
}

}  // namespace platform
