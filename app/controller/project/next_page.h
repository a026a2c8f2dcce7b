#pragma once

#include "service/call_status.h"

#include <QtGlobal>

namespace vantrel {

// What a list read in pages knows of the pages after its first: whether more
// may follow and whether the next one is on its way (one at a time). A first
// page of a whole page size means more may follow; a next page with items
// keeps it, an empty one ends it. A next page that fails adds nothing and
// keeps "more to come": its error bar is shown, and the next request asks
// for the same page again.
class NextPage
{
public:
    explicit NextPage(int pageSize) : _pageSize(pageSize) {}

    bool hasMore() const { return _hasMore; }
    bool isLoading() const { return _loading; }

    // A first page of `count` items was put in place of the list (0 when
    // the list was emptied).
    void firstAnswered(qsizetype count) { _hasMore = count >= _pageSize; }
    // The list a pending next page belonged to is replaced: its answer is
    // not waited for (the caller drops it). True when one was on its way.
    bool forget();
    // Starts the next page: false while one is on its way.
    bool start();
    // At the far end of the list (value == maximum, not at the top), with
    // no next page on its way.
    bool wantsNext(int value, int maximum) const { return value == maximum && value != 0 && !_loading; }
    // The next page answered with `count` items: true when they are to be
    // appended. A failed page tells its failure and appends nothing.
    bool answered(qsizetype count, const CallStatus &status);

private:
    int _pageSize;
    bool _hasMore = true;
    bool _loading = false;
};

} // namespace vantrel
