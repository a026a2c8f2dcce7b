#pragma once

#include "route_reply.h"

#include <QString>

namespace vantrel::standin {

// One scripted failure that replaces the normal answer of a path.
struct Fault
{
    enum class Kind {
        HttpStatus,  // the status with a short text body (503, 612, 400 ...)
        Silence,     // no answer at all; the client must give up by itself
        BodyCode,    // status 200 with the envelope {code, message}, e.g. "0001" or "9992"
        NotJson,     // status 200 with a body that is not JSON
        Close,       // the connection is dropped without an answer (Qt's client
                     // may resend once before it reports the failure)
        Delay,       // the normal answer, made when the request comes and
                     // written delayMs later
        LostAnswer,  // the request is carried out, but its answer never comes
        CloseAfterReading, // the request is read whole and logged, then the
                           // connection is closed in order without an answer
        SuccessData, // "0000" carrying the given data (a JSON text) in place of the route's
    };

    Kind kind = Kind::HttpStatus;
    int status = 0;
    QString code;
    QString message;
    int delayMs = 0;
    QByteArray data; // SuccessData: the JSON text of the data

    static Fault httpStatus(int status);
    static Fault silence();
    static Fault bodyCode(const QString &code, const QString &message = {});
    static Fault notJson();
    static Fault closeConnection();
    static Fault delay(int ms);
    static Fault lostAnswer();
    // The route runs first (its change is applied), then the fault's
    // reply replaces the answer: a write that succeeded but whose answer
    // was lost to a close, a stall or a 503.
    bool applied = false;
    static Fault afterApplying(Fault fault);

    // Whether the route still runs before the fault's reply replaces its answer.
    bool handlesRequest() const { return applied || kind == Kind::LostAnswer || kind == Kind::Delay; }
    static Fault closeAfterReading();
    // A success whose data is the JSON text given (a data address without
    // a comma, bad Base64 ...).
    static Fault successWith(const QByteArray &jsonData);

    // The answer in place of the route's; a Delay takes the route's own
    // answer and only sets its delay.
    RouteReply reply(RouteReply normal = {}) const;
};

} // namespace vantrel::standin
