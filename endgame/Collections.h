#pragma once

#include <span>
#include <string_view>

namespace endgame {

// The six puzzle collections of the menu, in button order. The server's ids do not follow
// the captions' order: the fourth button is collection 6 and the sixth collection 4.
struct Collection {
    int tag;  // the menu button's tag
    std::string_view caption;
    int id;
};
inline constexpr Collection kCollections[] = {
    {1, "适情雅趣", 1}, {2, "实用残局", 2}, {3, "车马专题", 3},
    {4, "精妙残局", 6}, {5, "残局宝典", 5}, {6, "残局江湖", 4},
};
inline constexpr int kFirstCollection = 1;
inline constexpr int kLastCollection = 6;

}  // namespace endgame
