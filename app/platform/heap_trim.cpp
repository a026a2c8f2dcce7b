#include "platform/heap_trim.h"

#include "platform/font_pages.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace vantrel {

namespace {

// Trimming walks the whole heap while every thread waits for it: a rest of
// two seconds after a page change, and a look every half minute, trimming
// only when at least 2 MB lie free. The font pages go at every look: the
// panes of the home page change under one top page, and their text maps
// new glyphs.
constexpr int kRestMs = 2000;
constexpr int kPeriodMs = 30000;
constexpr qint64 kWorthTrimming = 2 * 1024 * 1024;

void trimHeap()
{
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    FontPages::release();
}

} // namespace

HeapTrim::HeapTrim(QObject *parent, TrimFunction trim)
    : QObject(parent), _trimFunction(trim ? std::move(trim) : TrimFunction(trimHeap))
{
    _rest.setSingleShot(true);
    _rest.setInterval(kRestMs);
    connect(&_rest, &QTimer::timeout, this, &HeapTrim::_trim);
    _periodic.setInterval(kPeriodMs);
    connect(&_periodic, &QTimer::timeout, this, &HeapTrim::_checkFree);
    _periodic.start();
}

void HeapTrim::settled() { _rest.start(); }

qint64 HeapTrim::freeBytes()
{
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 33))
    const struct mallinfo2 info = mallinfo2();
    return static_cast<qint64>(info.fordblks);
#else
    return 0;
#endif
}

void HeapTrim::_trim()
{
    _trimFunction();
    emit trimmed();
}

void HeapTrim::_checkFree()
{
    if (_rest.isActive())
        return;
    if (freeBytes() >= kWorthTrimming)
        _trim();
    else
        FontPages::release();  // a look at the mappings: cheap, unlike the heap's walk
}

} // namespace vantrel
