#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QSet>

class QWidget;

namespace vantrel {

class Router;

// For the start-up benchmark: prints "painted <route> <ms>" (milliseconds
// since the program started) on standard output the first time the page of
// each route is painted. Only made when VANTREL_REPORT_PAINT=1.
class PaintReporter : public QObject
{
public:
    PaintReporter(Router *router, const QElapsedTimer &sinceStart, QObject *parent = nullptr);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void _watch(const QString &name);

    QPointer<Router> _router;
    QElapsedTimer _sinceStart;
    QPointer<QWidget> _page;
    QString _name;
    QSet<QString> _reported;
};

} // namespace vantrel
