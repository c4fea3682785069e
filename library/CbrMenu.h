#pragma once

#include <memory>
#include <string_view>

#include "library/LibraryList.h"
#include "library/ListEntries.h"

namespace platform {
class Label;
}

namespace library {

// The games of one collection, all in one answer; a game opens the record viewer with the
// collection, the game's place, the collection's size and title and the game's mark. Back
// leads to the collection list.
class CbrMenu : public LibraryList {
  public:
    static std::unique_ptr<app::SceneBase> createScene(app::AppContext& ctx);
    std::string_view className() const override;
    explicit CbrMenu(app::AppContext& ctx);

  protected:
    void init() override;
    bool usesButtonSheet() const override { return false; }
    float addTitle(platform::Vec2 barCentre, platform::Size barSize) override;
    void requestFirst() override;
    void fillRow(platform::Node& content, int row) override;
    void onRowChosen(int row) override;
    void onBack() override;

  private:
    void onGames(const net::Answer& answer);

    int collection_ = 0;
    GameList games_;
    platform::Label* title_ = nullptr;
    platform::TtfTextMeasure titleMeasure_;
    float titleWidth_ = 0;
};

}  // namespace library
