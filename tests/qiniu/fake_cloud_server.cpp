/*
 * A small HTTP server for tests, driven by the Qt event loop. Bytes are collected per socket until
 * a whole request is there; it is then parsed, recorded and answered from the script, the handler
 * or a default 404, in that order. A reply can also be silence or a dropped connection. Multipart
 * bodies are stored raw and split into parts only when a test asks for them.
 */
#include "fake_cloud_server.h"

#include <QTcpSocket>

namespace vantrel::test {

// Walks from delimiter to delimiter. Without a boundary in the content type the list is empty; at
// a part that is cut off the walk stops and keeps the parts before it.
std::vector<RecordedRequest::FormPart> RecordedRequest::formParts() const
{
    std::vector<FormPart> parts;
    const QByteArray type = headers.value("content-type");
    const qsizetype at = type.indexOf("boundary=");
    if (at < 0)
        return parts;
    QByteArray boundary = type.mid(at + 9);
    // A boundary may be quoted: for "abc" in quotes the closing quote is at index 4, so 3
    // characters are taken from index 1.
    if (boundary.startsWith('"'))
        boundary = boundary.mid(1, boundary.indexOf('"', 1) - 1);
    const QByteArray delimiter = "--" + boundary;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the form.
        if (body.mid(pos, 2) == "--")
            break;
        pos += 2; // CRLF
        const qsizetype headerEnd = body.indexOf("\r\n\r\n", pos);
        // The line break before a delimiter belongs to the delimiter, so it is searched for
        // together with it and stays out of the part's body.
        const qsizetype next = body.indexOf("\r\n" + delimiter, headerEnd);
        if (headerEnd < 0 || next < 0)
            break;
        FormPart part;
        for (const QByteArray &line : body.mid(pos, headerEnd - pos).split('\n')) {
            const QByteArray trimmed = line.trimmed();
            // Lower case is used only for the comparison; names and values are cut from the
            // original line and keep their case.
            if (trimmed.toLower().startsWith("content-disposition:")) {
                const qsizetype n = trimmed.indexOf("name=\"");
                if (n >= 0)
                    part.name = trimmed.mid(n + 6, trimmed.indexOf('"', n + 6) - n - 6);
                const qsizetype f = trimmed.indexOf("filename=\"");
                if (f >= 0)
                    part.fileName = trimmed.mid(f + 10, trimmed.indexOf('"', f + 10) - f - 10);
            } else if (trimmed.toLower().startsWith("content-type:")) {
                part.contentType = trimmed.mid(13).trimmed();
            }
        }
        part.body = body.mid(headerEnd + 4, next - headerEnd - 4);
        parts.push_back(part);
        // Skips the line break so that pos is on the delimiter itself, as the top of the loop
        // expects.
        pos = next + 2;
    }
    return parts;
}

// The first part with the name wins. An empty field gives an empty value, an absent one nullopt.
// Each call parses the body again.
std::optional<QByteArray> RecordedRequest::formValue(const QByteArray &name) const
{
    for (const FormPart &part : formParts()) {
        if (part.name == name)
            return part.body;
    }
    return std::nullopt;
}

FakeCloudServer::FakeCloudServer(const QHostAddress &address, QObject *parent) : QObject(parent), _address(address)
{
    // Port 0 lets the system pick a free port, so servers do not collide; domain() reads the real
    // number back.
    _server.listen(address, 0);
    QObject::connect(&_server, &QTcpServer::newConnection, this, [this] {
        // One signal may stand for several waiting connections, hence the loop.
        while (QTcpSocket *socket = _server.nextPendingConnection()) {
            socket->setParent(this);
            QObject::connect(socket, &QTcpSocket::readyRead, this, [this, socket] { _read(socket); });
            QObject::connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
                // The buffer goes with its socket, so a later socket at the same address does not
                // inherit old bytes. deleteLater is needed because the socket is still emitting
                // its signal.
                _buffers.remove(socket);
                socket->deleteLater();
            });
        }
    });
}

QString FakeCloudServer::domain() const
{
    return _address.toString() + QLatin1Char(':') + QString::number(_server.serverPort());
}

QList<RecordedRequest> FakeCloudServer::requestsTo(const QByteArray &pathPrefix) const
{
    QList<RecordedRequest> list;
    for (const RecordedRequest &r : _requests) {
        if (r.path.startsWith(pathPrefix))
            list.append(r);
    }
    return list;
}

void FakeCloudServer::_read(QTcpSocket *socket)
{
    // Creates an empty buffer on first use. The reference is valid only while the socket's entry
    // exists.
    QByteArray &buffer = _buffers[socket];
    buffer += socket->readAll();
    for (;;) {
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        RecordedRequest request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        // For "POST /a?b=1 HTTP/1.1" the path is "/a" and the query "b=1". value() yields an empty
        // string for a missing field, so a short line does not read out of range.
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        const QByteArray target = first.value(1);
        const qsizetype q = target.indexOf('?');
        request.path = q < 0 ? target : target.left(q);
        request.query = q < 0 ? QByteArray() : target.mid(q + 1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        const qsizetype length = request.headers.value("content-length", "0").toLongLong();
        // The body has not fully arrived. Nothing was removed from the buffer, so the next read
        // parses the request again from its start. Without a Content-Length the body counts as
        // empty.
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        request.host = _address.toString();
        buffer.remove(0, headerEnd + 4 + length);
        // Recorded before a reply is chosen, so requests met with silence or a closed connection
        // are counted too.
        _requests.append(request);

        Reply reply;
        // Script entries are used up one per request; the handler takes over once none are left.
        if (!_script.isEmpty())
            reply = _script.takeFirst();
        else if (_handler)
            reply = _handler(request);
        else
            reply = Reply::json(404, "{\"error\":\"no route\"}");
        switch (reply.action) {
        case Action::Silence:
            // The connection stays open without a byte sent, which leaves the client to its own
            // time-out.
            return;
        case Action::Close:
            // Aborting emits disconnected, which removes this socket's buffer, so the reference
            // above must not be touched afterwards.
            socket->abort();
            return;
        case Action::Respond: {
            QByteArray answer = "HTTP/1.1 " + QByteArray::number(reply.status) + " Answer\r\n"
                + "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(reply.body.size())
                + "\r\nConnection: close\r\n\r\n" + reply.body;
            socket->write(answer);
            // Closes only after the pending answer has been written, unlike abort.
            socket->disconnectFromHost();
            return;
        }
        }
    }
}

// Binds a free port to learn its number, then releases it. Connections are refused as long as
// nothing else starts listening there.
quint16 refusingPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return port;
}

} // namespace vantrel::test
