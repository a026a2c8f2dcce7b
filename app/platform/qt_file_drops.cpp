/*
 * Gives a widget one FileDropTarget as a direct child, handing back the existing one on a repeated
 * call.
 */
#include "platform/qt_file_drops.h"

#include "platform/file_drop_target.h"

#include <QWidget>

namespace vantrel {

FileDropTarget *QtFileDrops::attach(QWidget *target)
{
    if (!target)
        return nullptr;
    if (auto *existing = target->findChild<FileDropTarget *>(QString(), Qt::FindDirectChildrenOnly))
        return existing;
    return new FileDropTarget(target);
}

} // namespace vantrel
