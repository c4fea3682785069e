/*
 * Lays out the account page, fetches the profile and head picture, and handles the page's buttons.
 * The constructor builds the fixed layout; the first onEnter() starts the tick and sends the
 * requests. The answer handlers touch no nodes: they store a result in studyText_ or headPixels_
 * and raise a flag, and tick() later applies the result and lowers the flag. The link and logout
 * buttons write a store key before they open the next scene, while cancellation puts a dialog over
 * the container.
 */
#include "app/Tab5.h"

#include "app/MainTab.h"
#include "app/PopCreateDlg.h"
#include "app/core/AppContext.h"
#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "net/Answer.h"
#include "net/ServerApi.h"
#include "platform/controls/ScrollView.h"
#include "platform/core/ImageDecode.h"
#include "platform/core/Label.h"
#include "platform/core/Resources.h"
#include "platform/core/Sprite.h"

namespace app {
namespace {

constexpr platform::Color4B kAccountNameColour{39, 81, 30, 255};
constexpr platform::Color4B kAccountStudyColour{0, 0, 0, 255};
constexpr int kAccountScrollZ = 100;
constexpr const char* kAccountTickKey = "tab5-tick";
// The head picture's texture, replaced by the next download.
constexpr const char* kAccountHeadTexture = "net:headimg";
// The side of the head picture, cut to a disc, in user-box heights: it fills the round frame
// on the box up to the frame's line.
constexpr float kAccountHeadSide = 0.385f;
constexpr int kAccountHeadZ = 3;

}  // namespace

Tab5::Tab5(MainTab& tabs) : TabPage(tabs) {
    setName("account");
    platform::Resources& r = res();
    const float s = frame().s;
    const TopBar bar = addTopBar();
    addFrame(*this, r, "titleMine.png", {bar.titleAt(), s, 2});

    // The page's paper fills the scroll view; what lies on it keeps to the top.
    auto paper = std::make_unique<platform::Sprite>();
    // If the picture cannot be created, the empty sprite stays, so the code below still has a
    // paper to measure and place.
    if (auto picture = platform::Sprite::create(r, "background/mineBg.png"))
        paper = std::move(picture);
    mine_ = paper->contentSize();
    const float MW = mine_.width, MH = mine_.height;
    platform::ScrollView* view = addScrollArea(bar, MH * s, kAccountScrollZ);
    view->setName("page");
    // This can be more than MH * s, because addScrollArea() never makes the inner area shorter
    // than the view. With MH * s = 800 and a view of 1000, the paper is stretched to 1000 and the
    // content node is placed at y = 200, which keeps its top at the top.
    const float inner = view->innerContainerSize().height;
    paper->setPosition(MW * s * 0.5f, inner * 0.5f);
    paper->setScale(s, MH > 0 ? inner / MH : s);
    view->addContent(std::move(paper));

    auto content = platform::Node::create();
    content->setName("content");
    content->setAnchorPoint({0, 0});
    content->setContentSize({MW * s, MH * s});
    content->setPosition(0, inner - MH * s);

    platform::Sprite* intro = addFrame(*content, r, "officialIntro.png", {{0, 0}, s});
    const float OH = intro->contentSize().height;
    intro->setPosition(MW * s * 0.5f, MH * s * 0.335f + OH * s * 0.5f);
    // The upper edge of the intro picture, on which the user box stands. With MH * s = 1000 and OH
    // * s = 200, the intro runs from 335 to 535, so X is 535.
    const float X = MH * s * 0.335f + OH * s;
    platform::Sprite* card = addFrame(*content, r, "usrInfoBg.png", {{0, 0}, s, 2});
    const float UH = card->contentSize().height;
    cardHeight_ = UH;
    cardAt_ = {MW * s * 0.5f, X + UH * s * 0.5f};
    card->setPosition(cardAt_);

    // fx is a fraction of the page width, fy a fraction of the user box's height counted from its
    // lower edge. With X = 535 and a box 100 high, fy = 0.8 gives y = 615.
    const auto at = [&](float fx, float fy) {
        return platform::Vec2{MW * s * fx, X + UH * s * fy};
    };
    // The nickname is the stored one; the profile answer does not change it.
    addLabel(*content, r, store().getString(keys::kUname), {10, kAccountNameColour},
             {at(0.2f, 0.8f), 1, 3, {0, 0.5f}})
        ->setName("nickname");
    study_ = addLabel(*content, r, kStudyPrefix, {6, kAccountStudyColour},
                      {at(0.2f, 0.42f), 1, 3, {0, 0.5f}});
    study_->setName("study");
    addFrame(*content, r, "agree_vbg.png", {at(0.2f, 0.22f), s, 3, {0, 0.5f}});

    auto* menu = content->addChild(platform::Menu::create(), 4);
    const struct {
        const char* frame;
        int tag;
        platform::Vec2 at;
        platform::Vec2 anchor;
        const char* name;
    } buttons[] = {
        {"agree_vbtna.png", kAgreementTag, at(0.465f, 0.22f), {0, 0.5f}, "agreement"},
        {"agree_vbtnb.png", kPolicyTag, at(0.64f, 0.22f), {0, 0.5f}, "policy"},
        {"exitBtn.png", kLogoutTag, at(0.95f, 0.7f), {1, 0.5f}, "logout"},
        {"btnlogout.png", kCancelTag, at(0.95f, 0.4f), {1, 0.5f}, "cancel"},
    };
    for (const auto& b : buttons) {
        addFrameItem(*menu, r, b.frame, b.tag, {b.at, s, 0, b.anchor},
                     [this](platform::MenuItem& item) { buttonCallBack(item); })
            ->setName(b.name);
    }
    // The view takes over the node; the plain pointer stays so that tick() can add the head
    // picture later.
    content_ = view->addContent(std::move(content), 1);
}

void Tab5::onEnter() {
    TabPage::onEnter();
    // A later entry stops here, so it neither repeats the requests nor schedules the tick again.
    if (requested_) return;
    requested_ = true;
    // Cleared before anything is sent, so a result cannot be wiped by this reset.
    headReady_ = 0;
    labelsChanged_ = 0;
    studyText_.clear();
    schedule([this](float) { tick(); }, kTick, kAccountTickKey);
    // Without a picture request to make, the page simply shows no head picture.
    if (auto picture = ctx().api().headPicture())
        send(std::move(*picture), &Tab5::onHttpRequestRptImg);
    PullMyData();
}

void Tab5::PullMyData() {
    send(ctx().api().getUserInfo(), &Tab5::onHttpRequestCompleted);
}

void Tab5::send(net::ApiRequest request, void (Tab5::*handler)(const platform::HttpResponse&)) {
    net::ServerApi::send(std::move(request), lifetime(),
                         [this, handler](platform::HttpClient&, const platform::HttpResponse& r) {
                             // Checked when the answer arrives, not when the request is sent,
                             // since the user may have left in between.
                             if (!tabs().isLeaving()) (this->*handler)(r);
                         });
}

void Tab5::onHttpRequestCompleted(const platform::HttpResponse& response) {
    const net::Answer answer = net::Answer::read(response);
    if (!answer.accepted()) return;  // the label keeps saying nothing after the colon
    // A "study" value of 42 gives "累计学习： 42分钟".
    studyText_ =
        std::string(kStudyPrefix) + std::to_string(answer["user"].getInt("study")) + "分钟";
    labelsChanged_ = 1;
}

void Tab5::onHttpRequestRptImg(const platform::HttpResponse& response) {
    // What came is a picture only if it decodes as one, within the size a head picture has.
    if (!response.succeeded || response.responseCode != 200) return;
    // A body that does not decode leaves headPixels_ empty, so the flag stays down and tick() adds
    // nothing.
    if (const platform::SurfacePtr picture = platform::decodeImage(response.body))
        headPixels_ = platform::cutToDisc(*picture);
    if (headPixels_) headReady_ = 1;
}

void Tab5::tick() {
    if (headReady_ == 1) {
        // Lowered before the work, so one download adds at most one head sprite.
        headReady_ = 0;
        platform::Resources& r = res();
        r.addTexture(kAccountHeadTexture, std::move(headPixels_));
        auto head = platform::Sprite::create(r, kAccountHeadTexture);
        // The width check also keeps the division below from dividing by zero.
        if (head && head->contentSize().width > 0) {
            const float s = frame().s;
            const platform::Size size = head->contentSize();
            // The longer side is fitted. With a box 200 high and s = 1 the target is 77, so a 154
            // by 154 picture gets scale 0.5.
            head->setScale(cardHeight_ * kAccountHeadSide * s / std::max(size.width, size.height));
            // The centre is 0.65 of the way up the box: 0.5 for the box's own centre plus 0.15.
            head->setPosition(mine_.width * s * 0.1f, cardAt_.y + cardHeight_ * s * 0.15f);
            head->setName("headimg");
            // Over the user box, whose picture is opaque where the head goes.
            content_->addChild(std::move(head), kAccountHeadZ);
        }
    }
    if (labelsChanged_ == 1) {
        labelsChanged_ = 0;
        study_->setString(studyText_);
    }
}

void Tab5::buttonCallBack(platform::MenuItem& sender) {
    // Once another scene is on its way, a further press must not write store keys or open the
    // dialog.
    if (tabs().isLeaving()) return;
    platform::KeyValueStore& st = store();
    switch (sender.tag()) {
        case kAgreementTag:
            st.setString(keys::kFrom, keys::kFromAccount);
            tabs().open(scenes::kAgreement);
            break;
        case kPolicyTag:
            st.setString(keys::kFrom, keys::kFromAccount);
            tabs().open(scenes::kPolicy);
            break;
        case kLogoutTag:
            // Logging out only sets this mark; the stored sign-in is not erased here, unlike after
            // a cancellation.
            st.setString(keys::kLogout, "1");
            tabs().open(scenes::kLogin);
            break;
        case kCancelTag:
            // Over the whole container, tab bar included, so nothing else can be pressed.
            tabs()
                .addChild(PopCreateDlg::create(ctx(), PopCreateDlg::kCancellation, 0), kDialogZ)
                ->setName("canceldialog");
            break;
        default:
            break;
    }
}

}  // namespace app
