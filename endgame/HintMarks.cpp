#include "endgame/HintMarks.h"

#include <cmath>
#include <numbers>

#include "app/board/BoardGeometry.h"
#include "app/core/Layout.h"
#include "platform/core/Layers.h"
#include "platform/core/Sprite.h"

namespace endgame {
namespace {

constexpr const char* kRingFrame = "hintRing.png";
constexpr const char* kHeadFrame = "hintHead.png";
constexpr platform::Color4B kShaftColour{64, 214, 120, 210};
// The shaft's thickness and how far it keeps from the two cells' centres, in piece pitches.
constexpr float kShaftWidth = 0.12f;
constexpr float kShaftClearance = 0.42f;
// Where the head's picture has its tip and the notch the shaft runs into, in its widths.
constexpr float kHeadTip = 0.95f;
constexpr float kHeadNotch = 0.3f;

}  // namespace

std::unique_ptr<HintMarks> HintMarks::create(platform::Resources& res) {
    std::unique_ptr<HintMarks> marks(new HintMarks(res));
    marks->setName("hintMarks");
    marks->build();
    marks->setVisible(false);
    return marks;
}

void HintMarks::build() {
    from_ = app::addFrame(*this, res_, kRingFrame, {{0, 0}, 1, 1});
    from_->setName("from");
    to_ = app::addFrame(*this, res_, kRingFrame, {{0, 0}, 1, 1});
    to_->setName("to");
    auto shaft = platform::LayerColor::create(kShaftColour, {1, 1});
    shaft->setAnchorPoint({0, 0.5f});
    shaft_ = addChild(std::move(shaft), 2);
    // Placed by its tip, so that it stops at the target's ring instead of reaching into it.
    head_ = app::addFrame(*this, res_, kHeadFrame, {{0, 0}, 1, 3, {kHeadTip, 0.5f}});
    head_->setName("arrow");
}

void HintMarks::show(const board::Move& move, const app::BoardGeometry& geometry) {
    const platform::Vec2 a = geometry.cellCenter({move.fromCol, move.fromRow});
    const platform::Vec2 b = geometry.cellCenter({move.toCol, move.toRow});
    const float pitch = geometry.columnPitch();
    const float scale = geometry.pieceScale();
    for (platform::Sprite* ring : {from_, to_}) ring->setScale(scale);
    from_->setPosition(a);
    to_->setPosition(b);

    const float dx = b.x - a.x, dy = b.y - a.y;
    const float length = std::hypot(dx, dy);
    const float degrees = std::atan2(dy, dx) * 180.0f / std::numbers::pi_v<float>;
    const float ux = length > 0 ? dx / length : 0, uy = length > 0 ? dy / length : 0;
    const float clearance = kShaftClearance * pitch;
    const float headReach = (kHeadTip - kHeadNotch) * head_->contentSize().width * scale;
    const float shaftLength = std::max(0.0f, length - 2 * clearance - headReach);
    shaft_->setContentSize({shaftLength, kShaftWidth * pitch});
    shaft_->setPosition(a.x + ux * clearance, a.y + uy * clearance);
    // Rotation turns clockwise; the move's angle is counted the other way.
    shaft_->setRotation(-degrees);
    head_->setScale(scale);
    head_->setPosition(b.x - ux * clearance, b.y - uy * clearance);
    head_->setRotation(-degrees);
    setVisible(true);
}

}  // namespace endgame
