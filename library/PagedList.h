#pragma once

#include "library/LibraryList.h"
#include "library/ListPaging.h"

namespace library {

// A list the server hands out page by page ("pgno", "pgsz"): the folder and collection
// lists. The first page is asked when the scene enters, the next one when the view nears
// the end of what arrived, and as many as it takes to reach a saved position further down.
class PagedList : public LibraryList {
  public:
  protected:
    using LibraryList::LibraryList;

    virtual net::ApiRequest pageRequest(int page, int size) const = 0;
    // Appends the rows of one page's "list" (the elements that are whole).
    virtual void appendPage(const net::JsonView& list) = 0;

    void requestFirst() override;
    void afterScroll() override;

  private:
    void askNext();
    void onPage(const net::Answer& answer);

    ListPager pager_{kListPageSize};
};

}  // namespace library
