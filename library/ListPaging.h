#pragma once

#include <optional>
#include <string>
#include <string_view>

// How a library list pages, measures and remembers itself, apart from the screen: which page
// to ask for, when the end is near enough to ask for the next, which rows are near the view,
// and the scroll position the settings store keeps between visits.
namespace library {

// The folder and collection lists' page: a phone screen ten times over, so the first page
// arrives at once and the next is there before a fling reaches the end.
inline constexpr int kListPageSize = 100;

// The pages of one list. Pages count from 0; a page with fewer rows than the page size (an
// empty one too) is the last. One page is asked for at a time.
class ListPager {
  public:
    explicit ListPager(int pageSize) : pageSize_(pageSize > 0 ? pageSize : 1) {}

    int pageSize() const { return pageSize_; }
    int pagesReceived() const { return pages_; }  // pages that brought rows
    int rows() const { return rows_; }
    bool waiting() const { return waiting_; }
    bool complete() const { return complete_; }

    // The page to ask for now, counted as asked; none while one is awaited or when the last
    // has arrived.
    std::optional<int> ask();
    // The page asked for arrived with `rows` rows.
    void arrived(int rows);
    // It got no answer: the same page may be asked again.
    void lost();
    // The server refused it: ask for nothing more (what arrived stays listed).
    void stop();

  private:
    int pageSize_;
    int pages_ = 0;
    int rows_ = 0;
    bool waiting_ = false;
    bool complete_ = false;
};

// The rows [first, last) of a list.
struct RowRange {
    int first = 0;
    int last = 0;
    bool contains(int row) const { return row >= first && row < last; }
    bool operator==(const RowRange&) const = default;
};

// A list's vertical measures in design units: the view, what stands above the first row
// (a decoration, padding), the height of every row and the padding under the last.
// "Scrolled" is how far the content is scrolled down from its top.
struct ListGeometry {
    float view = 0;
    float head = 0;
    float row = 1;
    float tail = 0;

    // Never less than the view, as a scroll view's content is never smaller than itself.
    float contentHeight(int rows) const;
    float maxScrolled(int rows) const { return contentHeight(rows) - view; }
    // The rows of `rows` that overlap the content from `from` down to `to`.
    RowRange rowsBetween(float from, float to, int rows) const;
    // The rows that show when scrolled down this far.
    RowRange rowsShown(float scrolled, int rows) const {
        return rowsBetween(scrolled, scrolled + view, rows);
    }
    // How many rows the list must hold before it can be scrolled down this far.
    int rowsToScroll(float scrolled) const;
};

// Whether to ask for the next page now: while none is awaited and more may come, when the
// view is within `reach` of the content's end, or when the list is too short still to show
// the position it must return to (`target`, how far down).
bool wantsNextPage(const ListPager& pager, const ListGeometry& geometry, float scrolled,
                   float reach, std::optional<float> target);

// The scroll position as the settings store keeps it: how far down the list was scrolled,
// as a negative number of design units ("0" at the top), so that it stays true however many
// pages arrived, and never reads as "1000", the mark of a list opened afresh.
std::string savedScrollText(float scrolled);
// How far down a stored position is; none for a list opened afresh, a key never written or
// anything else that is no position.
std::optional<float> readSavedScroll(std::string_view text);

}  // namespace library
