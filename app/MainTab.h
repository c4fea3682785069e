#pragma once

#include <array>
#include <memory>
#include <string_view>

#include "app/core/SceneBase.h"

namespace platform {
class LayerMultiplex;
class RadioButton;
class RadioButtonGroup;
enum class RadioButtonEvent;
}  // namespace platform

namespace app {

// The tab container: a bar of five tab buttons at the bottom and one page above it per tab
// (home, share, rate, introduction, account). The share and rate tabs act as they are
// selected: the share dialog opens, the host is asked to rate the app. The container measures
// the page area once and stores it ("topy", "bgheight", "btm_height") for the pages and the
// library lists, and remembers the tab on show ("curLayerPos") across visits.
class MainTab : public SceneBase {
  public:
    using SceneBase::SceneBase;
    static constexpr int kTabCount = 5;
    static constexpr int kFirstTabTag = 11;  // tags 11 to 15 for tabs 1 to 5
    static constexpr int kShareTabTag = 12;
    static constexpr int kRateTabTag = 13;
    static constexpr int kBarZ = 100;
    static constexpr int kTabButtonZ = 101;
    static constexpr int kDialogZ = 201;

    static std::unique_ptr<SceneBase> createScene(AppContext& ctx);
    std::string_view className() const override;

    int currentTab() const { return current_; }
    // What the pages build on.
    AppContext& context() const { return ctx(); }
    // For the pages: leaves the container for another scene (later calls are ignored).
    void open(std::string_view sceneName) { go(sceneName); }
    // The share dialog over the container (the share tab, and the share page's button).
    void openShareDialog();

  protected:
    void init() override;
    void onBack() override;

  private:
    void addTabBar(platform::Vec2 c, float s, float bottom);
    void onChangedRadioButtonBoomBgSelect(platform::RadioButton& button,
                                          platform::RadioButtonEvent event);

    int current_ = 0;
    float countdown_ = 0;
    platform::RadioButtonGroup* tabs_ = nullptr;
    std::array<platform::RadioButton*, kTabCount> buttons_{};
    platform::LayerMultiplex* pages_ = nullptr;
};

}  // namespace app
