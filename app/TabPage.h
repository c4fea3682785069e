#pragma once

#include <memory>
#include <string_view>

#include "app/core/Layout.h"
#include "platform/core/Node.h"

namespace platform {
class KeyValueStore;
class Label;
class Resources;
class ScrollView;
}  // namespace platform

namespace app {

class AppContext;
class MainTab;

// One page of the tab container, built with it whichever tab is on show. A page is placed by
// the geometry the container stored when it was built: the scene scale, the top of the page
// area and its height, and the height of the tab bar.
class TabPage : public platform::Node {
  public:
    explicit TabPage(MainTab& tabs);

  protected:
    // The stored geometry, read when the page is made.
    struct Frame {
        platform::Vec2 centre;  // of the visible area
        float width = 0;        // visible width
        float s = 1;            // scene scale
        float topY = 0;         // "topy": the top edge of the page area
        float height = 0;       // "bgheight": the page area's height
        float barHeight = 0;    // "btm_height": the tab bar picture's own height
    };
    // The top bar under the top edge; where it is and how high (unscaled).
    struct TopBar {
        platform::Vec2 at;
        float height = 0;
        float width = 0;
        // Where a title goes on it.
        platform::Vec2 titleAt() const { return offset(at, 0, -height * scale * 0.1f); }
        float scale = 1;
    };

    MainTab& tabs() const { return tabs_; }
    AppContext& ctx() const;
    platform::Resources& res() const;
    platform::KeyValueStore& store() const;
    const Frame& frame() const { return frame_; }

    TopBar addTopBar();
    // A page title written on the top bar (the pages without a title picture).
    platform::Label* addTitle(const TopBar& bar, std::string_view text);
    // A scroll view over the page area under the top bar, down to the tab bar; its inner
    // container is `innerHeight` high, or as high as the view when that is more.
    platform::ScrollView* addScrollArea(const TopBar& bar, float innerHeight, int z);
    // The size of the area under the top bar.
    platform::Size areaSize(const TopBar& bar) const;

  private:
    MainTab& tabs_;
    Frame frame_;
};

}  // namespace app
