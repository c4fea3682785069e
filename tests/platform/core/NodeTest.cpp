/*
 * Builds small node trees without a Director or a scene and checks child order and ownership,
 * transforms, hit tests, inherited appearance and bounding boxes. Parents own their children, so
 * the tests watch nodes through the plain pointers addChild returns and, where a node is
 * destroyed, through lifetime tokens. The transform table drives one parameterised test that maps
 * each point to world space and back. The appearance tests compare a node's own values with the
 * displayed ones, which also depend on its ancestors.
 */
#include <gtest/gtest.h>

#include "platform/core/Node.h"
#include "tests/support/CaseName.h"

namespace platform {
namespace {

TEST(NodeTree, ChildrenDrawInZOrderThenInsertionOrder) {
    Node root;
    Node* a = root.addChild(Node::create(), 2);
    Node* b = root.addChild(Node::create(), -1);
    Node* c = root.addChild(Node::create(), 2);
    Node* d = root.addChild(Node::create(), 0);
    EXPECT_EQ(root.children(), (std::vector<Node*>{b, d, a, c}));
    // Changing z re-sorts the existing child: a moves from 2 to 5 and so passes c, which had
    // followed it at equal z.
    a->setLocalZOrder(5);
    EXPECT_EQ(root.children(), (std::vector<Node*>{b, d, c, a}));
}

TEST(NodeTree, FindsAndRemovesByTagAndName) {
    Node root;
    Node* tagged = root.addChild(Node::create(), 0, 7);
    auto named = Node::create();
    named->setName("board");
    Node* board = root.addChild(std::move(named));
    EXPECT_EQ(root.getChildByTag(7), tagged);
    EXPECT_EQ(root.getChildByName("board"), board);
    EXPECT_EQ(root.getChildByTag(8), nullptr);

    // Taken while the node is alive; after the removal tagged dangles and only the token may be
    // asked.
    const auto token = tagged->lifetime();
    root.removeChildByTag(7);
    EXPECT_TRUE(token.expired()) << "outside a running scene removal destroys at once";
    EXPECT_EQ(root.childCount(), 1u);
    root.removeChildByTag(7);  // nothing left with that tag: no effect
    board->removeFromParent();
    EXPECT_EQ(root.childCount(), 0u);
}

TEST(NodeTree, RejectsNullAndAlreadyParentedChildren) {
    Node root;
    EXPECT_EQ(root.addChild(std::unique_ptr<Node>()), nullptr);
    Node* child = root.addChild(Node::create());
    // Detaching hands ownership back to the caller, so the child survives without a parent and can
    // be hung elsewhere.
    auto detached = root.detachChild(child);
    ASSERT_EQ(detached.get(), child);
    EXPECT_EQ(child->parent(), nullptr);
    Node other;
    EXPECT_EQ(other.addChild(std::move(detached)), child);
    EXPECT_EQ(child->parent(), &other);

    // A subtree cannot be hung below itself.
    auto top = Node::create();
    Node* below = top->addChild(Node::create())->addChild(Node::create());
    Node* topRaw = top.get();
    // top is the grandparent of below. Accepting it would close a ring of nodes that own each
    // other, with no owner outside.
    EXPECT_EQ(below->addChild(std::move(top)), nullptr);
    // std::move is only a cast, so top keeps its node unless addChild really takes it.
    ASSERT_EQ(top.get(), topRaw) << "a refused child stays with the caller";
    EXPECT_EQ(topRaw->parent(), nullptr);
    auto plain = Node::create();
    EXPECT_EQ(plain->addChild(std::move(top)), topRaw);
}

TEST(NodeTree, LifetimeExpiresWithTheSubtree) {
    auto root = Node::create();
    Node* leaf = root->addChild(Node::create())->addChild(Node::create());
    const auto token = leaf->lifetime();
    EXPECT_FALSE(token.expired());
    // Destroys the middle node and the leaf along with the root; leaf itself is not touched again.
    root.reset();
    EXPECT_TRUE(token.expired());
}

struct TransformCase {
    const char* name;
    Vec2 position;
    Vec2 anchor;
    float scale;
    float rotation;
    Vec2 local;
    Vec2 world;
};

// gtest finds this by argument-dependent lookup and uses it to print the parameter in place of its
// raw bytes.
void PrintTo(const TransformCase& c, std::ostream* out) {
    *out << c.name << ": (" << c.local.x << ", " << c.local.y << ") to (" << c.world.x << ", "
         << c.world.y << ")";
}

class NodeTransform : public ::testing::TestWithParam<TransformCase> {};

TEST_P(NodeTransform, MapsNodeSpaceToWorldAndBack) {
    const TransformCase& c = GetParam();
    Node parent;
    parent.setPosition(10, 20);
    Node* n = parent.addChild(Node::create());
    n->setContentSize({40, 20});
    n->setPosition(c.position);
    n->setAnchorPoint(c.anchor);
    n->setScale(c.scale);
    n->setRotation(c.rotation);
    // For "scaled about the anchor", (40, 20) less the anchor offset (20, 10) is (20, 10), doubled
    // (40, 20), and the parent's (10, 20) brings it to (50, 40).
    const Vec2 w = n->convertToWorldSpace(c.local);
    EXPECT_NEAR(w.x, c.world.x, 1e-3) << c.name;
    EXPECT_NEAR(w.y, c.world.y, 1e-3) << c.name;
    // Starts from the table's world point, not from w, so matching errors in the two directions
    // cannot cancel out.
    const Vec2 back = n->convertToNodeSpace(c.world);
    EXPECT_NEAR(back.x, c.local.x, 1e-3) << c.name;
    EXPECT_NEAR(back.y, c.local.y, 1e-3) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NodeTransform,
    ::testing::Values(
        TransformCase{"plain", {5, 5}, {0, 0}, 1, 0, {1, 2}, {16, 27}},
        TransformCase{"anchored middle", {5, 5}, {0.5f, 0.5f}, 1, 0, {20, 10}, {15, 25}},
        TransformCase{"scaled about the anchor", {0, 0}, {0.5f, 0.5f}, 2, 0, {40, 20}, {50, 40}},
        // Clockwise: the local x axis turns to point down.
        TransformCase{"rotated 90 clockwise", {0, 0}, {0, 0}, 1, 90, {10, 0}, {10, 10}},
        TransformCase{"rotated 180 about middle", {0, 0}, {0.5f, 0.5f}, 1, 180, {0, 0}, {30, 30}}),
    [](const auto& info) { return tavlon_test::caseName(info.param.name); });

// Quarter turns map axes onto axes exactly, so the renderer can blit a turned picture (a
// board seen from the other side) instead of drawing it as triangles.
TEST(NodeTransformQuarterTurns, StayExactlyAxisAligned) {
    // Negative angles and those beyond a full turn count as well: 450 is a quarter turn, -540 a
    // half turn.
    for (const float degrees : {90.0f, 180.0f, 270.0f, -90.0f, 450.0f, -540.0f}) {
        Node n;
        n.setScale(2);
        n.setRotation(degrees);
        const Affine m = n.nodeToParentTransform();
        // Half turns keep a and d, quarter turns keep only b and c. The comparison with 0 is
        // exact, so a tiny sine or cosine residue would fail it.
        EXPECT_TRUE(m.axisAligned() || (m.a == 0 && m.d == 0)) << degrees;
        EXPECT_EQ(std::fabs(m.a) + std::fabs(m.b), 2.0f) << degrees;
    }
    Node half;
    half.setRotation(180);
    EXPECT_TRUE(half.nodeToParentTransform().axisAligned());
    EXPECT_EQ(half.nodeToParentTransform().a, -1.0f);
}

TEST(NodeHitTest, UsesTheContentRectangleInNodeSpace) {
    Node parent;
    parent.setPosition(100, 100);
    parent.setScale(2);
    Node* n = parent.addChild(Node::create());
    n->setContentSize({10, 10});
    n->setAnchorPoint({0.5f, 0.5f});
    n->setRotation(45);
    EXPECT_TRUE(n->hitTest({100, 100}));
    // The corner of the unrotated box is outside once the box is turned 45 degrees.
    EXPECT_FALSE(n->hitTest({109.5f, 109.5f}));
    EXPECT_TRUE(n->hitTest({100, 113}));  // the turned box reaches 5*sqrt2*2 = 14.1 up
    // A zero scale has no inverse transform, so no point can be mapped back into node space.
    n->setScale(0);
    EXPECT_FALSE(n->hitTest({100, 100})) << "a node scaled to nothing cannot be hit";
}

TEST(NodeAppearance, OpacityAndColourCascadeThroughAncestors) {
    Node root;
    root.setOpacity(128);
    root.setColor({255, 0, 255});
    Node* mid = root.addChild(Node::create());
    mid->setOpacity(128);
    Node* leaf = mid->addChild(Node::create());
    leaf->setColor({100, 200, 255});
    // 128 * 128 / 255 is about 64.3, shown as 64; the leaf's own 255 changes nothing. Colours
    // multiply per channel in the same way, so the root's zero green removes the leaf's 200.
    EXPECT_EQ(leaf->displayedOpacity(), 64);
    EXPECT_EQ(leaf->displayedColor(), (Color3B{100, 0, 255}));
    EXPECT_EQ(leaf->opacity(), 255) << "a node's own value stays its own";
}

TEST(NodeAppearance, ANodeThatDoesNotCascadeKeepsItsValuesToItself) {
    Node root;
    root.setOpacity(128);
    Node* veil = root.addChild(Node::create());
    veil->setOpacity(28);
    veil->setColor({166, 166, 166});
    // Stops the veil's own 28 and grey from reaching its children, while the root's 128 still
    // passes through to the popup.
    veil->setCascadeOpacityEnabled(false);
    veil->setCascadeColorEnabled(false);
    Node* popup = veil->addChild(Node::create());
    EXPECT_EQ(popup->displayedOpacity(), 128) << "the root still cascades past the veil";
    EXPECT_EQ(popup->displayedColor(), (Color3B{255, 255, 255}));
    // The veil still inherits from above: 128 * 28 / 255 is about 14.
    EXPECT_EQ(veil->displayedOpacity(), 14);
}

TEST(NodeAppearance, VisibleInTreeNeedsEveryAncestorVisible) {
    Node root;
    Node* leaf = root.addChild(Node::create())->addChild(Node::create());
    EXPECT_TRUE(leaf->isVisibleInTree());
    leaf->parent()->setVisible(false);
    // isVisible reads the node's own flag, which hiding the parent leaves alone.
    EXPECT_TRUE(leaf->isVisible());
    EXPECT_FALSE(leaf->isVisibleInTree());
}

TEST(NodeBoundingBox, CoversTheTransformedContent) {
    Node n;
    n.setContentSize({20, 10});
    n.setAnchorPoint({0.5f, 0.5f});
    n.setPosition(50, 50);
    // Only x is doubled: 20 x 10 becomes 40 x 10 around the anchor at (50, 50), giving 30 to 70
    // across and 45 to 55 up.
    n.setScale(2, 1);
    const Rect box = n.boundingBox();
    EXPECT_FLOAT_EQ(box.minX(), 30);
    EXPECT_FLOAT_EQ(box.maxX(), 70);
    EXPECT_FLOAT_EQ(box.minY(), 45);
    EXPECT_FLOAT_EQ(box.maxY(), 55);
}

}  // namespace
}  // namespace platform
