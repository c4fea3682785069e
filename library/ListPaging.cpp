/*
 * Keeps the arithmetic and state of a paged list free of any drawing. ListPager tracks which page
 * is due, ListGeometry converts between rows and scroll distances, and wantsNextPage() combines
 * both to decide on a request. The last two functions convert a scroll position to and from its
 * stored text.
 */
#include "library/ListPaging.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace library {

std::optional<int> ListPager::ask() {
    // Setting the waiting mark here is what blocks a second request until arrived(), lost() or
    // stop() clears it.
    if (waiting_ || complete_) return std::nullopt;
    waiting_ = true;
    return pages_;
}

void ListPager::arrived(int rows) {
    waiting_ = false;
    rows = std::max(0, rows);
    if (rows > 0) {
        ++pages_;
        rows_ += rows;
    }
    // With a page size of 100, a page of 100 keeps the list open and one of 99 closes it.
    if (rows < pageSize_) complete_ = true;
}

void ListPager::lost() {
    waiting_ = false;
}

void ListPager::stop() {
    waiting_ = false;
    complete_ = true;
}

float ListGeometry::contentHeight(int rows) const {
    return std::max(view, head + static_cast<float>(std::max(0, rows)) * row + tail);
}

RowRange ListGeometry::rowsBetween(float from, float to, int rows) const {
    if (rows <= 0 || row <= 0 || to <= from) return {};
    // Row i lies from head + i·row to head + (i + 1)·row; a row that only touches the range
    // at its edge is not in it.
    const float n = static_cast<float>(rows);
    // With head 20 and row 50, the range 70 to 170 gives floor(1) and ceil(3), so rows 1 and 2.
    const int first = static_cast<int>(std::clamp(std::floor((from - head) / row), 0.0f, n));
    const int last = static_cast<int>(std::clamp(std::ceil((to - head) / row), 0.0f, n));
    return last > first ? RowRange{first, last} : RowRange{};
}

int ListGeometry::rowsToScroll(float scrolled) const {
    if (row <= 0) return 0;
    const float needed = scrolled + view - head - tail;
    // View 600, head 20, row 50, tail 30 and scrolled 100 need 650 units, so 13 rows. The small
    // subtraction keeps a rounding error from adding a row.
    return needed <= 0 ? 0 : static_cast<int>(std::ceil(needed / row - 1e-4f));
}

bool wantsNextPage(const ListPager& pager, const ListGeometry& geometry, float scrolled,
                   float reach, std::optional<float> target) {
    if (pager.waiting() || pager.complete()) return false;
    if (target && pager.rows() < geometry.rowsToScroll(*target)) return true;
    return geometry.maxScrolled(pager.rows()) - scrolled <= reach;
}

std::string savedScrollText(float scrolled) {
    char text[32];
    const float down = std::isfinite(scrolled) ? std::max(0.0f, scrolled) : 0.0f;
    // Zero is written without negating it, since -0.0f would print with a minus sign.
    std::snprintf(text, sizeof text, "%f", down > 0 ? -down : 0.0f);
    return text;
}

std::optional<float> readSavedScroll(std::string_view text) {
    float value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be one finite number that is not positive: "-250.5" gives 250.5, "1000"
    // and an empty text give none.
    if (error != std::errc() || stop != end || !std::isfinite(value) || value > 0)
        return std::nullopt;
    return -value;
}

}  // namespace library
