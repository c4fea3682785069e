/*
 * Links nodes by hand into small trees and checks how a child is appended, how long a line of
 * moves is and where a climb towards the root stops. Siblings hang together through their brother
 * links, with the parent pointing at the first. Some trees are left half linked, because the
 * methods have to work from the links that are there.
 */
#include <gtest/gtest.h>

#include "records/MoveNode.h"

namespace records {
namespace {

TEST(MoveNode, AddChildLinksFirstAndLastChild) {
    MoveNode parent, a, b, c;
    EXPECT_EQ(MoveNode::addChild(&parent, &a), 1);
    EXPECT_EQ(parent.getChild_first(), &a);
    EXPECT_EQ(parent.getChild_last(), &a);
    EXPECT_EQ(a.getParent(), &parent);

    EXPECT_EQ(MoveNode::addChild(&parent, &b), 1);
    EXPECT_EQ(MoveNode::addChild(&parent, &c), 1);
    EXPECT_EQ(parent.getChild_first(), &a);
    EXPECT_EQ(parent.getChild_last(), &c);
    EXPECT_EQ(a.getBrother(), &b);
    EXPECT_EQ(b.getBrother(), &c);
    EXPECT_EQ(c.getParent(), &parent);
    EXPECT_EQ(MoveNode::addChild(nullptr, &c), 0);
}

TEST(MoveNode, AddChildAppendsAfterChainWithoutChildLast) {
    // A tree read from a record has no child_last; appending must still go to the end.
    MoveNode parent, a, b, c;
    parent.setChild_first(&a);
    a.setBrother(&b);
    MoveNode::addChild(&parent, &c);
    EXPECT_EQ(b.getBrother(), &c);
    // If c were put straight after the first child, b would drop out of the chain.
    EXPECT_EQ(a.getBrother(), &b);
}

TEST(MoveNode, ChainNumCountsFirstChildren) {
    MoveNode root, m1, m2, alt;
    EXPECT_EQ(root.getChainNum(), 1);
    root.setChild_first(&m1);
    m1.setChild_first(&m2);
    m1.setBrother(&alt);  // alternatives are not on the chain
    EXPECT_EQ(root.getChainNum(), 3);
    EXPECT_EQ(m2.getChainNum(), 1);
}

TEST(MoveNode, TraverseNodeFindsParentOfFirstBranchingNode) {
    MoveNode root, m1, m2, m3;
    m1.setParent(&root);
    m2.setParent(&m1);
    m3.setParent(&m2);
    EXPECT_EQ(MoveNode::traverseNode(&m3), nullptr);  // no alternative anywhere: off the root

    MoveNode other;
    m1.setBrother(&other);
    // The climb passes m3 and m2, finds the brother on m1 and returns m1's parent.
    EXPECT_EQ(MoveNode::traverseNode(&m3), &root);
    // The flag alone marks a branch, with no brother linked, and the starting node itself is
    // looked at first.
    m3.setMore_brother(true);
    EXPECT_EQ(MoveNode::traverseNode(&m3), &m2);
}

}  // namespace
}  // namespace records
