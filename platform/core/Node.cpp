/*
 * Keeps a tree of nodes in which each parent owns its children. setRunning() carries entering and
 * leaving through a subtree, and visit() draws it, handing transform, colour and opacity down from
 * parent to child. updateActions() and updateTimers() step the work attached to a running node.
 * Their callbacks may change the very lists being walked, so entries are only marked dead, and
 * purgeDead() erases them once no pass is under way. Child order is likewise settled late, by
 * sortChildren(), when something needs the draw order.
 */
#include "platform/core/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/core/Director.h"
#include "platform/core/Scene.h"

namespace platform {

// The byte's value means nothing. The shared pointer exists so that weak handles to it expire with
// the node, as LayerMultiplex relies on.
Node::Node() : lifetime_(std::make_shared<char>()) {}

Node::~Node() {
    // Children go first so that none of them sees a half-destroyed parent.
    while (!children_.empty()) {
        // No exit callbacks run on this path: the children are destroyed without a call to
        // setRunning().
        children_.back()->parent_ = nullptr;
        children_.pop_back();
    }
}

bool Node::canAdopt(const Node* child) const {
    if (!child || child->parent_) return false;
    // A node cannot hold one of its own ancestors: the tree would own itself.
    for (const Node* n = this; n; n = n->parent_) {
        if (n == child) return false;
    }
    return true;
}

Node* Node::addChild(std::unique_ptr<Node>&& child, int zOrder, int tag) {
    // A refused child is still the caller's, because nothing has been moved out of the reference
    // yet.
    if (!canAdopt(child.get())) return nullptr;
    Node* raw = child.get();
    raw->parent_ = this;
    raw->zOrder_ = zOrder;
    if (tag != kNoTag) raw->tag_ = tag;
    // The arrival number decides the order among children with equal z, and it survives later
    // changes of z.
    raw->arrival_ = nextArrival_++;
    children_.push_back(std::move(child));
    childrenSorted_ = false;
    // Comes last, so that onEnter() finds the child linked to its parent and can reach the scene.
    if (running_) raw->setRunning(true);
    return raw;
}

std::unique_ptr<Node> Node::takeChild(Node* child) {
    const auto it = std::find_if(children_.begin(), children_.end(),
                                 [child](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    std::unique_ptr<Node> owned = std::move(*it);
    children_.erase(it);
    // The parent link is cut only after this, so onExit() can still reach the scene and director,
    // although the child has already left the parent's list.
    if (owned->running_) owned->setRunning(false);
    owned->parent_ = nullptr;
    return owned;
}

std::unique_ptr<Node> Node::detachChild(Node* child) {
    return takeChild(child);
}

void Node::removeChild(Node* child) {
    // Fetched before takeChild(), which runs exit callbacks. With a director, ownership passes to
    // it; without one the child is destroyed when this function returns.
    Director* d = director();
    std::unique_ptr<Node> owned = takeChild(child);
    if (owned && d) d->release(std::move(owned));
}

void Node::removeChildByTag(int tag) {
    if (Node* child = getChildByTag(tag)) removeChild(child);
}

void Node::removeAllChildren() {
    Director* d = director();
    // Reads the list anew each time round, so a child added by an exit callback is removed too.
    while (!children_.empty()) {
        std::unique_ptr<Node> owned = takeChild(children_.back().get());
        if (d) d->release(std::move(owned));
    }
}

void Node::removeFromParent() {
    if (parent_) parent_->removeChild(this);
}

Node* Node::getChildByTag(int tag) const {
    // With duplicate tags the first in stored order wins, and sortChildren() can change that
    // order.
    for (const auto& c : children_) {
        if (c->tag_ == tag) return c.get();
    }
    return nullptr;
}

Node* Node::getChildByName(std::string_view name) const {
    for (const auto& c : children_) {
        if (c->name_ == name) return c.get();
    }
    return nullptr;
}

std::vector<Node*> Node::children() const {
    // Sorts a list of pointers and leaves the stored order alone, so callers may add or remove
    // children while going through the result.
    std::vector<Node*> out;
    out.reserve(children_.size());
    for (const auto& c : children_) out.push_back(c.get());
    std::stable_sort(out.begin(), out.end(), [](const Node* l, const Node* r) {
        return l->zOrder_ != r->zOrder_ ? l->zOrder_ < r->zOrder_ : l->arrival_ < r->arrival_;
    });
    return out;
}

void Node::setLocalZOrder(int z) {
    zOrder_ = z;
    // Only marks the order as stale; the sorting waits for the next walk in draw order, so many
    // changes cost one sort.
    if (parent_) parent_->childrenSorted_ = false;
}

void Node::sortChildren() {
    if (childrenSorted_) return;
    std::stable_sort(children_.begin(), children_.end(), [](const auto& l, const auto& r) {
        return l->zOrder_ != r->zOrder_ ? l->zOrder_ < r->zOrder_ : l->arrival_ < r->arrival_;
    });
    childrenSorted_ = true;
}

Affine Node::nodeToParentTransform() const {
    // Rotation is clockwise in a y-up space, hence the negated angle. Quarter turns are
    // exact, so a node turned by one stays axis-aligned and draws as crisply as an upright one.
    float cs = 1, sn = 0;
    const float quarters = rotation_ / 90.0f;
    if (quarters == std::floor(quarters) && std::isfinite(quarters)) {
        static constexpr float kCos[4] = {1, 0, -1, 0}, kSin[4] = {0, -1, 0, 1};
        // Adding 4 brings negative turns into range: -90 degrees is -1 quarter, which gives index
        // 3, and 90 degrees gives index 1 with cos 0 and sin -1.
        const int q = static_cast<int>(std::fmod(quarters, 4.0f) + 4) % 4;
        cs = kCos[q], sn = kSin[q];
    } else {
        const float rad = -rotation_ * std::numbers::pi_v<float> / 180.0f;
        cs = std::cos(rad), sn = std::sin(rad);
    }
    // Scale is applied before rotation, so a node is stretched along its own axes.
    Affine m{cs * scaleX_, sn * scaleX_, -sn * scaleY_, cs * scaleY_, 0, 0};
    const float ax = anchor_.x * contentSize_.width;
    const float ay = anchor_.y * contentSize_.height;
    // Shifts the map so that the anchor lands on the position. Size 100 x 40, anchor {0.5, 0.5},
    // scale 2 and position {200, 100} give a shift of {100, 60}, and the anchor point {50, 20}
    // maps to {200, 100}.
    m.tx = position_.x - (m.a * ax + m.c * ay);
    m.ty = position_.y - (m.b * ax + m.d * ay);
    return m;
}

Affine Node::nodeToWorldTransform() const {
    Affine m = nodeToParentTransform();
    // Each parent multiplies from the left, since its transform applies after those below it.
    for (const Node* p = parent_; p; p = p->parent_) m = p->nodeToParentTransform() * m;
    return m;
}

Vec2 Node::convertToNodeSpace(Vec2 world) const {
    // A node scaled to nothing has no inverse; inverse() then gives the all-zero map, and every
    // point becomes {0, 0}.
    return nodeToWorldTransform().inverse().apply(world);
}

Vec2 Node::convertToWorldSpace(Vec2 local) const {
    return nodeToWorldTransform().apply(local);
}

Rect Node::boundingBox() const {
    // The box is in the parent's space. A 100 x 50 node turned by 90 degrees, with anchor and
    // position at zero, gives origin {0, -100} and size 50 x 100.
    const Affine m = nodeToParentTransform();
    const Vec2 corners[4] = {m.apply({0, 0}), m.apply({contentSize_.width, 0}),
                             m.apply({0, contentSize_.height}),
                             m.apply({contentSize_.width, contentSize_.height})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Vec2& c : corners) {
        x0 = std::min(x0, c.x), x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y), y1 = std::max(y1, c.y);
    }
    return {{x0, y0}, {x1 - x0, y1 - y0}};
}

bool Node::hitTest(Vec2 world) const {
    const Affine m = nodeToWorldTransform();
    // Without this test the all-zero inverse would send every point to {0, 0}, which lies inside
    // the box, and the node would catch every touch.
    if (m.a * m.d - m.b * m.c == 0) return false;  // scaled to nothing: nothing to hit
    return Rect{{0, 0}, contentSize_}.contains(m.inverse().apply(world));
}

bool Node::isVisibleInTree() const {
    for (const Node* n = this; n; n = n->parent_) {
        if (!n->visible_) return false;
    }
    return true;
}

std::uint8_t Node::displayedOpacity() const {
    std::uint8_t o = opacity_;
    for (const Node* p = parent_; p; p = p->parent_) {
        // A parent that does not cascade is passed over, but those above it still count, as in
        // visit(). 128 under a cascading parent of 128 gives 64.
        if (p->cascadeOpacity_) o = mul8(o, p->opacity_);
    }
    return o;
}

Color3B Node::displayedColor() const {
    Color3B c = color_;
    for (const Node* p = parent_; p; p = p->parent_) {
        if (p->cascadeColor_) {
            c = {mul8(c.r, p->color_.r), mul8(c.g, p->color_.g), mul8(c.b, p->color_.b)};
        }
    }
    return c;
}

// --- actions ------------------------------------------------------------------------------

Action* Node::runAction(ActionPtr action) {
    if (!action) return nullptr;
    Action* raw = action.get();
    // Started before it joins the list, so an action started from inside start() lands ahead of
    // this one.
    raw->start(*this);
    actions_.push_back({std::move(action)});
    return raw;
}

void Node::stopAction(const Action* action) {
    for (auto& a : actions_) {
        // Compares addresses without following the pointer, so an action that is no longer in the
        // list is simply not found.
        if (a.action.get() == action) a.dead = true;
    }
    purgeDead();
}

void Node::stopActionByTag(int tag) {
    for (auto& a : actions_) {
        if (!a.dead && a.action->tag() == tag) {
            // Stops only the first live action with the tag; others sharing it go on.
            a.dead = true;
            break;
        }
    }
    purgeDead();
}

void Node::stopAllActions() {
    for (auto& a : actions_) a.dead = true;
    purgeDead();
}

Action* Node::getActionByTag(int tag) const {
    for (const auto& a : actions_) {
        if (!a.dead && a.action->tag() == tag) return a.action.get();
    }
    return nullptr;
}

std::size_t Node::runningActionCount() const {
    return static_cast<std::size_t>(
        std::count_if(actions_.begin(), actions_.end(), [](const auto& a) { return !a.dead; }));
}

void Node::updateActions(float dt) {
    ++updating_;
    // Actions started during this pass wait for the next frame.
    const std::size_t n = actions_.size();
    // Checks running_ each time, so an action that takes the node out of the tree ends the pass.
    for (std::size_t i = 0; i < n && running_; ++i) {
        if (actions_[i].dead) continue;
        // step() may start actions and make the list reallocate. The action object itself stays
        // put, so this pointer holds, while the entry is looked up again by index.
        Action* a = actions_[i].action.get();
        a->step(dt);
        if (a->isDone()) actions_[i].dead = true;
    }
    --updating_;
    purgeDead();
}

// --- scheduled callbacks ------------------------------------------------------------------

void Node::schedule(std::function<void(float)> fn, float interval, std::string key) {
    // Replaces a timer with the same key, and must come before the key is moved away below.
    unschedule(key);
    timers_.push_back({std::move(key), std::move(fn), std::max(0.0f, interval), 0, false, false});
}

void Node::scheduleOnce(std::function<void(float)> fn, float delay, std::string key) {
    unschedule(key);
    timers_.push_back({std::move(key), std::move(fn), std::max(0.0f, delay), 0, true, false});
}

void Node::unschedule(std::string_view key) {
    for (auto& t : timers_) {
        if (t.key == key) t.dead = true;
    }
    purgeDead();
}

void Node::unscheduleAll() {
    for (auto& t : timers_) t.dead = true;
    purgeDead();
}

bool Node::isScheduled(std::string_view key) const {
    return std::any_of(timers_.begin(), timers_.end(),
                       [key](const Timer& t) { return !t.dead && t.key == key; });
}

void Node::updateTimers(float dt) {
    // Virtual time can be stepped in float frames; a tiny tolerance keeps 6 x (1/60) from
    // missing a 0.1 s interval.
    constexpr double kTolerance = 1e-5;
    ++updating_;
    // Timers added by a callback lie beyond this count and wait for the next pass.
    const std::size_t n = timers_.size();
    for (std::size_t i = 0; i < n && running_; ++i) {
        if (timers_[i].dead) continue;
        timers_[i].elapsed += dt;
        if (timers_[i].elapsed + kTolerance < timers_[i].interval) continue;
        // The callback gets all the time gathered since the last call was counted off, not the
        // nominal interval.
        const float passed = static_cast<float>(timers_[i].elapsed);
        // Copy the callback: it may unschedule or reschedule itself, which edits the list.
        std::function<void(float)> fn = timers_[i].fn;
        if (timers_[i].once) {
            // Marked before the call, so the callback already sees itself as unscheduled and can
            // schedule the same key again.
            timers_[i].dead = true;
        } else if (timers_[i].interval > 0) {
            // Keeps the remainder so that a steady timer does not drift, but fires once however
            // long the frame was: 0.25 s against an interval of 0.1 s makes one call and leaves
            // 0.05 s. The max() stops the tolerance from leaving a negative time.
            timers_[i].elapsed = std::max(
                0.0, std::fmod(timers_[i].elapsed + kTolerance, timers_[i].interval) - kTolerance);
        } else {
            timers_[i].elapsed = 0;
        }
        fn(passed);
    }
    --updating_;
    purgeDead();
}

void Node::purgeDead() {
    // Erasing during a pass would shift the entries its index still has to reach. The outermost
    // pass purges when it ends.
    if (updating_ > 0) return;
    std::erase_if(actions_, [](const RunningAction& a) { return a.dead; });
    std::erase_if(timers_, [](const Timer& t) { return t.dead; });
}

// --- input --------------------------------------------------------------------------------

void Node::addTouchListener(TouchListener listener) {
    // Held by shared pointer, so whoever holds a copy of it keeps the listener alive even after
    // removeAllListeners().
    touchListeners_.push_back(std::make_shared<TouchListener>(std::move(listener)));
}

void Node::addKeyListener(KeyListener listener) {
    keyListeners_.push_back(std::make_shared<KeyListener>(std::move(listener)));
}

void Node::removeAllListeners() {
    touchListeners_.clear();
    keyListeners_.clear();
}

// --- lifetime -----------------------------------------------------------------------------

Scene* Node::scene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return const_cast<Node*>(root)->asScene();
}

Director* Node::director() const {
    const Scene* s = scene();
    // Null while the node is not under a scene, so callers must test the result.
    return s ? s->director() : nullptr;
}

void Node::onEnter() {}
void Node::onExit() {}

void Node::setRunning(bool running) {
    if (running_ == running) return;
    // Set before the callbacks, so a nested call with the same value returns at once. A child
    // added in onEnter() is started by addChild(), and the loop below then passes over it.
    running_ = running;
    if (running) {
        onEnter();
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->setRunning(true);
    } else {
        // Children leave before their parent, the reverse of entering. The loop goes by index
        // because callbacks may change the list.
        for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->setRunning(false);
        onExit();
    }
}

void Node::enterTree() {
    setRunning(true);
}
void Node::exitTree() {
    setRunning(false);
}

// --- drawing ------------------------------------------------------------------------------

void Node::visit(Renderer& renderer, const Affine& parentWorld, Color3B parentColor,
                 float parentOpacity) {
    if (!visible_) return;
    // Opacity travels down as a float from 0 to 1 and is rounded only for this node's tint, so
    // rounding errors do not pile up with depth. An opacity of 128 under 0.5 gives an alpha of 64.
    const float shownOpacity = parentOpacity * opacity_ / 255.0f;
    // Nothing below a transparent node that cascades can show.
    if (shownOpacity <= 0 && cascadeOpacity_) return;
    // Must come before the loops, which rely on children with negative z standing first.
    sortChildren();
    const Affine world = parentWorld * nodeToParentTransform();
    const Color3B shown{mul8(color_.r, parentColor.r), mul8(color_.g, parentColor.g),
                        mul8(color_.b, parentColor.b)};
    const Color4B tint{shown.r, shown.g, shown.b,
                       static_cast<std::uint8_t>(std::lround(shownOpacity * 255))};
    // A node that does not cascade hands on what it received, so its own colour is left out but
    // its parents' still reaches the children.
    const Color3B passColor = cascadeColor_ ? shown : parentColor;
    const float passOpacity = cascadeOpacity_ ? shownOpacity : parentOpacity;
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) {
        children_[i]->visit(renderer, world, passColor, passOpacity);
    }
    // Children with negative z are already drawn and so lie behind this node. An alpha of 0 skips
    // only the node's own drawing.
    if (tint.a > 0) draw(renderer, world, tint);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, world, passColor, passOpacity);
}

void Node::forEachInDrawOrder(const std::function<void(Node&)>& fn) {
    // The same order as visit(), but hidden and transparent nodes are included, so fn must check
    // for itself if that matters.
    sortChildren();
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->zOrder_ < 0; ++i) {
        children_[i]->forEachInDrawOrder(fn);
    }
    fn(*this);
    for (; i < children_.size(); ++i) children_[i]->forEachInDrawOrder(fn);
}

}  // namespace platform
