#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The twelve shelves of the game-record library, as the app sends them ("cblType") and the
// server files its collections under them. The server's import, the pictures of the home
// list and list titles, and the home page's choice between the folder and the collection list
// all read this one table, so what a row says is what the list behind it holds.
namespace net {

struct LibraryCategory {
    int id;                  // "cblType", 1-12
    std::string_view title;  // what the home row and the list's title say
    bool hasFolders;         // opens the folder list first; otherwise the collection list
    std::string_view glyph;  // the one character on the category's list icon
};

// Category ids by what they hold.
namespace category {
inline constexpr int kByEvent = 1;
inline constexpr int kOpenings = 2;
inline constexpr int kMiddlegames = 3;
inline constexpr int kEndgames = 4;
inline constexpr int kMates = 5;
inline constexpr int kShortWins = 6;
inline constexpr int kByDecade = 7;
inline constexpr int kByPlayer = 8;
inline constexpr int kClassicMates = 9;
inline constexpr int kWomen = 10;
inline constexpr int kDraws = 11;
inline constexpr int kByEcco = 12;
}  // namespace category

inline constexpr std::array<LibraryCategory, 12> kLibraryCategories = {{
    {category::kByEvent, "赛事对局", true, "赛"},
    {category::kOpenings, "开局分类", false, "开"},
    {category::kMiddlegames, "中局精选", false, "中"},
    {category::kEndgames, "实战残局", false, "残"},
    {category::kMates, "绝杀名局", false, "杀"},
    {category::kShortWins, "短局速胜", false, "速"},
    {category::kByDecade, "年代名局", false, "年"},
    {category::kByPlayer, "名家对局", true, "名"},
    {category::kClassicMates, "适情雅趣杀法", false, "雅"},
    {category::kWomen, "女子对局", false, "女"},
    {category::kDraws, "和局研究", false, "和"},
    {category::kByEcco, "ECCO开局", false, "码"},
}};

// Ids are 1-12 in table order, so an id is also its row's place.
static_assert([] {
    for (std::size_t i = 0; i < kLibraryCategories.size(); ++i)
        if (kLibraryCategories[i].id != static_cast<int>(i) + 1) return false;
    return true;
}());

// The category of an id, or null for an id outside 1-12.
constexpr const LibraryCategory* findCategory(int id) {
    return id >= 1 && id <= static_cast<int>(kLibraryCategories.size())
               ? &kLibraryCategories[static_cast<std::size_t>(id) - 1]
               : nullptr;
}

}  // namespace net
