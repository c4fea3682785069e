/*
 * Checks how findNode follows a slash-separated path through small trees built by hand: by name,
 * by tag, and by position in a list. The expected nodes are raw pointers into a tree that root
 * owns, so they hold only while root lives. Results are compared by pointer, which tells apart
 * nodes of the same name.
 */
#include <gtest/gtest.h>

#include "app/core/NodePath.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"

namespace {

using platform::Node;

// The parent owns the new node; the returned pointer only lets the test build on it and compare.
Node* named(Node& parent, const char* name, int tag = platform::kNoTag) {
    Node* child = parent.addChild(Node::create(), 0, tag);
    child->setName(name);
    return child;
}

TEST(NodePath, FindsByNamesThroughAnyDepthNearestFirst) {
    auto root = Node::create();
    Node* notice = named(*root, "notice");
    Node* menu = named(*notice, "menu");
    Node* accept = named(*menu, "accept", 6);
    // Added before nearClose and one level deeper, so a search that went down the first branch to
    // its end would find this one and fail the test.
    Node* deepClose = named(*named(*menu, "inner"), "close");
    Node* nearClose = named(*notice, "close");
    Node* other = named(*root, "other");
    Node* otherAccept = named(*other, "accept");

    struct Case {
        const char* path;
        Node* found;
    };
    const Case cases[] = {
        {"notice", notice},
        {"notice/accept", accept},       // containers between are skipped
        {"notice/menu/accept", accept},  // or named
        {"notice/close", nearClose},     // the nearer of two
        {"other/accept", otherAccept},   // each step looks inside the last
        {"notice/6", accept},            // a tag, when no name is a number
        {"notice/menu/6", accept},
        {"notice/missing", nullptr},
        {"absent", nullptr},
        {"", root.get()},
    };
    (void)deepClose;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(app::findNode(*root, c.path), c.found);
    }
}

TEST(NodePath, ANumberPicksAListItem) {
    auto root = Node::create();
    auto list = platform::ListView::create();
    list->setName("list");
    std::vector<Node*> rows;
    for (int i = 0; i < 4; ++i)
        rows.push_back(list->pushBackCustomItem(platform::Layout::create({10, 10})));
    // The rows are noted before the list is moved into the tree; moving hands over ownership and
    // leaves the row nodes where they are.
    root->addChild(std::move(list));
    EXPECT_EQ(app::findNode(*root, "list/0"), rows[0]);
    EXPECT_EQ(app::findNode(*root, "list/3"), rows[3]);
    // Four rows make 0 to 3 the valid positions; one past the end and a negative number both find
    // nothing.
    EXPECT_EQ(app::findNode(*root, "list/4"), nullptr);
    EXPECT_EQ(app::findNode(*root, "list/-1"), nullptr);
}

}  // namespace
