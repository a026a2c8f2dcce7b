#pragma once

// A small HTTP server on loopback for the image cache tests: answers every
// GET with a PNG after an optional delay, counts requests and tracks how
// many are in flight at once.
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QString>
#include <QTcpServer>

namespace vantrel::test {

class PictureServer : public QObject
{
    Q_OBJECT
public:
    explicit PictureServer(int delayMs = 0);

    QString url(const QString &path) const;
    int requests() const { return _requests; }
    int requestsFor(const QString &path) const { return _byPath.value(path); }
    int inFlight() const { return _inFlight; }
    int peakInFlight() const { return _peak; }
    QByteArray picture() const { return _png; }

private:
    void _serve(QTcpSocket *socket, QByteArray request);

    QTcpServer _server;
    int _delay;
    QByteArray _png;
    int _requests = 0;
    int _inFlight = 0;
    int _peak = 0;
    QHash<QString, int> _byPath;
};

} // namespace vantrel::test
