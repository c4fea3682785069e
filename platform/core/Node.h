#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Action.h"
#include "platform/core/Geometry.h"
#include "platform/core/Input.h"

namespace platform {

class Director;
class Renderer;
class Scene;

inline constexpr int kNoTag = -1;

// A node of the scene graph. A parent owns its children; scenes hold plain pointers to the
// children they keep talking to. Actions, scheduled callbacks and listeners belong to the node
// and die with it, so nothing of a destroyed node can run.
class Node {
  public:
    Node();
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    static std::unique_ptr<Node> create() { return std::make_unique<Node>(); }

    // --- tree -------------------------------------------------------------------------------
    // Adds a child and returns it. A child that cannot be added (null, already in a tree, or
    // an ancestor of this node) is left with the caller and null is returned.
    Node* addChild(std::unique_ptr<Node>&& child, int zOrder = 0, int tag = kNoTag);
    template <class T>
    T* addChild(std::unique_ptr<T>&& child, int zOrder = 0, int tag = kNoTag) {
        if (!canAdopt(child.get())) return nullptr;
        return static_cast<T*>(addChild(std::unique_ptr<Node>(std::move(child)), zOrder, tag));
    }
    bool canAdopt(const Node* child) const;
    // Takes a child out of the tree and hands it back; its actions and schedules pause.
    std::unique_ptr<Node> detachChild(Node* child);
    // Removes and destroys. Inside a frame or an event the memory is released at the end of it,
    // but the node stops at once: none of its actions, schedules or listeners run again.
    void removeChild(Node* child);
    void removeChildByTag(int tag);
    void removeAllChildren();
    void removeFromParent();

    Node* getChildByTag(int tag) const;
    Node* getChildByName(std::string_view name) const;
    // Children in drawing order (z-order, then insertion order).
    std::vector<Node*> children() const;
    std::size_t childCount() const { return children_.size(); }
    Node* parent() const { return parent_; }

    void setLocalZOrder(int z);
    int localZOrder() const { return zOrder_; }
    void setTag(int tag) { tag_ = tag; }
    int tag() const { return tag_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& name() const { return name_; }

    // --- geometry ---------------------------------------------------------------------------
    void setPosition(Vec2 p) { position_ = p; }
    void setPosition(float x, float y) { position_ = {x, y}; }
    void setPositionX(float x) { position_.x = x; }
    void setPositionY(float y) { position_.y = y; }
    Vec2 position() const { return position_; }
    // Relative to the content size: (0,0) bottom-left, (0.5,0.5) the middle.
    void setAnchorPoint(Vec2 a) { anchor_ = a; }
    Vec2 anchorPoint() const { return anchor_; }
    virtual void setContentSize(Size s) { contentSize_ = s; }
    Size contentSize() const { return contentSize_; }
    void setScale(float s) { scaleX_ = scaleY_ = s; }
    void setScale(float sx, float sy) { scaleX_ = sx, scaleY_ = sy; }
    void setScaleX(float s) { scaleX_ = s; }
    void setScaleY(float s) { scaleY_ = s; }
    float scaleX() const { return scaleX_; }
    float scaleY() const { return scaleY_; }
    // Degrees, clockwise.
    void setRotation(float degrees) { rotation_ = degrees; }
    float rotation() const { return rotation_; }

    Affine nodeToParentTransform() const;
    Affine nodeToWorldTransform() const;
    Vec2 convertToNodeSpace(Vec2 world) const;
    Vec2 convertToWorldSpace(Vec2 local) const;
    // The content rectangle mapped into the parent's space (its axis-aligned bounds).
    Rect boundingBox() const;
    // Whether a world point falls inside this node's content rectangle.
    bool hitTest(Vec2 world) const;

    // --- appearance -------------------------------------------------------------------------
    void setVisible(bool v) { visible_ = v; }
    bool isVisible() const { return visible_; }
    // Visible itself and through every ancestor.
    bool isVisibleInTree() const;
    // Opacity and colour cascade: a node shows its own value times the value its parent passes
    // down, which is the parent's shown value when the parent cascades (the default; a colour
    // layer does not, its colour is its fill's) and else what the parent was passed itself.
    void setOpacity(std::uint8_t o) { opacity_ = o; }
    std::uint8_t opacity() const { return opacity_; }
    std::uint8_t displayedOpacity() const;
    void setColor(Color3B c) { color_ = c; }
    Color3B color() const { return color_; }
    Color3B displayedColor() const;
    void setCascadeOpacityEnabled(bool on) { cascadeOpacity_ = on; }
    bool isCascadeOpacityEnabled() const { return cascadeOpacity_; }
    void setCascadeColorEnabled(bool on) { cascadeColor_ = on; }
    bool isCascadeColorEnabled() const { return cascadeColor_; }

    // --- actions ----------------------------------------------------------------------------
    Action* runAction(ActionPtr action);
    void stopAction(const Action* action);
    void stopActionByTag(int tag);
    void stopAllActions();
    Action* getActionByTag(int tag) const;
    std::size_t runningActionCount() const;

    // --- scheduled callbacks ----------------------------------------------------------------
    // Calls `fn(elapsed)` every `interval` seconds (every frame when 0) while the node is in the
    // running scene. Scheduling a key again replaces its callback and interval.
    void schedule(std::function<void(float)> fn, float interval, std::string key);
    void scheduleOnce(std::function<void(float)> fn, float delay, std::string key);
    void unschedule(std::string_view key);
    void unscheduleAll();
    bool isScheduled(std::string_view key) const;

    // --- input ------------------------------------------------------------------------------
    void addTouchListener(TouchListener listener);
    void addKeyListener(KeyListener listener);
    void removeAllListeners();

    // --- lifetime ---------------------------------------------------------------------------
    // Expires when the node is destroyed: asynchronous work checks it before calling back.
    std::weak_ptr<const void> lifetime() const { return lifetime_; }
    // Whether the node is part of the scene that the director runs.
    bool isRunning() const { return running_; }
    // The director of the running scene this node belongs to, or null.
    Director* director() const;
    Scene* scene() const;

    virtual Scene* asScene() { return nullptr; }
    virtual void onEnter();
    virtual void onExit();

    // --- used by the director ---------------------------------------------------------------
    // Marks the subtree as (no longer) part of the running scene, calling onEnter/onExit.
    void enterTree();
    void exitTree();
    // parentOpacity is 0..1.
    void visit(Renderer& renderer, const Affine& parentWorld, Color3B parentColor,
               float parentOpacity);
    void updateTimers(float dt);
    void updateActions(float dt);
    bool hasTimersOrActions() const { return !timers_.empty() || !actions_.empty(); }
    const std::vector<std::shared_ptr<TouchListener>>& touchListeners() const {
        return touchListeners_;
    }
    const std::vector<std::shared_ptr<KeyListener>>& keyListeners() const { return keyListeners_; }
    // Walks the subtree in drawing order, calling fn on each node at the point it draws itself.
    void forEachInDrawOrder(const std::function<void(Node&)>& fn);

  protected:
    // Draws the node's own content. `world` maps node space to design space; `tint` is the
    // displayed colour with the displayed opacity as alpha.
    virtual void draw(Renderer&, const Affine& /*world*/, Color4B /*tint*/) {}

  private:
    struct Timer {
        std::string key;
        std::function<void(float)> fn;
        float interval = 0;
        double elapsed = 0;
        bool once = false;
        bool dead = false;
    };
    struct RunningAction {
        ActionPtr action;
        bool dead = false;
    };

    void sortChildren();
    void setRunning(bool running);
    void purgeDead();
    std::unique_ptr<Node> takeChild(Node* child);

    std::vector<std::unique_ptr<Node>> children_;
    Node* parent_ = nullptr;
    int zOrder_ = 0;
    std::uint64_t arrival_ = 0;
    std::uint64_t nextArrival_ = 0;
    bool childrenSorted_ = true;
    int tag_ = kNoTag;
    std::string name_;

    Vec2 position_;
    Vec2 anchor_;
    Size contentSize_;
    float scaleX_ = 1, scaleY_ = 1;
    float rotation_ = 0;
    bool visible_ = true;
    std::uint8_t opacity_ = 255;
    Color3B color_;
    bool cascadeOpacity_ = true;
    bool cascadeColor_ = true;
    bool running_ = false;

    std::vector<RunningAction> actions_;
    std::vector<Timer> timers_;
    int updating_ = 0;
    std::vector<std::shared_ptr<TouchListener>> touchListeners_;
    std::vector<std::shared_ptr<KeyListener>> keyListeners_;
    std::shared_ptr<const void> lifetime_;
};

}  // namespace platform
