/*
 * Lists collections page by page and hands the chosen one to the game list through the settings
 * store. The category and folder read at init shape the title, each page request, the row icons
 * and the way back. Each page's entries are kept in row order, so a row number is also an index
 * into collections_.
 */
#include "library/CblMenu.h"

#include <string>

#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "library/RowParts.h"
#include "platform/core/Label.h"
#include "platform/core/StoreValues.h"

namespace library {

std::unique_ptr<app::SceneBase> CblMenu::createScene(app::AppContext& ctx) {
    return build<CblMenu>(ctx);
}

std::string_view CblMenu::className() const {
    return app::scenes::kCblMenu;
}

CblMenu::CblMenu(app::AppContext& ctx) : PagedList(ctx, app::keys::kPosCblY) {}

void CblMenu::init() {
    // Read before the base init, so the title and the page requests use the stored choice.
    category_ = platform::getInt(store(), app::keys::kCblType);
    folder_ = platform::getInt(store(), app::keys::kFolder);
    PagedList::init();
}

float CblMenu::addTitle(platform::Vec2 barCentre, platform::Size barSize) {
    const platform::Vec2 at{barCentre.x, barCentre.y - 0.1f * barSize.height};
    app::addFrame(*this, res(), categoryFrame("itmtitle", category_), {at, s(), 1})
        ->setName("title");
    return at.y;
}

net::ApiRequest CblMenu::pageRequest(int page, int size) const {
    return api().getCblList(category_, page, size, folder_);
}

void CblMenu::appendPage(const net::JsonView& list) {
    auto page = readCollections(list);
    // The entries go in before appendRows, which refreshes at once and may call fillRow for the
    // new rows.
    collections_.insert(collections_.end(), page.begin(), page.end());
    appendRows(static_cast<int>(page.size()));
}

void CblMenu::fillRow(platform::Node& content, int row) {
    const CollectionEntry& collection = collections_[static_cast<std::size_t>(row)];
    const platform::Size size = content.contentSize();
    addRowBackground(content, res(), s());
    // Made before the name, because the name's width depends on how wide this right-aligned number
    // turns out.
    platform::Label* count = addText(content, std::to_string(collection.games), kMarkSize + 1,
                                     {kTextEnd * size.width, 0.5f * size.height}, {1, 0.5f});
    count->setName("count");
    const float textX = addCategoryIcon(content, res(), category_, s());
    // The name may run up to 3% of the row's width short of the number's left edge: a gap of 15 on
    // a row 500 wide.
    platform::Label* name =
        addText(content, collection.name, kNameSize, {textX, 0.5f * size.height}, {0, 0.5f},
                (kTextEnd - 0.03f) * size.width - count->contentSize().width - textX);
    name->setName("name");
}

void CblMenu::onRowChosen(int row) {
    // The saved game list position may belong to another collection, so it is reset here. This
    // list's own position was already saved by onSelection.
    store().setString(app::keys::kPosCbrY, app::keys::kFreshListOffset);
    platform::setInt(store(), app::keys::kCblIndex, collections_[static_cast<std::size_t>(row)].id);
    go(app::scenes::kCbrMenu);
}

void CblMenu::onBack() {
    store().setString(app::keys::kPosCblY, app::keys::kFreshListOffset);
    // A folder below 1 means the list was opened without one, so back skips the folder list.
    go(folder_ < 1 ? app::scenes::kMainTab : app::scenes::kFolderMenu);
}

}  // namespace library
