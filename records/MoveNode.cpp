/*
 * Links nodes into the first-child / next-sibling tree and walks it with loops instead of
 * recursion, so a long game costs no stack.
 */
#include "records/MoveNode.h"

namespace records {

int MoveNode::addChild(MoveNode* parent, MoveNode* child) {
    if (parent == nullptr || child == nullptr) return 0;
    if (parent->getChild_first() == nullptr) {
        parent->setChild_first(child);
    } else if (MoveNode* last = parent->getChild_last()) {
        last->setBrother(child);
    } else {
        // A tree read from a record has no child_last: find the end of the chain instead.
        MoveNode* end = parent->getChild_first();
        while (end->getBrother() != nullptr) end = end->getBrother();
        end->setBrother(child);
    }
    // Every branch ends here, so the search for the end of a chain runs once at most and the next
    // append to this parent uses child_last.
    parent->setChild_last(child);
    child->setParent(parent);
    return 1;
}

MoveNode* MoveNode::traverseNode(MoveNode* node) {
    for (MoveNode* n = node; n != nullptr; n = n->getParent())
        if (n->getMore_brother() || n->getBrother() != nullptr) return n->getParent();
    return nullptr;
}

int MoveNode::getChainNum() const {
    int count = 1;
    for (const MoveNode* n = getChild_first(); n != nullptr; n = n->getChild_first()) ++count;
    return count;
}

}  // namespace records
