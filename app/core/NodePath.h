#pragma once

#include <string_view>

#include "platform/core/Node.h"

namespace app {

// Finds a node by a path of names separated by "/", as tests and the scripted driver address
// what they tap: find(scene, "notice/agree"). Each step looks through the whole subtree of
// the node found so far (nearest first), so a path names only the nodes that matter, not every
// container between them. A step that is a number and matches no name picks, in a list view,
// its item of that index ("list/3"), else the nearest node with that tag. Null when nothing
// matches.
platform::Node* findNode(platform::Node& root, std::string_view path);

}  // namespace app
