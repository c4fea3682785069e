/*
 * Builds a demo screen with four tabs that show a list, a scroll view, a web view and a menu. Each
 * tab is a full page in one multiplex layer, under a shared title bar and above a row of radio
 * buttons. Tab taps and the policy row of the account page meet in showTab, which keeps buttons,
 * page and title in step, while the other events are reported by toast. The raw pointers kept here
 * refer to nodes owned by the scene tree. The pages, the title and the tab group must all exist
 * before the first showTab.
 */
#include "DemoScene.h"

#include <array>
#include <utility>
#include <vector>

#include "DemoPictures.h"
#include "SamplePolicy.h"
#include "platform/controls/Button.h"
#include "platform/controls/Menu.h"
#include "platform/core/Action.h"

namespace demo {

using namespace platform;

namespace {

// Sizes are in points with y growing upwards. The tab bar takes 0 to 60, the page area 60 to 584
// (kPageHeight is 524) and the title bar 584 to 640.
constexpr float kWidth = 360;
constexpr float kHeight = 640;
constexpr float kTopBar = 56;
constexpr float kTabBar = 60;
constexpr float kPageTop = kHeight - kTopBar;
constexpr float kPageHeight = kPageTop - kTabBar;
constexpr Color3B kCream{245, 239, 228};
constexpr Color3B kRed{139, 30, 30};
constexpr Color3B kInk{58, 49, 40};
constexpr Color3B kMuted{140, 129, 115};
constexpr Color3B kWhite{255, 255, 255};
constexpr Color3B kCardPressed{238, 230, 218};

struct Category {
    const char* glyph;
    const char* title;
    const char* detail;
};

// The list caption in buildLibrary spells out the count of 12, so it has to change along with this
// table.
constexpr std::array<Category, 12> kCategories{{
    {"古", "古谱精选", "橘中秘 · 梅花谱 · 适情雅趣"},
    {"赛", "全国个人赛", "1956–2013 · 4,812 局"},
    {"甲", "象棋甲级联赛", "历届联赛 · 3,276 局"},
    {"杯", "五羊杯冠军赛", "顶尖高手邀请赛 · 612 局"},
    {"亚", "亚洲锦标赛", "国际大赛 · 958 局"},
    {"布", "布局定式", "中炮 · 屏风马 · 飞相局"},
    {"残", "实用残局", "车马炮杀法 · 1,024 例"},
    {"名", "名家对局", "胡荣华 · 吕钦 · 许银川"},
    {"女", "女子赛事", "全国女子个人赛 · 803 局"},
    {"快", "快棋赛", "电视快棋 · 425 局"},
    {"网", "网络对局", "高手在线对局 · 2,190 局"},
    {"藏", "我的收藏", "已标记的棋局"},
}};

// Titles, kTabs and the pages pushed in build share one order. showTab checks an index against
// this array only, so all three need the same length.
constexpr std::array<const char*, 4> kTabTitles{"棋谱库", "学习说明", "隐私政策", "我的"};
constexpr std::array<std::pair<const char*, const char*>, 4> kTabs{
    {{"谱", "棋谱"}, {"学", "说明"}, {"策", "政策"}, {"帅", "我的"}}};

// A page covers the whole screen, bars included, so its children are placed with the scene's own
// heights such as kPageTop.
std::unique_ptr<Node> pageLayer() {
    auto page = Node::create();
    page->setContentSize({kWidth, kHeight});
    return page;
}

// One library row: a white card with a round badge, a title, a detail line and a chevron.
std::unique_ptr<Layout> categoryRow(Resources& res, const Category& c, int tag) {
    auto row = Layout::create({kWidth - 24, 72});
    auto card = roundedBox({kWidth - 24, 72}, kWhite, 12);
    card->setPosition((kWidth - 24) / 2, 36);
    // The touch listener below keeps this raw pointer. It stays valid because the row owns both
    // the card and the button.
    Node* cardNode = row->addChild(std::move(card));
    // Colour cascades to children, so text sits beside its coloured picture, not inside it.
    auto badge = circle(44, kRed);
    badge->setPosition(38, 36);
    row->addChild(std::move(badge));
    auto glyph = text(res, c.glyph, 20, kWhite);
    glyph->setPosition(38, 36);
    row->addChild(std::move(glyph));
    auto title = text(res, c.title, 16, kInk);
    // Anchoring at the left edge makes every title start at x 74, whatever its width. The badge
    // ends at 60, which leaves a gap of 14.
    title->setAnchorPoint({0, 0.5f});
    title->setPosition(74, 46);
    // The selection listener in buildLibrary finds the title by this name; with another name here,
    // taps on a row would show nothing.
    title->setName("feather");
    title->setTag(tag);
    row->addChild(std::move(title));
    auto detail = text(res, c.detail, 12, kMuted);
    detail->setAnchorPoint({0, 0.5f});
    detail->setPosition(74, 24);
    row->addChild(std::move(detail));
    auto chevron = text(res, "›", 26, Color3B{196, 186, 172});
    chevron->setPosition(kWidth - 44, 38);
    row->addChild(std::move(chevron));
    // The button gets no picture of its own. It spans the whole row and serves to take touches.
    auto button = Button::create();
    button->setScale9Enabled(true);
    button->setContentSize({kWidth - 24, 72});
    button->setPosition((kWidth - 24) / 2, 36);
    // The phase is ignored: each call sets the colour from the current highlight, so press and
    // release go through the same line.
    button->addTouchEventListener([cardNode](Widget& b, TouchPhase) {
        cardNode->setColor(b.isHighlighted() ? kCardPressed : kWhite);
    });
    row->addChild(std::move(button));
    return row;
}

std::unique_ptr<Node> menuRow(Resources& res, std::string_view label, std::string_view value,
                              bool first, bool last) {
    auto row = Node::create();
    row->setContentSize({kWidth - 24, 52});
    auto bg = LayerColor::create({255, 255, 255, 255}, {kWidth - 24, 52});
    row->addChild(std::move(bg));
    // The last row of a group has no separator. The line runs from 16 to 320 in a row 336 wide,
    // which leaves 16 at both ends and stops where the value text ends.
    if (!last) {
        auto line = LayerColor::create({232, 225, 214, 255}, {kWidth - 56, 1});
        line->setPosition(16, 0);
        row->addChild(std::move(line));
    }
    (void)first;
    auto name = text(res, label, 15, kInk);
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(16, 26);
    row->addChild(std::move(name));
    auto right = text(res, value, 14, kMuted);
    right->setAnchorPoint({1, 0.5f});
    right->setPosition(kWidth - 40, 26);
    row->addChild(std::move(right));
    return row;
}

// Returns a plain node with no input handling; buildAccount wraps it in a menu item to make it
// respond. The radius of 24 is half the height, which rounds the ends fully.
std::unique_ptr<Node> wideButton(Resources& res, std::string_view label, Color3B colour,
                                 Color3B textColour) {
    auto button = Node::create();
    button->setContentSize({kWidth - 24, 48});
    auto box = roundedBox({kWidth - 24, 48}, colour, 24);
    box->setPosition((kWidth - 24) / 2, 24);
    button->addChild(std::move(box));
    auto caption = text(res, label, 16, textColour);
    caption->setPosition((kWidth - 24) / 2, 24);
    button->addChild(std::move(caption));
    return button;
}

}  // namespace

std::unique_ptr<DemoScene> DemoScene::create(Director& director) {
    auto scene = std::make_unique<DemoScene>();
    scene->build(director);
    return scene;
}

void DemoScene::build(Director& director) {
    director_ = &director;
    res_ = &director.resources();
    Resources& res = *res_;
    // Depths rise from here: background -10, pages 0, title bar 50 and its text 51, tab bar 100
    // and its buttons 101, toasts 500.
    addChild(LayerColor::create({kCream.r, kCream.g, kCream.b, 255}, {kWidth, kHeight}), -10);

    std::vector<std::unique_ptr<Node>> pages;
    // The position in this vector is the tab index, so the policy page must stay at 2, where the
    // account menu sends showTab.
    pages.push_back(buildLibrary(res));
    pages.push_back(buildIntroduction(res));
    pages.push_back(buildPolicy(res));
    pages.push_back(buildAccount(res));
    pages_ = addChild(LayerMultiplex::create(std::move(pages)), 0);

    auto bar = LayerColor::create({kRed.r, kRed.g, kRed.b, 255}, {kWidth, kTopBar});
    bar->setPosition(0, kPageTop);
    auto accent = LayerColor::create({214, 170, 82, 255}, {kWidth, 2});
    bar->addChild(std::move(accent));
    addChild(std::move(bar), 50);
    // The title is a sibling of the bar, not its child, so the bar's red does not tint the white
    // text.
    auto title = text(res, kTabTitles[0], 18, kWhite);
    title->setPosition(kWidth / 2, kPageTop + kTopBar / 2 + 1);
    title_ = addChild(std::move(title), 51);

    buildTabBar(res);
    // Has to come last: showTab uses tabs_, which buildTabBar has just set, as well as pages_ and
    // title_.
    showTab(0);
}

std::unique_ptr<Node> DemoScene::buildLibrary(Resources& res) {
    auto page = pageLayer();
    auto list = ListView::create();
    // With the anchor at the top centre the list hangs from kPageTop, and 584 - 524 = 60 puts its
    // lower edge on the tab bar.
    list->setAnchorPoint({0.5f, 1});
    list->setPosition(kWidth / 2, kPageTop);
    list->setContentSize({kWidth, kPageHeight});
    list->setItemsMargin(10);
    list->setTopPadding(4);
    list->setBottomPadding(16);
    list->setScrollBarEnabled(true);
    auto header = Layout::create({kWidth - 24, 34});
    auto caption = text(res, "精选棋谱分类 · 共 12 类", 13, kMuted);
    caption->setAnchorPoint({0, 0.5f});
    caption->setPosition(4, 16);
    header->addChild(std::move(caption));
    // The header is item 0, so category i sits at item i + 1, the same number as its tag.
    list->pushBackCustomItem(std::move(header));
    for (std::size_t i = 0; i < kCategories.size(); ++i) {
        list->pushBackCustomItem(categoryRow(res, kCategories[i], static_cast<int>(i + 1)));
    }
    list->addSelectionListener([this](ListView& sender, ListViewEvent event) {
        // Acts when the selection ends, so the start of a touch shows no message.
        if (event != ListViewEvent::SelectionEnd) return;
        const Node* row = sender.getItem(static_cast<std::size_t>(sender.getCurSelectedIndex()));
        // The header has no child of this name, so a tap on it finds no label and is ignored.
        const auto* label =
            row ? dynamic_cast<const Label*>(row->getChildByName("feather")) : nullptr;
        if (label) toast("打开「" + label->getString() + "」");
    });
    library_ = page->addChild(std::move(list));
    return page;
}

std::unique_ptr<Node> DemoScene::buildIntroduction(Resources& res) {
    auto page = pageLayer();
    auto view = ScrollView::create();
    view->setPosition(0, kTabBar);
    view->setContentSize({kWidth, kPageHeight});
    struct Section {
        const char* heading;
        const char* body;
    };
    static constexpr std::array<Section, 4> kSections{{
        {"棋谱库",
         "收录古今名局数万盘。进入分类后可按赛事、年份浏览，点开任意一局即可逐步复盘，"
         "查看变着与注释，也可以随时切换到研究模式，从任意局面自己走下去。"},
        {"人机对弈",
         "内置象棋引擎提供六个难度等级，从入门到大师。每一步都会检查规则，"
         "长将、长捉等违例着法会被及时提示。"},
        {"残局闯关",
         "精选六大残局集，每关一个局面。与引擎对弈直至取胜，通过的关卡会记录在本机，"
         "并在列表中以勾号标出。"},
        {"小贴士",
         "列表会记住你上次浏览的位置；返回上一层时自动回到原处。"
         "在任何页面按返回键即可回到上一级。"},
    }};
    std::vector<std::unique_ptr<Node>> blocks;
    // Starts with the top margin. Each card adds its height and a gap of 12, and the 4 added after
    // the loop makes the space under the last card 16 as well.
    float height = 16;
    for (const Section& s : kSections) {
        auto card = Node::create();
        auto heading = text(res, s.heading, 17, kRed);
        heading->setAnchorPoint({0, 1});
        // The wrap width of 296 is the card's 336 less 20 on each side. It must be set before
        // measuring, since it decides how tall the body becomes.
        auto body = text(res, s.body, 14, kInk, kWidth - 64);
        body->setAnchorPoint({0, 1});
        // The sum mirrors the positions below: the heading starts 18 under the top edge, the body
        // starts 28 plus the heading's height under it, and 18 remain beneath the body.
        const float cardHeight =
            20 + heading->contentSize().height + 8 + body->contentSize().height + 18;
        auto bg = roundedBox({kWidth - 24, cardHeight}, kWhite, 12);
        bg->setPosition((kWidth - 24) / 2, cardHeight / 2);
        card->addChild(std::move(bg));
        heading->setPosition(20, cardHeight - 18);
        body->setPosition(20, cardHeight - 20 - heading->contentSize().height - 8);
        // Both labels are placed before they are moved into the card, because the body's position
        // still reads the heading's size and the pointers are empty afterwards.
        card->addChild(std::move(heading));
        card->addChild(std::move(body));
        card->setContentSize({kWidth - 24, cardHeight});
        height += cardHeight + 12;
        blocks.push_back(std::move(card));
    }
    height += 4;
    // The total height must be known before any card is placed, as y counts from the bottom while
    // the cards are stacked from the top. That is why the cards wait in blocks for a second loop.
    view->setInnerContainerSize({kWidth, height});
    // Reads the height back from the view, so the cards hang from its real top even if it settled
    // on another value.
    float top = view->innerContainerSize().height - 16;
    for (auto& block : blocks) {
        const float h = block->contentSize().height;
        block->setPosition(12, top - h);
        top -= h + 12;
        view->addContent(std::move(block));
    }
    view->jumpToTop();
    intro_ = page->addChild(std::move(view));
    return page;
}

std::unique_ptr<Node> DemoScene::buildPolicy(Resources& res) {
    auto page = pageLayer();
    auto web = WebView::create(res);
    web->setAnchorPoint({0.5f, 1});
    web->setPosition(kWidth / 2, kPageTop);
    web->setContentSize({kWidth, kPageHeight});
    web->setBounces(false);
    web->loadHTMLString(kSamplePolicy);
    // A tapped link is shown as a toast instead of being opened.
    web->setLinkOpener([this](const std::string& url) { toast("打开链接 " + url); });
    policy_ = page->addChild(std::move(web));
    return page;
}

std::unique_ptr<Node> DemoScene::buildAccount(Resources& res) {
    auto page = pageLayer();
    // Profile card.
    auto card = roundedBox({kWidth - 24, 112}, kWhite, 14);
    // The card is 112 high and sits 16 under the title bar: its centre is at 512, its top at 568
    // and its bottom at 456.
    card->setPosition(kWidth / 2, kPageTop - 16 - 56);
    const float cardBottom = kPageTop - 16 - 112;
    page->addChild(std::move(card));
    auto avatar = circle(64, Color3B{214, 170, 82});
    avatar->setPosition(12 + 52, cardBottom + 56);
    page->addChild(std::move(avatar));
    auto initial = text(res, "棋", 28, kWhite);
    initial->setPosition(12 + 52, cardBottom + 56);
    page->addChild(std::move(initial));
    auto name = text(res, "楚河汉界", 18, kInk);
    name->setAnchorPoint({0, 0.5f});
    name->setPosition(12 + 100, cardBottom + 70);
    page->addChild(std::move(name));
    auto study = text(res, "累计学习： 128分钟", 13, kMuted);
    study->setAnchorPoint({0, 0.5f});
    study->setPosition(12 + 100, cardBottom + 42);
    page->addChild(std::move(study));

    auto menu = Menu::create();
    float y = kPageTop - 16 - 112 - 16;
    // Stacks items downwards. y is the top edge of the next item: from 440 a row of 52 is centred
    // at 414 and leaves y at 388, so the order of calls is the order on screen. The returned
    // pointer stays usable after the item has moved into the menu.
    const auto place = [&](std::unique_ptr<MenuItem> item, int tag, float height) {
        item->setTag(tag);
        item->setPosition(kWidth / 2, y - height / 2);
        y -= height;
        return menu->addItem(std::move(item));
    };
    // One callback serves several items and tells them apart by the tag that place sets. Tags 55
    // and 56 do not use it: the toggle has its own and the last button has none.
    const auto go = [this](MenuItem& item) {
        if (item.tag() == 52) toast("服务协议");
        if (item.tag() == 53) showTab(2);
        if (item.tag() == 54) toast("已退出登录");
    };
    place(MenuItemSprite::create(menuRow(res, "服务协议", "›", true, false), nullptr, nullptr, go),
          52, 52);
    place(MenuItemSprite::create(menuRow(res, "隐私政策", "›", false, false), nullptr, nullptr, go),
          53, 52);
    // The order matters: state 0 is sound on and state 1 is sound off, and the toggle's callback
    // picks its message by that index.
    std::vector<std::unique_ptr<MenuItem>> states;
    states.push_back(MenuItemSprite::create(menuRow(res, "音效", "开", false, true)));
    states.push_back(MenuItemSprite::create(menuRow(res, "音效", "关", false, true)));
    place(
        MenuItemToggle::create(std::move(states),
                               [this](MenuItem& t) {
                                   const auto& toggle = static_cast<MenuItemToggle&>(t);
                                   toast(toggle.selectedIndex() == 0 ? "音效已打开" : "音效已关闭");
                               }),
        55, 52);
    // The three rows leave y at 284. This gap makes it 256, so the next button is centred at 232;
    // the gap of 12 after it centres the disabled one at 172 and the note ends up at 130.
    y -= 28;
    place(MenuItemSprite::create(wideButton(res, "退出登录", kRed, kWhite), nullptr, nullptr, go),
          54, 48);
    y -= 12;
    MenuItem* cancel =
        place(MenuItemSprite::create(wideButton(res, "注销账号", Color3B{226, 219, 208}, kMuted)),
              56, 48);
    cancel->setEnabled(false);
    auto note = text(res, "注销功能将在下个版本开放", 12, kMuted);
    note->setPosition(kWidth / 2, y - 18);
    page->addChild(std::move(note));
    // The menu is handed over only now because place reaches it by reference; calling place after
    // this would use an empty pointer.
    page->addChild(std::move(menu));
    return page;
}

void DemoScene::buildTabBar(Resources& res) {
    auto bar = LayerColor::create({255, 255, 255, 255}, {kWidth, kTabBar});
    auto line = LayerColor::create({226, 219, 208, 255}, {kWidth, 1});
    line->setPosition(0, kTabBar - 1);
    bar->addChild(std::move(line));
    addChild(std::move(bar), 100);
    // The group only tracks which button is selected. The buttons themselves are added to the
    // scene, which owns them, and the group is given raw pointers.
    tabs_ = addChild(RadioButtonGroup::create());
    // Four tabs share 360 points, so a slot is 90 wide and the centres fall at 45, 135, 225 and
    // 315.
    const float slot = kWidth / static_cast<float>(kTabs.size());
    for (std::size_t i = 0; i < kTabs.size(); ++i) {
        // Builds one look of a tab. It is called twice for each button, in grey for the normal
        // face and in red for the selected one.
        const auto face = [&](Color3B badge, Color3B caption, bool opaque) {
            auto node = Node::create();
            // One point less than the bar, so that the separator line along its top edge stays
            // visible.
            node->setContentSize({slot, kTabBar - 1});
            // Only the selected face has a white backing, which hides whatever is drawn beneath
            // it, such as the grey face.
            if (opaque)
                node->addChild(LayerColor::create({255, 255, 255, 255}, {slot, kTabBar - 1}));
            auto disc = circle(28, badge);
            disc->setPosition(slot / 2, 37);
            node->addChild(std::move(disc));
            auto glyph = text(res, kTabs[i].first, 15, kWhite);
            glyph->setPosition(slot / 2, 37);
            node->addChild(std::move(glyph));
            auto label = text(res, kTabs[i].second, 11, caption);
            label->setPosition(slot / 2, 11);
            node->addChild(std::move(label));
            return node;
        };
        auto button = RadioButton::create(face(Color3B{198, 189, 176}, kMuted, false),
                                          face(kRed, kRed, true));
        button->setZoomScale(0);
        button->setPosition(slot * (static_cast<float>(i) + 0.5f), (kTabBar - 1) / 2);
        button->setTag(11 + static_cast<int>(i));
        RadioButton* added = addChild(std::move(button), 101);
        tabs_->addRadioButton(added);
    }
    // Added after the buttons, so filling the group cannot call showTab through this listener.
    tabs_->addEventListener([this](RadioButton&, int index) { showTab(index); });
}

void DemoScene::showTab(int index) {
    // Rejects -1 as well as indexes past the end, so the casts to an unsigned type below cannot
    // wrap.
    if (index < 0 || index >= static_cast<int>(kTabTitles.size())) return;
    // After a tap the group already has this selection, but a call from the account menu needs it
    // to move the highlight.
    tabs_->setSelectedButton(index);
    pages_->switchTo(static_cast<std::size_t>(index));
    title_->setString(kTabTitles[static_cast<std::size_t>(index)]);
}

// Shows a message for about 2.25 seconds: 0.25 fading in, 1.6 waiting and 0.4 fading out. Each
// call makes its own node at the same spot, so a second message covers the first instead of
// replacing it.
void DemoScene::toast(const std::string& message) {
    auto label = text(*res_, message, 14, kWhite);
    // Measured before the label is moved into the toast, because the box is sized from it with 16
    // to spare on each side and 8 above and below.
    const Size size = label->contentSize();
    auto toast = Node::create();
    // Starts invisible, so the first fade has something to rise from.
    toast->setOpacity(0);
    auto box = roundedBox({size.width + 32, size.height + 16}, Color3B{40, 34, 30}, 18, 235);
    toast->addChild(std::move(box));
    toast->addChild(std::move(label));
    toast->setPosition(kWidth / 2, kTabBar + 70);
    Node* shown = addChild(std::move(toast), 500);
    // The raw pointer in the last step is still valid because the sequence runs on that very node.
    // Removal has to come last, as it takes the node out of the scene that owns it.
    shown->runAction(Sequence::create(FadeTo::create(0.25f, 255), DelayTime::create(1.6f),
                                      FadeTo::create(0.4f, 0),
                                      CallFunc::create([shown] { shown->removeFromParent(); })));
}

}  // namespace demo
