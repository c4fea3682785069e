/*
 * Shows a collection's games from a single answer and passes the chosen game on through the
 * settings store. The collection id is read at init, and the title stays blank until onGames
 * receives the answer, which fills the title, the rows and the stored title and size together.
 * games_ backs the rows by index, so it must be set before rows are appended.
 */
#include "library/CbrMenu.h"

#include "app/core/SceneNames.h"
#include "app/core/SettingsKeys.h"
#include "library/RowParts.h"
#include "platform/core/Label.h"
#include "platform/core/Resources.h"
#include "platform/core/StoreValues.h"

namespace library {
namespace {

constexpr platform::Color4B kTitleColour{253, 188, 37, 255};
constexpr const char* kTitleFont = "fonts/fzc.ttf";
constexpr platform::Color4B kGreen{8, 124, 0, 255};
// The mark's place at the end of the texts, as a fraction of the row's width.
constexpr float kMarkWidth = 0.08f;

}  // namespace

std::unique_ptr<app::SceneBase> CbrMenu::createScene(app::AppContext& ctx) {
    return build<CbrMenu>(ctx);
}

std::string_view CbrMenu::className() const {
    return app::scenes::kCbrMenu;
}

CbrMenu::CbrMenu(app::AppContext& ctx)
    : LibraryList(ctx, app::keys::kPosCbrY), titleMeasure_(ctx.resources(), kTitleFont) {}

void CbrMenu::init() {
    // CblMenu::onRowChosen stores this id before opening the scene.
    collection_ = platform::getInt(store(), app::keys::kCblIndex);
    LibraryList::init();
}

float CbrMenu::addTitle(platform::Vec2 barCentre, platform::Size barSize) {
    const platform::Vec2 at{barCentre.x, barCentre.y - 0.08f * barSize.height};
    title_ = app::addLabel(*this, res(), " ", {11 * s(), kTitleColour, kTitleFont}, {at, 1, 1});
    title_->setName("title");
    // Clear of the back button on the left, and as far from the right edge.
    titleWidth_ = 0.62f * barSize.width;
    return at.y;
}

void CbrMenu::requestFirst() {
    sendListRequest(api().getCbrList(collection_),
                    [this](const net::Answer& answer) { onGames(answer); });
}

void CbrMenu::onGames(const net::Answer& answer) {
    // Nothing is stored or appended on a refusal; the reload button sends requestFirst again.
    if (!answer.accepted()) {
        showNotice(kRefusedText, true);
        return;
    }
    games_ = readGames(answer.root());
    // Measured with the same font file the label draws with, so the width holds. At scale 1 the 11
    // point title shrinks to 8.8 points at the least before it is cut.
    const Fitted title = fit(titleMeasure_, games_.title.empty() ? " " : games_.title,
                             title_->fontSize(), titleWidth_);
    title_->setFontSize(title.size);
    title_->setString(title.text);
    store().setString(app::keys::kMtitle, games_.title);
    platform::setInt(store(), app::keys::kCblSize, games_.size);
    appendRows(static_cast<int>(games_.games.size()));
    // appendRows hides the notice only when it gets rows, so an empty answer replaces the loading
    // text here.
    if (games_.games.empty()) showNotice(kEmptyText, true);
    // No more rows will come, so a saved position beyond the end is clamped rather than waited
    // for.
    restoreIfReady(true);
}

void CbrMenu::fillRow(platform::Node& content, int row) {
    const GameEntry& game = games_.games[static_cast<std::size_t>(row)];
    const platform::Size size = content.contentSize();
    addRowBackground(content, res(), s());
    const float x = 0.02f * size.width;
    float textWidth = kTextEnd * size.width - x;
    if (game.marked) {
        // The mark is centred in its 8% strip: on a row 500 wide, 20 left of where the texts would
        // end.
        const float markX = kTextEnd * size.width - 0.5f * kMarkWidth * size.width;
        platform::Sprite* mark =
            app::addFrame(content, res(), "feather.png", {{markX, 0.5f * size.height}, s()});
        mark->setName("feather");
        // One x covers the text's left inset and the other a gap before the mark. contentSize is
        // unscaled, hence the factor s().
        textWidth = markX - 0.5f * mark->contentSize().width * s() - 2 * x;
    }
    addText(content, eventBeyondTitle(game.event, games_.title), kLineSize + 0.5f,
            {x, 0.68f * size.height}, {0, 0.5f}, textWidth)
        ->setName("event");
    addText(content, game.title, kLineSize, {x, 0.28f * size.height}, {0, 0.5f}, textWidth, kGreen)
        ->setName("players");
}

void CbrMenu::onRowChosen(int row) {
    const GameEntry& game = games_.games[static_cast<std::size_t>(row)];
    // The entry's own index is stored, not the row number.
    platform::setInt(store(), app::keys::kCbrIndex, game.index);
    store().setString(app::keys::kIsMark, game.marked ? "1" : "0");
    go(app::scenes::kCbrGame);
}

void CbrMenu::onBack() {
    go(app::scenes::kCblMenu);
}

}  // namespace library
