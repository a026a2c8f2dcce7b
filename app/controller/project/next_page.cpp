/*
 * Tracks one pending next page at a time: start() takes the slot, answered() or forget() frees it,
 * and a failed answer leaves hasMore() as it was.
 */
#include "controller/project/next_page.h"

#include "widget/read_failed_view.h"

namespace vantrel {

bool NextPage::forget()
{
    const bool was = _loading;
    _loading = false;
    return was;
}

bool NextPage::start()
{
    if (_loading)
        return false;
    _loading = true;
    return true;
}

bool NextPage::answered(qsizetype count, const CallStatus &status)
{
    _loading = false;
    if (!status.ok()) {
        ReadFailedView::showErrorBar(status);
        return false;
    }
    _hasMore = count > 0;
    return count > 0;
}

} // namespace vantrel
