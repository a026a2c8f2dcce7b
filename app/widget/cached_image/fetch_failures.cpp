/*
 * Keeps the process-wide retry delay in one function-local static, created on first use.
 */
#include "widget/cached_image/fetch_failures.h"

namespace vantrel {

namespace {

qint64 &askAgainAfterMs()
{
    static qint64 ms = 3000;
    return ms;
}

} // namespace

qint64 fetchAskAgainMs() { return askAgainAfterMs(); }

void setFetchAskAgainMs(qint64 ms) { askAgainAfterMs() = ms; }

} // namespace vantrel
