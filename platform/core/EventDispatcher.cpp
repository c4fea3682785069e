/*
 * Finds the listeners for touches and keys by walking the node tree, then calls them in reverse
 * drawing order. A touch's begin settles who claims it, and its later phases go to those claimants
 * without another walk. Handlers may change the tree or start other touches, so delivery works on
 * copies and checks that a node still lives before using it.
 */
#include "platform/core/EventDispatcher.h"

#include "platform/core/Node.h"

namespace platform {

namespace {

template <class Listener>
struct Target {
    Node* node;
    std::weak_ptr<const void> lifetime;
    std::shared_ptr<Listener> listener;
};

// The lifetime must be tested first: once it has expired, `node` dangles and may not be
// dereferenced.
bool stillThere(Node* node, const std::weak_ptr<const void>& lifetime) {
    return !lifetime.expired() && node->isRunning();
}

}  // namespace

void EventDispatcher::touchBegan(Node& root, const Touch& touch) {
    std::vector<Target<TouchListener>> targets;
    root.forEachInDrawOrder([&targets](Node& n) {
        for (const auto& l : n.touchListeners()) targets.push_back({&n, n.lifetime(), l});
    });
    // A new begin replaces claims left under the same id, without a cancel.
    claims_.erase(touch.id);
    // Top-most first; a listener's own node order breaks ties (later added first).
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        // Checked just before each call, since an earlier handler may have removed or hidden this
        // node.
        if (!stillThere(it->node, it->lifetime) || !it->node->isVisibleInTree()) continue;
        if (!it->listener->onBegan || !it->listener->onBegan(touch)) continue;
        claims_[touch.id].push_back({it->listener, it->lifetime, it->node});
        // If A and B both claim and B swallows, the claims are A and B, and a listener beneath B
        // is never asked.
        if (it->listener->swallowTouches) break;
    }
    if (claims_[touch.id].empty()) claims_.erase(touch.id);
}

void EventDispatcher::touchMoved(const Touch& touch) {
    finish(touch, Phase::Moved);
}
void EventDispatcher::touchEnded(const Touch& touch) {
    finish(touch, Phase::Ended);
}
void EventDispatcher::touchCancelled(const Touch& touch) {
    finish(touch, Phase::Cancelled);
}

void EventDispatcher::finish(const Touch& touch, Phase phase) {
    const auto found = claims_.find(touch.id);
    if (found == claims_.end()) return;
    // Copy: a handler may start or end other touches.
    const std::vector<Claim> claims = found->second;
    // Erased before the handlers run, so claims made by a handler for a new touch with this id
    // survive.
    if (phase != Phase::Moved) claims_.erase(found);
    for (const Claim& c : claims) {
        const auto listener = c.listener.lock();
        if (!listener || !stillThere(c.node, c.nodeLifetime)) continue;
        const auto& fn = phase == Phase::Moved   ? listener->onMoved
                         : phase == Phase::Ended ? listener->onEnded
                                                 : listener->onCancelled;
        if (fn) fn(touch);
    }
}

void EventDispatcher::cancelAll() {
    // Taking the map out first means handlers see no open claims. The cancel carries just the id,
    // and goes to claimants whose node is alive even if it is no longer running.
    auto all = std::move(claims_);
    claims_.clear();
    for (auto& [id, claims] : all) {
        for (const Claim& c : claims) {
            const auto listener = c.listener.lock();
            if (!listener || c.nodeLifetime.expired() || !listener->onCancelled) continue;
            Touch t;
            t.id = id;
            listener->onCancelled(t);
        }
    }
}

void EventDispatcher::keyPressed(Node& root, int keyCode) {
    keyEvent(root, keyCode, true);
}
void EventDispatcher::keyReleased(Node& root, int keyCode) {
    keyEvent(root, keyCode, false);
}

// Keys have no claiming or swallowing: each listener whose node is still running is called, on
// hidden nodes too.
void EventDispatcher::keyEvent(Node& root, int keyCode, bool pressed) {
    std::vector<Target<KeyListener>> targets;
    root.forEachInDrawOrder([&targets](Node& n) {
        for (const auto& l : n.keyListeners()) targets.push_back({&n, n.lifetime(), l});
    });
    for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
        if (!stillThere(it->node, it->lifetime)) continue;
        const auto& fn = pressed ? it->listener->onPressed : it->listener->onReleased;
        if (fn) fn(keyCode);
    }
}

}  // namespace platform
