#pragma once

#include "app/TabPage.h"

namespace app {

// The introduction: what the app offers and how to use it, one tall picture on paper that
// scrolls under the top bar.
class Tab4 : public TabPage {
  public:
    explicit Tab4(MainTab& tabs);
};

}  // namespace app
