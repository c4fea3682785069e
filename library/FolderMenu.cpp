/*
 * Lists a category's folders page by page; choosing one stores its id, which the collection list
 * reads when it starts. Folders are kept in row order, so fillRow and onRowChosen look them up by
 * row number. In one category, new folders also show a red mark and a date, and their names get
 * less room.
 */
#include "library/FolderMenu.h"

#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "library/RowParts.h"
#include "platform/core/Label.h"
#include "platform/core/StoreValues.h"

namespace library {
namespace {

// The one category whose folders carry the mark of new seasons.
constexpr int kEventsCategory = 1;
constexpr platform::Color4B kNewColour{255, 0, 0, 255};

}  // namespace

std::unique_ptr<app::SceneBase> FolderMenu::createScene(app::AppContext& ctx) {
    return build<FolderMenu>(ctx);
}

std::string_view FolderMenu::className() const {
    return app::scenes::kFolderMenu;
}

FolderMenu::FolderMenu(app::AppContext& ctx) : PagedList(ctx, app::keys::kPosFolderY) {}

void FolderMenu::init() {
    // The title, the page requests and the rows all depend on the category, so it is read before
    // the base init.
    category_ = platform::getInt(store(), app::keys::kCblType);
    PagedList::init();
}

float FolderMenu::addTitle(platform::Vec2 barCentre, platform::Size barSize) {
    const platform::Vec2 at{barCentre.x, barCentre.y - 0.1f * barSize.height};
    app::addFrame(*this, res(), categoryFrame("itmtitle", category_), {at, s(), 1})
        ->setName("title");
    return at.y;
}

net::ApiRequest FolderMenu::pageRequest(int page, int size) const {
    return api().getFolderList(category_, page, size);
}

void FolderMenu::appendPage(const net::JsonView& list) {
    auto page = readFolders(list);
    // Stored before appendRows, whose refresh may fill the new rows straight away.
    folders_.insert(folders_.end(), page.begin(), page.end());
    appendRows(static_cast<int>(page.size()));
}

void FolderMenu::fillRow(platform::Node& content, int row) {
    const FolderEntry& folder = folders_[static_cast<std::size_t>(row)];
    const platform::Size size = content.contentSize();
    addRowBackground(content, res(), s());
    const float textX = addCategoryIcon(content, res(), category_, s());
    const bool marked = category_ == kEventsCategory && folder.isNew;
    // A marked row's name stops at 62% of the width to leave room for the mark and date. On a row
    // 500 wide it ends by 310, "NEW" is centred on 340, and the date, at most 70 wide, lies
    // between 360 and 430.
    platform::Label* name = addText(content, folder.name, kNameSize, {textX, 0.5f * size.height},
                                    {0, 0.5f}, (marked ? 0.62f : kTextEnd) * size.width - textX);
    name->setName("name");
    if (!marked) return;
    // Width 0 turns fitting off, so the word is neither shrunk nor cut.
    addText(content, "NEW", kMarkSize, {0.68f * size.width, 0.6f * size.height}, {0.5f, 0.5f}, 0,
            kNewColour)
        ->setName("new");
    addText(content, folder.dateStr, kMarkSize, {0.79f * size.width, 0.6f * size.height},
            {0.5f, 0.5f}, 0.14f * size.width, kNewColour)
        ->setName("date");
}

void FolderMenu::onRowChosen(int row) {
    // CblMenu reads this id to request the folder's collections, and an id of 1 or more makes its
    // back button return here.
    platform::setInt(store(), app::keys::kFolder, folders_[static_cast<std::size_t>(row)].id);
    go(app::scenes::kCblMenu);
}

void FolderMenu::onBack() {
    go(app::scenes::kMainTab);
}

}  // namespace library
