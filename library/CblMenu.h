#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "library/ListEntries.h"
#include "library/PagedList.h"

namespace library {

// The collections of a category, of one folder or of none ("folder" 0); a collection opens
// its games. Back leads to the folder list, or to the tab container when there is no folder.
class CblMenu : public PagedList {
  public:
    static std::unique_ptr<app::SceneBase> createScene(app::AppContext& ctx);
    std::string_view className() const override;
    explicit CblMenu(app::AppContext& ctx);

  protected:
    void init() override;
    float addTitle(platform::Vec2 barCentre, platform::Size barSize) override;
    net::ApiRequest pageRequest(int page, int size) const override;
    void appendPage(const net::JsonView& list) override;
    void fillRow(platform::Node& content, int row) override;
    void onRowChosen(int row) override;
    void onBack() override;

  private:
    int category_ = 0;
    int folder_ = 0;
    std::vector<CollectionEntry> collections_;
};

}  // namespace library
