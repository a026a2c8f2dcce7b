/*
 * Serves one small generated PNG over local HTTP and counts the traffic. Each request is counted
 * once its head is complete, held for a set delay and then answered, with a 404 when its path
 * contains "missing". Holding the replies makes parallel requests overlap, so the peak count shows
 * how many were waiting at once.
 */
#include "picture_server.h"

#include <QBuffer>
#include <QImage>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

namespace vantrel::test {

PictureServer::PictureServer(int delayMs) : _delay(delayMs)
{
    QImage image(64, 48, QImage::Format_RGB32);
    image.fill(QColor(0, 230, 75));
    QBuffer buffer(&_png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Port 0 lets the system pick a free port, which url() then reads back.
    _server.listen(QHostAddress::LocalHost, 0);
    connect(&_server, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket *socket = _server.nextPendingConnection()) {
            auto *request = new QByteArray;
            connect(socket, &QTcpSocket::readyRead, this, [this, socket, request] {
                request->append(socket->readAll());
                // A request may arrive in pieces, so nothing is served before the blank line that
                // ends its head.
                if (!request->contains("\r\n\r\n"))
                    return;
                QByteArray whole = *request;
                request->clear();
                _serve(socket, whole);
            });
            connect(socket, &QTcpSocket::disconnected, socket, [socket, request] {
                delete request;
                // The socket is still emitting its signal here, so deletion waits for the event
                // loop.
                socket->deleteLater();
            });
        }
    });
}

QString PictureServer::url(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(_server.serverPort()).arg(path);
}

void PictureServer::_serve(QTcpSocket *socket, QByteArray request)
{
    const QList<QByteArray> line = request.left(request.indexOf("\r\n")).split(' ');
    const QString path = line.size() > 1 ? QString::fromLatin1(line.at(1)) : QString();
    ++_requests;
    ++_byPath[path];
    ++_inFlight;
    _peak = std::max(_peak, _inFlight);
    QPointer<QTcpSocket> guarded = socket;
    QTimer::singleShot(_delay, this, [this, guarded, path] {
        // Counted down before the socket check, or a client that left during the delay would stay
        // in the count for good.
        --_inFlight;
        if (!guarded)
            return;
        const bool missing = path.contains(QStringLiteral("missing"));
        const QByteArray body = missing ? QByteArray("no such object") : _png;
        QByteArray head = missing ? "HTTP/1.1 404 Not Found\r\n" : "HTTP/1.1 200 OK\r\n";
        head += "Content-Type: " + QByteArray(missing ? "text/plain" : "image/png") + "\r\n";
        head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n";
        guarded->write(head + body);
    });
}

} // namespace vantrel::test
