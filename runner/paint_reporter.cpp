#include "paint_reporter.h"

#include "platform/router.h"

#include <QCoreApplication>
#include <QEvent>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QWidget>

#include <cstdio>

namespace vantrel {

namespace {

const QString kHomeRoute = QStringLiteral("home");

} // namespace

PaintReporter::PaintReporter(Router *router, const QElapsedTimer &sinceStart, QObject *parent)
    : QObject(parent), _router(router), _sinceStart(sinceStart)
{
    _quiet.setSingleShot(true);
    _quiet.setInterval(kQuietMs);
    connect(&_quiet, &QTimer::timeout, this, &PaintReporter::_onQuiet);
    // Every event of the program passes here: the replies a network access
    // manager makes are its children, and the home page's paints come from
    // its many child widgets.
    QCoreApplication::instance()->installEventFilter(this);
    connect(router, &Router::currentChanged, this, &PaintReporter::_watch);
    _watch(router->currentName());
}

void PaintReporter::_watch(const QString &name)
{
    _page = nullptr;
    if (!_router || name.isEmpty() || _reported.contains(name))
        return;
    _name = name;
    _page = _router->currentPage();
}

void PaintReporter::_report(const char *name, qint64 ms)
{
    std::printf("painted %s %lld\n", name, static_cast<long long>(ms));
    std::fflush(stdout);
}

bool PaintReporter::_waitingForAnswers() const
{
    return !_answeredReported && _router && _router->currentName() == kHomeRoute;
}

void PaintReporter::_requestStarted(QObject *request)
{
    _inFlight.insert(request);
    ++_requestsSeen;
    _paintAfterAnswers = -1;
    _quiet.stop();
    // The reply is still being constructed when its manager learns of it.
    QPointer<QObject> guard(request);
    QMetaObject::invokeMethod(
        this,
        [this, guard, request] {
            auto *reply = qobject_cast<QNetworkReply *>(guard.data());
            if (!reply || reply->isFinished())
                return _requestEnded(request);
            connect(reply, &QNetworkReply::finished, this, [this, request] { _requestEnded(request); });
            connect(reply, &QObject::destroyed, this, [this, request] { _requestEnded(request); });
        },
        Qt::QueuedConnection);
}

void PaintReporter::_requestEnded(QObject *request)
{
    if (!_inFlight.remove(request) || !_inFlight.isEmpty())
        return;
    _paintAfterAnswers = -1;
    _quiet.start();
}

void PaintReporter::_onQuiet()
{
    if (!_waitingForAnswers() || !_inFlight.isEmpty() || _requestsSeen == 0)
        return;
    if (_paintAfterAnswers >= 0) {
        _answeredReported = true;
        _report("answered", _paintAfterAnswers);
        return;
    }
    // The last answers changed nothing on screen: the frame shown since then
    // is the answered one; ask for a paint to time it.
    if (QWidget *page = _router->currentPage())
        page->window()->update();
}

bool PaintReporter::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ChildAdded && qobject_cast<QNetworkAccessManager *>(watched)) {
        if (!_answeredReported)
            _requestStarted(static_cast<QChildEvent *>(event)->child());
        return false;
    }
    if (event->type() != QEvent::Paint)
        return false;
    if (_page && watched == _page) {
        // The page is on screen once this paint has been handled.
        _page = nullptr;
        _reported.insert(_name);
        _report(_name.toUtf8().constData(), _sinceStart.elapsed());
    }
    if (_waitingForAnswers() && _inFlight.isEmpty() && _requestsSeen > 0 && _paintAfterAnswers < 0
        && watched->isWidgetType()) {
        QWidget *page = _router->currentPage();
        if (page && static_cast<QWidget *>(watched)->window() == page->window()) {
            _paintAfterAnswers = _sinceStart.elapsed();
            if (!_quiet.isActive())
                _onQuiet();
        }
    }
    return false;
}

} // namespace vantrel
