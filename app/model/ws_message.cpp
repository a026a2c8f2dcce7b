/*
 * Reads a WebSocket message from JSON and gives it a short text form.
 */
#include "model/ws_message.h"

#include "model/json_reader.h"

namespace vantrel {

QString WsMessage::toString() const
{
    // Type 1, action 2 without a target gives "1-2-null"; an empty target id gives "1-2-".
    return QString::number(type) + '-' + QString::number(action) + '-' + targetId.value_or(QStringLiteral("null"));
}

WsMessage WsMessage::fromJson(const Json &json)
{
    const JsonReader r(json);
    WsMessage m;
    m.type = r.integer("type");
    m.action = r.integer("action");
    m.targetId = r.optText("targetId");
    m.title = r.optShortText("title");
    r.optText("content"); // checked, not kept
    return m;
}

} // namespace vantrel
