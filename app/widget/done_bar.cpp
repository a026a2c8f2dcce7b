/*
 * Shows the success bar for one ending only and passes on the write's outcome.
 */
#include "widget/done_bar.h"

#include "widget/view_util.h"

namespace vantrel {

bool DoneBar::tell(WriteEnding ending, const QString &title, const QString &content)
{
    // Without a default, compilers can warn when an ending is added.
    switch (ending) {
    case WriteEnding::Done:
        ViewUtil::showGlobalInfoBar(title, content, InfoBarSeverity::success);
        break;
    case WriteEnding::Settled:
    case WriteEnding::Refused:
    case WriteEnding::NotArrived:
    case WriteEnding::StillUnknown:
        break;
    }
    return carriedOut(ending);
}

} // namespace vantrel
