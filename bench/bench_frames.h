#pragma once

// What the view benchmarks share: one timed frame of a view, and the
// process's memory figures.
#include <QAbstractItemView>
#include <QElapsedTimer>
#include <QFile>

#include <functional>

namespace vantrel::bench {

// Milliseconds of one frame: the change, the layout and a synchronous paint.
inline double timedFrame(QAbstractItemView *view, const std::function<void()> &change)
{
    QElapsedTimer timer;
    timer.start();
    change();
    view->doItemsLayout();
    view->viewport()->repaint();
    return timer.nsecsElapsed() / 1e6;
}

// A field of /proc/self/status in KB ("VmRSS:", "VmHWM:"); 0 where there is none.
inline qint64 statusKb(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLongLong();
    return 0;
}

} // namespace vantrel::bench
