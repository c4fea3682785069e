#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "library/ListEntries.h"
#include "library/PagedList.h"

namespace library {

// The folders of a library category (the categories that have folders); a folder opens its
// collections. Back leads to the tab container.
class FolderMenu : public PagedList {
  public:
    static std::unique_ptr<app::SceneBase> createScene(app::AppContext& ctx);
    std::string_view className() const override;
    explicit FolderMenu(app::AppContext& ctx);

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
    std::vector<FolderEntry> folders_;
};

}  // namespace library
