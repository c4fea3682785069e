/*
 * Lays out one HTML document under a title bar, while two small subclasses supply the title, the
 * text and the scene name. Each part is placed from the one above it: the bar at the top of the
 * background, the decoration under the bar, and the web view in the height that is left. The view
 * loads its page at once but stays hidden until a delayed action shows it.
 */
#include "app/DocumentScreen.h"

#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "platform/controls/WebView.h"
#include "platform/core/Action.h"
#include "platform/core/Resources.h"

namespace app {
namespace {

constexpr platform::Color4B kTitleColour{253, 188, 37, 255};

}  // namespace

// Keeps views, not copies, so the title and the HTML must outlive the screen. The subclasses pass
// string literals and the views returned by policyHtml and agreementHtml.
DocumentScreen::DocumentScreen(AppContext& ctx, std::string_view title, std::string_view html)
    : SceneBase(ctx), title_(title), html_(html) {}

void DocumentScreen::init() {
    // MainTab::init sets this to "1", and this screen can take its place, so it is set back here.
    store().setString(keys::kIsMain, "0");
    platform::Resources& r = res();
    r.addSpriteSheet("plist/Chess-1.plist");
    r.addSpriteSheet("plist/Chess-2.plist");
    const VisibleArea area = visible();
    const platform::Vec2 c = area.centre();
    const float s = scale();

    const platform::Sprite* bg = addFile(*this, r, "background/bgBlack.png", {c, s, 0});
    const float BW = bg->contentSize().width, BH = bg->contentSize().height;
    addFile(*this, r, "background/bigBgB.png", {c, s, -1});

    platform::Sprite* top = addFrame(*this, r, "topBg.png", {c, s, 1});
    const float topH = top->contentSize().height;
    // Moved from the centre only now, because the height is known once the sprite exists. With BH
    // 480, topH 40 and s 1 the bar's centre goes 220 above c, its upper edge on the background's.
    top->setPosition(offset(c, 0, BH * s * 0.5f - topH * s * 0.5f));
    const platform::Vec2 titleAt = offset(top->position(), 0, -topH * s * 0.1f);
    addLabel(*this, r, title_, {9, kTitleColour, "fonts/fzc.ttf"}, {titleAt, s, 2})
        ->setName("title");

    auto* menu = addChild(platform::Menu::create(), 3);
    addButton(*menu, "backBgBtn.png", kBackTag, offset(titleAt, -BW * s * 0.48f, 0), s)
        ->setAnchorPoint({0, 0.5f});

    platform::Sprite* decoration = addFrame(*this, r, "decorate.png", {c, s, 1});
    const float DH = decoration->contentSize().height;
    decoration->setPosition(offset(top->position(), 0, -topH * s * 0.5f - DH * s * 0.5f));

    auto page = platform::WebView::create(r);
    page->setName("document");
    // Anchored at its top centre, so the position is the page's upper edge, the bottom of the
    // decoration. With DH 10 in the same example the page is 480 - 40 - 10 = 430 high.
    page->setAnchorPoint({0.5f, 1});
    page->setPosition(offset(decoration->position(), 0, -DH * s * 0.5f));
    page->setContentSize({area.width(), BH * s - topH * s - DH * s});
    // Reading sizes for a phone held upright, scaled with the rest of the screen.
    platform::HtmlLayoutStyle style;
    style.baseFontSize = 13 * s;
    style.pagePadding = 14 * s;
    style.paragraphSpacing = 8 * s;
    style.listIndent = 20 * s;
    style.quoteIndent = 14 * s;
    page->setPageStyle(style);
    page->loadHTMLString(html_, "");
    page->setBounces(false);
    page->setVisible(false);
    platform::WebView* view = addChild(std::move(page), 1);
    // The action runs on the scene that owns the view, so the plain pointer is still good when it
    // fires.
    runAction(
        platform::Sequence::create(platform::DelayTime::create(kRevealDelay),
                                   platform::CallFunc::create([view] { view->setVisible(true); })));
}

void DocumentScreen::buttonCallBack(platform::MenuItem& sender) {
    if (sender.tag() == kBackTag) onBack();
}

void DocumentScreen::onBack() {
    // LoginScene::openDocument stores kFromLogin just before it opens a document.
    go(store().getString(keys::kFrom) == keys::kFromLogin ? scenes::kLogin : scenes::kMainTab);
}

Policy::Policy(AppContext& ctx) : DocumentScreen(ctx, "隐私政策", policyHtml()) {}

std::unique_ptr<SceneBase> Policy::createScene(AppContext& ctx) {
    return build<Policy>(ctx);
}

std::string_view Policy::className() const {
    return scenes::kPolicy;
}

Agreement::Agreement(AppContext& ctx) : DocumentScreen(ctx, "服务协议", agreementHtml()) {}

std::unique_ptr<SceneBase> Agreement::createScene(AppContext& ctx) {
    return build<Agreement>(ctx);
}

std::string_view Agreement::className() const {
    return scenes::kAgreement;
}

}  // namespace app
