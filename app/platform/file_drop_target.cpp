/*
 * Watches one widget's events through an event filter and turns drags into signals. An enter that
 * carries an existing local path sets _inside and emits dragEntered. A leave or a drop clears the
 * flag and emits dragExited if it was set. A drop then reads the paths again and emits dropped if
 * some are left.
 */
#include "platform/file_drop_target.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

namespace vantrel {

FileDropTarget::FileDropTarget(QWidget *target) : QObject(target), _target(target)
{
    // Without this Qt delivers no drag events to the widget, and the filter would have nothing to
    // handle.
    target->setAcceptDrops(true);
    target->installEventFilter(this);
}

FileDropTarget::~FileDropTarget() = default;

QStringList FileDropTarget::localPaths(const QMimeData *mime)
{
    QStringList paths;
    if (!mime || !mime->hasUrls())
        return paths;
    for (const QUrl &url : mime->urls()) {
        if (!url.isLocalFile())
            continue;
        const QFileInfo info(url.toLocalFile());
        if (info.exists())
            paths << info.absoluteFilePath();
    }
    return paths;
}

bool FileDropTarget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _target)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto *drag = static_cast<QDragEnterEvent *>(event);
        if (localPaths(drag->mimeData()).isEmpty()) {
            drag->ignore();
            // Returning true ends the event here, so the widget's own drag handlers don't see it.
            return true;
        }
        drag->acceptProposedAction();
        _inside = true;
        emit dragEntered();
        return true;
    }
    // The paths were checked at the enter; looking them up again on each move would touch the disk
    // every time.
    case QEvent::DragMove:
        static_cast<QDragMoveEvent *>(event)->acceptProposedAction();
        return true;
    case QEvent::DragLeave:
        if (_inside) {
            _inside = false;
            emit dragExited();
        }
        return true;
    case QEvent::Drop: {
        auto *drop = static_cast<QDropEvent *>(event);
        const QStringList paths = localPaths(drop->mimeData());
        // Qt sends no DragLeave after a drop, so the exit is emitted here. The flag is cleared
        // before the signals, so an event handled while a slot runs finds the drag already over.
        const bool wasInside = _inside;
        _inside = false;
        if (wasInside)
            emit dragExited();
        // Reached when the files have gone since the enter: the exit has been emitted, but no drop
        // follows.
        if (paths.isEmpty()) {
            drop->ignore();
            return true;
        }
        drop->acceptProposedAction();
        emit dropped(paths);
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

} // namespace vantrel
