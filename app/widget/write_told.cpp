/*
 * Turns a write's ending into at most one global bar.
 */
#include "widget/write_told.h"

#include "widget/view_util.h"

namespace vantrel {

void WriteTold::success(WriteEnding ending, const QString &text)
{
    switch (ending) {
    case WriteEnding::Done:
        ViewUtil::showGlobalInfoBar(text, {}, InfoBarSeverity::success);
        return;
    // Listed by name without a default, so compilers can warn about an ending not handled.
    case WriteEnding::Settled:
    case WriteEnding::Refused:
    case WriteEnding::NotArrived:
    case WriteEnding::StillUnknown:
        return;
    }
}

} // namespace vantrel
