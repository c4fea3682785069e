#pragma once

#include <array>

#include "app/TabPage.h"

namespace platform {
class ListView;
enum class ListViewEvent;
class MenuItem;
}  // namespace platform

namespace app {

// The home page: the entry to the game-record library, a list of its twelve categories under
// a decoration row. A category opens its folder list or, for categories without folders, its
// collection list, each starting afresh at the top.
class Tab1 : public TabPage {
  public:
    static constexpr int kBackTag = 1;
    // The categories in the order the list shows them.
    static constexpr std::array<int, 12> kRowCategories = {1, 12, 6, 4, 3, 5, 7, 8, 10, 11, 2, 9};

    explicit Tab1(MainTab& tabs);

    // Appends the row of the category with id index + 1.
    void addMyItem(int index);

  private:
    void selectedItemEvent(platform::ListView& sender, platform::ListViewEvent event);
    void buttonCallBack(platform::MenuItem& sender);

    platform::ListView* list_ = nullptr;
};

}  // namespace app
