/*
 * Builds a scrolling list of library categories and turns a tap on a row into a scene change. The
 * constructor lays out the top bar, a back button and the list, pushes a decoration row and then
 * calls addMyItem() for the ids in kRowCategories. A row carries its category id as the tag of its
 * "feather" picture, and selectedItemEvent() reads it back from there, so the display order can
 * change without touching the lookup. The choice goes into the store before the next scene is
 * opened.
 */
#include "app/Tab1.h"

#include "app/MainTab.h"
#include "app/core/AppContext.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "net/LibraryCategories.h"
#include "platform/controls/Button.h"
#include "platform/controls/ListView.h"
#include "platform/core/Resources.h"

namespace app {
namespace {

constexpr platform::Color3B kHomeListTint{186, 210, 186};
constexpr float kHomeBottomMargin = 20;

}  // namespace

Tab1::Tab1(MainTab& tabs) : TabPage(tabs) {
    setName("home");
    platform::Resources& r = res();
    const float s = frame().s;
    const TopBar bar = addTopBar();
    const platform::Vec2 titleAt = bar.titleAt();
    addFrame(*this, r, "titleHome.png", {titleAt, s, 2});

    auto* menu = addChild(platform::Menu::create(), 3);
    addFrameItem(*menu, r, "btnback.png", kBackTag,
                 {offset(bar.at, -bar.width * s * 0.43f, titleAt.y - bar.at.y), s},
                 [this](platform::MenuItem& item) { buttonCallBack(item); })
        ->setName("back");

    auto list = platform::ListView::create();
    list->setName("categories");
    list->setDirection(platform::ScrollDirection::Vertical);
    list->setBounceEnabled(false);
    list->setScrollBarEnabled(false);
    list->setBackGroundColorType(platform::BackgroundType::Solid);
    list->setColor(kHomeListTint);  // tints the background and, cascading, every row picture
    list->setAnchorPoint({0.5f, 1});
    list->setContentSize(areaSize(bar));
    // The anchor is the list's top middle, so half the scaled bar height below the bar's centre
    // puts the list's upper edge on the bar's lower edge.
    list->setPosition(offset(bar.at, 0, -bar.height * s * 0.5f));
    list->setBottomPadding(kHomeBottomMargin);
    list_ = addChild(std::move(list), 1);

    // A decoration at the top; it holds nothing to press, so it cannot be selected.
    auto decoration = platform::Layout::create();
    // The picture is added first because the row takes its size from it; it is centred once that
    // size is known.
    platform::Sprite* picture = addFrame(*decoration, r, "decorate.png", {{0, 0}, s});
    const platform::Size d = picture->contentSize();
    decoration->setContentSize({d.width * s, d.height * s});
    picture->setPosition(d.width * s * 0.5f, d.height * s * 0.5f);
    list_->pushBackCustomItem(std::move(decoration));

    // The argument is one less than the id: id 12 goes in as 11 and comes out as tag 12 and
    // "itemTitle12.png".
    for (int id : kRowCategories) addMyItem(id - 1);
    list_->addSelectionListener([this](platform::ListView& sender, platform::ListViewEvent event) {
        selectedItemEvent(sender, event);
    });
}

void Tab1::addMyItem(int index) {
    platform::Resources& r = res();
    const float s = frame().s;
    auto row = platform::Layout::create();
    platform::Sprite* background = addFrame(*row, r, "itemBg.png", {{0, 0}, s});
    const platform::Size b = background->contentSize();
    const platform::Size size{b.width * s, b.height * s};
    row->setContentSize(size);
    const platform::Vec2 middle{size.width * 0.5f, size.height * 0.5f};
    background->setPosition(middle);
    background->setName("feather");
    background->setTag(index + 1);
    // Anchored at its left middle, so titles of different widths start at the same x.
    addFrame(*row, r, "itemTitle" + std::to_string(index + 1) + ".png",
             {{size.width * 0.1f, size.height * 0.5f}, s, 1, {0, 0.5f}});
    // Clear, over the whole row, so a tap anywhere on it selects it.
    auto touch = platform::Button::create();
    touch->setScale9Enabled(true);
    touch->setContentSize(size);
    touch->setPosition(middle);
    row->addChild(std::move(touch), 2);
    list_->pushBackCustomItem(std::move(row));
}

void Tab1::selectedItemEvent(platform::ListView& sender, platform::ListViewEvent event) {
    if (event != platform::ListViewEvent::SelectionEnd || tabs().isLeaving()) return;
    // A negative index means no row. The decoration row has no "feather" child, so it ends at the
    // null check below, as does a tag that findCategory() does not know.
    const long index = sender.getCurSelectedIndex();
    const platform::Node* row =
        index < 0 ? nullptr : sender.getItem(static_cast<std::size_t>(index));
    const platform::Node* feather = row ? row->getChildByName("feather") : nullptr;
    const net::LibraryCategory* category = feather ? net::findCategory(feather->tag()) : nullptr;
    if (category == nullptr) return;
    platform::KeyValueStore& st = store();
    st.setString(keys::kCblType, std::to_string(category->id));
    // The folder and both offsets are reset whichever scene follows, so nothing from an earlier
    // category carries over.
    st.setString(keys::kFolder, "0");
    st.setString(keys::kPosCblY, keys::kFreshListOffset);
    st.setString(keys::kPosFolderY, keys::kFreshListOffset);
    tabs().open(category->hasFolders ? scenes::kFolderMenu : scenes::kCblMenu);
}

void Tab1::buttonCallBack(platform::MenuItem& sender) {
    if (sender.tag() == kBackTag) tabs().open(scenes::kMainMenu);
}

}  // namespace app
