#pragma once

#include <QByteArray>
#include <QString>

#include <nlohmann/json.hpp>

namespace vantrel::standin {

// What the stand-in answers to one request. Most answers are the backend's
// envelope {code, message, data}; the cloud routes answer plain JSON or
// bytes. Three answers write nothing: `silence` keeps the connection open
// without a reply until the client gives up, `close` drops the connection,
// `closeAfterReading` closes it in order (the whole request was read), as a
// proxy does that gives up on a slow answer.
struct RouteReply
{
    enum class Kind { Answer, Silence, Close, CloseAfterReading };

    Kind kind = Kind::Answer;
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    // An answer written this many milliseconds after the request came.
    int delayMs = 0;

    // {"code": "0000", "message": "成功"} with "data" when there is any.
    static RouteReply success(const nlohmann::ordered_json &data = nullptr);
    // {"code": code, "message": message}, HTTP status 200 as the backend does.
    static RouteReply failure(const QString &code, const QString &message);
    static RouteReply json(int status, const nlohmann::ordered_json &value);
    static RouteReply bytes(int status, const QByteArray &contentType, const QByteArray &body);
    static RouteReply silence();
    static RouteReply close();
    static RouteReply closeAfterReading();
};

} // namespace vantrel::standin
