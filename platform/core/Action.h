#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/core/Geometry.h"

namespace platform {

class Node;

// An action changes its target node over virtual time. Nodes own their actions; the director
// steps them once per frame while the node is in the running scene.
class Action {
  public:
    virtual ~Action() = default;

    // Called when the action begins on `target` (again, for each pass of a repeat).
    virtual void start(Node& target) { target_ = &target; }
    // Advances by dt seconds; returns the part of dt left over once the action has finished, so
    // a sequence can hand it to the next step and land on exact virtual times.
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;
    // Total length in seconds; negative for actions that never end.
    virtual float duration() const = 0;

    int tag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

  protected:
    Node* target_ = nullptr;

  private:
    int tag_ = -1;
};

using ActionPtr = std::unique_ptr<Action>;

// Base of the actions that run for a fixed time and map it onto progress 0..1.
class IntervalAction : public Action {
  public:
    explicit IntervalAction(float duration) : duration_(duration < 0 ? 0 : duration) {}
    void start(Node& target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    float duration() const override { return duration_; }

  protected:
    virtual void update(float progress) = 0;

  private:
    float duration_;
    double elapsed_ = 0;
    bool done_ = false;
};

class DelayTime final : public IntervalAction {
  public:
    static ActionPtr create(float seconds);
    explicit DelayTime(float seconds) : IntervalAction(seconds) {}

  protected:
    void update(float) override {}
};

class FadeTo : public IntervalAction {
  public:
    static ActionPtr create(float seconds, std::uint8_t opacity);
    FadeTo(float seconds, std::uint8_t opacity) : IntervalAction(seconds), to_(opacity) {}
    void start(Node& target) override;

  protected:
    void update(float progress) override;

  private:
    std::uint8_t from_ = 0;
    std::uint8_t to_;
};

struct FadeIn {
    static ActionPtr create(float seconds) { return FadeTo::create(seconds, 255); }
};
struct FadeOut {
    static ActionPtr create(float seconds) { return FadeTo::create(seconds, 0); }
};

class MoveTo final : public IntervalAction {
  public:
    static ActionPtr create(float seconds, Vec2 to);
    MoveTo(float seconds, Vec2 to) : IntervalAction(seconds), to_(to) {}
    void start(Node& target) override;

  protected:
    void update(float progress) override;

  private:
    Vec2 from_;
    Vec2 to_;
};

// Moves by steps of the delta, so two moves at once add up and a position set meanwhile is
// kept.
class MoveBy final : public IntervalAction {
  public:
    static ActionPtr create(float seconds, Vec2 delta);
    MoveBy(float seconds, Vec2 delta) : IntervalAction(seconds), delta_(delta) {}
    void start(Node& target) override;

  protected:
    void update(float progress) override;

  private:
    Vec2 delta_;
    Vec2 from_;  // start, plus every move made by others since
    Vec2 last_;  // the position this action set last
};

class ScaleTo final : public IntervalAction {
  public:
    static ActionPtr create(float seconds, float scale) { return create(seconds, scale, scale); }
    static ActionPtr create(float seconds, float scaleX, float scaleY);
    ScaleTo(float seconds, float sx, float sy) : IntervalAction(seconds), toX_(sx), toY_(sy) {}
    void start(Node& target) override;

  protected:
    void update(float progress) override;

  private:
    float fromX_ = 1, fromY_ = 1;
    float toX_, toY_;
};

// Runs a function once, taking no time.
class CallFunc final : public Action {
  public:
    static ActionPtr create(std::function<void()> fn);
    explicit CallFunc(std::function<void()> fn) : fn_(std::move(fn)) {}
    void start(Node& target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    float duration() const override { return 0; }

  private:
    std::function<void()> fn_;
    bool done_ = false;
};

class Sequence final : public Action {
  public:
    template <class... A>
    static ActionPtr create(A&&... actions) {
        std::vector<ActionPtr> list;
        (list.push_back(std::forward<A>(actions)), ...);
        return createFromList(std::move(list));
    }
    static ActionPtr createFromList(std::vector<ActionPtr> actions);
    explicit Sequence(std::vector<ActionPtr> actions);
    void start(Node& target) override;
    float step(float dt) override;
    bool isDone() const override { return index_ >= actions_.size(); }
    float duration() const override;

  private:
    std::vector<ActionPtr> actions_;
    std::size_t index_ = 0;
};

// Runs its actions side by side; done when the longest is.
class Spawn final : public Action {
  public:
    template <class... A>
    static ActionPtr create(A&&... actions) {
        std::vector<ActionPtr> list;
        (list.push_back(std::forward<A>(actions)), ...);
        return createFromList(std::move(list));
    }
    static ActionPtr createFromList(std::vector<ActionPtr> actions);
    explicit Spawn(std::vector<ActionPtr> actions);
    void start(Node& target) override;
    float step(float dt) override;
    bool isDone() const override;
    float duration() const override;

  private:
    std::vector<ActionPtr> actions_;
};

class Repeat final : public Action {
  public:
    static ActionPtr create(ActionPtr action, unsigned times);
    Repeat(ActionPtr action, unsigned times) : inner_(std::move(action)), times_(times) {}
    void start(Node& target) override;
    float step(float dt) override;
    bool isDone() const override { return !inner_ || count_ >= times_; }
    float duration() const override;

  private:
    ActionPtr inner_;
    unsigned times_;
    unsigned count_ = 0;
};

class RepeatForever final : public Action {
  public:
    static ActionPtr create(ActionPtr action);
    explicit RepeatForever(ActionPtr action) : inner_(std::move(action)) {}
    void start(Node& target) override;
    float step(float dt) override;
    bool isDone() const override { return !inner_; }
    float duration() const override { return -1; }

  private:
    ActionPtr inner_;
};

}  // namespace platform
