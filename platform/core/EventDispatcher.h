#pragma once

#include <map>
#include <memory>
#include <vector>

#include "platform/core/Input.h"

namespace platform {

class Node;

// Delivers touches and keys to the listeners of a scene graph. A touch goes to listeners
// top-most first (reverse drawing order); the ones whose onBegan claims it follow it to its
// end, unless their node is gone. Hidden nodes take no new touches.
class EventDispatcher {
  public:
    void touchBegan(Node& root, const Touch& touch);
    void touchMoved(const Touch& touch);
    void touchEnded(const Touch& touch);
    void touchCancelled(const Touch& touch);
    // Tells every claimant that its touches are over (the scene is going away).
    void cancelAll();

    void keyPressed(Node& root, int keyCode);
    void keyReleased(Node& root, int keyCode);

  private:
    struct Claim {
        std::weak_ptr<TouchListener> listener;
        std::weak_ptr<const void> nodeLifetime;
        Node* node = nullptr;
    };
    enum class Phase { Moved, Ended, Cancelled };

    void finish(const Touch& touch, Phase phase);
    void keyEvent(Node& root, int keyCode, bool pressed);

    std::map<int, std::vector<Claim>> claims_;
};

}  // namespace platform
