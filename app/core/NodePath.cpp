/*
 * Resolves a path one step at a time, moving from the node found so far to a match below it. A
 * step is tried as a name first and as a number only when no name fits. Each step settles on its
 * nearest match and never goes back, so "a/b" fails if the nearest "a" has no "b", even when
 * another "a" has one.
 */
#include "app/core/NodePath.h"

#include <charconv>
#include <deque>
#include <optional>

#include "platform/controls/ListView.h"

namespace app {
namespace {

std::optional<int> asNumber(std::string_view text) {
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be a number that fits an int: "12" gives 12, while "12a", "+3" and an
    // empty text give nothing.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Breadth first, so the nearest match wins over a deeper one.
template <class Test>
platform::Node* nearest(platform::Node& from, Test test) {
    std::deque<platform::Node*> queue;
    // The search starts with the children, so the starting node itself never matches.
    for (platform::Node* child : from.children()) queue.push_back(child);
    while (!queue.empty()) {
        platform::Node* node = queue.front();
        queue.pop_front();
        if (test(*node)) return node;
        for (platform::Node* child : node->children()) queue.push_back(child);
    }
    return nullptr;
}

platform::Node* byIndexOrTag(platform::Node& from, int number) {
    if (auto* list = dynamic_cast<platform::ListView*>(&from)) {
        // An index outside the list gives null and does not fall back to a search by tag.
        return number >= 0 && static_cast<std::size_t>(number) < list->itemCount()
                   ? list->getItem(static_cast<std::size_t>(number))
                   : nullptr;
    }
    return nearest(from, [number](const platform::Node& n) { return n.tag() == number; });
}

}  // namespace

platform::Node* findNode(platform::Node& root, std::string_view path) {
    platform::Node* node = &root;
    while (node != nullptr && !path.empty()) {
        const auto slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        // Empty steps are skipped, so "/a//b" means "a/b", and an empty path returns the root.
        if (step.empty()) continue;
        platform::Node* found =
            nearest(*node, [step](const platform::Node& n) { return n.name() == step; });
        if (found == nullptr) {
            if (const auto number = asNumber(step)) found = byIndexOrTag(*node, *number);
        }
        node = found;
    }
    return node;
}

}  // namespace app
