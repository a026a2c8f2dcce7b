#include "paint_reporter.h"

#include "platform/router.h"

#include <QEvent>
#include <QWidget>

#include <cstdio>

namespace vantrel {

PaintReporter::PaintReporter(Router *router, const QElapsedTimer &sinceStart, QObject *parent)
    : QObject(parent), _router(router), _sinceStart(sinceStart)
{
    connect(router, &Router::currentChanged, this, &PaintReporter::_watch);
    _watch(router->currentName());
}

void PaintReporter::_watch(const QString &name)
{
    if (_page)
        _page->removeEventFilter(this);
    _page = nullptr;
    if (!_router || name.isEmpty() || _reported.contains(name))
        return;
    _name = name;
    _page = _router->currentPage();
    if (_page)
        _page->installEventFilter(this);
}

bool PaintReporter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Paint && watched == _page) {
        // After this paint has been handled: the page is on screen then.
        _page->removeEventFilter(this);
        _page = nullptr;
        _reported.insert(_name);
        std::printf("painted %s %lld\n", _name.toUtf8().constData(), static_cast<long long>(_sinceStart.elapsed()));
        std::fflush(stdout);
    }
    return false;
}

} // namespace vantrel
