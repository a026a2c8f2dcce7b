#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTimer>

class QWidget;

namespace vantrel {

class Router;

// For the start-up benchmark: prints "painted <route> <ms>" (milliseconds
// since the program started) on standard output the first time the page of
// each route is painted, and "painted answered <ms>" for the first paint of
// the home page after the last of its network requests was answered, once no
// new one has started for a while: the dashboard as the user waits for it.
// Only made when VANTREL_REPORT_PAINT=1.
class PaintReporter : public QObject
{
public:
    PaintReporter(Router *router, const QElapsedTimer &sinceStart, QObject *parent = nullptr);

    // How long no request may start after the last answer before the paint
    // that followed it counts as the answered page.
    static constexpr int kQuietMs = 500;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _watch(const QString &name);
    void _report(const char *name, qint64 ms);
    void _requestStarted(QObject *request);
    void _requestEnded(QObject *request);
    void _onQuiet();
    bool _waitingForAnswers() const;

    QPointer<Router> _router;
    QElapsedTimer _sinceStart;
    QPointer<QWidget> _page;
    QString _name;
    QSet<QString> _reported;

    // The requests in flight on any network access manager of the program.
    QSet<QObject *> _inFlight;
    int _requestsSeen = 0;
    qint64 _paintAfterAnswers = -1;  // the first paint since the last answer
    bool _answeredReported = false;
    QTimer _quiet;
};

} // namespace vantrel
