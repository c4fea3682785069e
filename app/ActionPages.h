#pragma once

#include <functional>
#include <string_view>

#include "app/TabPage.h"

namespace app {

// A page whose tab is an action (share, rate): the tab does it as it is selected, and the
// page says what the tab is for, with a button that does it again, since tapping the selected
// tab does nothing.
class ActionPage : public TabPage {
  public:
    struct Texts {
        std::string_view name;     // the page's node name
        std::string_view title;    // on the top bar
        std::string_view line;     // what the tab is for
        std::string_view caption;  // of the button
    };
    ActionPage(MainTab& tabs, const Texts& texts, std::function<void()> action);
};

// The second page: sharing the app.
class Tab2 : public ActionPage {
  public:
    explicit Tab2(MainTab& tabs);
};

// The third page: rating the app.
class Tab3 : public ActionPage {
  public:
    explicit Tab3(MainTab& tabs);
};

}  // namespace app
