/*
 * Converts between grid cells and points on screen by way of the picture's scaled rectangle: a
 * cell becomes a fraction of that rectangle and then a point, and a point goes back through the
 * inverse formulas to the nearest crossing. Both directions pass through the same half turn, so
 * drawing and hit testing agree on a turned board.
 */
#include "app/board/BoardGeometry.h"

#include <cmath>

#include "board/BoardGrid.h"

namespace app {

namespace bp = boardpicture;

namespace {

// The nearest whole index to a fractional one, if it lies in [0, count).
std::optional<int> nearestIndex(double fractional, int count) {
    if (!std::isfinite(fractional)) return std::nullopt;
    // Each index owns a half-open interval: -0.5 gives 0, while 8.5 gives 9 and is refused when
    // count is 9.
    const double index = std::floor(fractional + 0.5);
    // The range is tested on the double, so a huge value never reaches the cast to int.
    if (index < 0 || index >= count) return std::nullopt;
    return static_cast<int>(index);
}

}  // namespace

BoardGeometry::BoardGeometry(BoardPlacement placement, platform::Size pictureSize)
    : placement_(placement), picture_(pictureSize) {
    // Written as negated comparisons so that a NaN size also falls back to the nominal one.
    if (!(picture_.width > 0) || !(picture_.height > 0)) picture_ = kNominalSize;
}

platform::Rect BoardGeometry::pictureRect() const {
    const platform::Size shown = picture_ * placement_.scale;
    return {{placement_.center.x - shown.width / 2, placement_.center.y - shown.height / 2}, shown};
}

platform::Vec2 BoardGeometry::cellCenter(Cell cell) const {
    const platform::Rect r = pictureRect();
    const platform::Vec2 onPicture{
        static_cast<float>(r.minX() + bp::columnX(cell.col) * r.size.width),
        static_cast<float>(r.minY() + bp::rowYFromBottom(cell.row) * r.size.height)};
    return unturned(onPicture);
}

std::optional<Cell> BoardGeometry::cellAt(platform::Vec2 point) const {
    const platform::Rect r = pictureRect();
    if (!(r.size.width > 0) || !(r.size.height > 0)) return std::nullopt;
    const platform::Vec2 p = unturned(point);
    const auto col = nearestIndex(bp::columnAt((p.x - r.minX()) / r.size.width), board::kCols);
    const auto row = nearestIndex(bp::rowAt((p.y - r.minY()) / r.size.height), board::kRows);
    if (!col || !row) return std::nullopt;
    return Cell{*col, *row};
}

float BoardGeometry::columnPitch() const {
    return static_cast<float>(picture_.width * placement_.scale * bp::kColumnPitch /
                              bp::kPitchesWide);
}

float BoardGeometry::rowPitch() const {
    return static_cast<float>(picture_.height * placement_.scale * bp::kRowPitch /
                              bp::kPitchesHigh);
}

// Turning is a half turn about the centre, its own inverse.
platform::Vec2 BoardGeometry::unturned(platform::Vec2 point) const {
    // With the centre at (100, 200), the point (90, 230) becomes (110, 170).
    if (!placement_.turned) return point;
    return placement_.center * 2.0f - point;
}

}  // namespace app
