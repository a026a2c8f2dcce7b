#pragma once

#include <QObject>
#include <QTimer>

#include <functional>

namespace vantrel {

// Hands the heap's free memory back to the system once the program has come
// to rest.
//
// The allocator is told to keep what is freed for the next blocks (see the
// settings in service/base_service.cpp): an upload or a long list is not
// slowed by giving pages back and taking them again. What a finished job or a
// closed page leaves free would then stay with the process all day. A while
// after the top page changes, and every so often in between, the free memory
// inside the heap is returned when there is enough of it to matter, and the
// pages of the font files that drawing text has left mapped go with it
// (platform/font_pages.h).
class HeapTrim : public QObject
{
    Q_OBJECT
public:
    // The trim itself: the real one unless a test gives another.
    using TrimFunction = std::function<void()>;

    explicit HeapTrim(QObject *parent = nullptr, TrimFunction trim = {});

    // Something settled (a page shown, a job ended): trim once nothing else
    // has settled for `restMs`.
    void settled();

    // The free bytes held inside the heap, as far as this platform tells.
    static qint64 freeBytes();

    void setRestMs(int milliseconds) { _rest.setInterval(milliseconds); }

signals:
    void trimmed();

private:
    void _trim();
    void _checkFree();

    TrimFunction _trimFunction;
    QTimer _rest;
    QTimer _periodic;
};

} // namespace vantrel
