#include "library/PagedList.h"

namespace library {

void PagedList::requestFirst() {
    pager_ = ListPager(kListPageSize);
    askNext();
}

void PagedList::askNext() {
    const auto page = pager_.ask();
    if (!page) return;
    sendListRequest(pageRequest(*page, pager_.pageSize()),
                    [this](const net::Answer& answer) { onPage(answer); });
}

void PagedList::onPage(const net::Answer& answer) {
    if (!answer.accepted()) {
        // A server that refuses once is not asked again on every scroll.
        pager_.stop();
        if (rowCount() == 0)
            showNotice(kRefusedText, true);
        else
            showToast(kMoreRefusedText);
        restoreIfReady(true);
        return;
    }
    const net::JsonView list = answer["list"];
    appendPage(list);
    // Counted by the page's elements, whole or not: a damaged element must not end the list.
    pager_.arrived(static_cast<int>(list.size()));
    if (rowCount() == 0 && pager_.complete()) showNotice(kEmptyText, true);
    restoreIfReady(pager_.complete());
    afterScroll();
}

void PagedList::afterScroll() {
    if (wantsNextPage(pager_, geometry(), scrolled(), geometry().view * 2, restoreTarget()))
        askNext();
}

}  // namespace library
