#pragma once

#include "model/json.h"

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// One message of the backend's WebSocket, dispatched by type and action.
class WsMessage
{
public:
    qint64 type = 0;
    qint64 action = 0;
    std::optional<QString> targetId; // the object concerned, as text
    std::optional<QString> title;

    // "<type>-<action>-<targetId>" for the debug output ("null" without id).
    QString toString() const;

    static WsMessage fromJson(const Json &json);
};

} // namespace vantrel
