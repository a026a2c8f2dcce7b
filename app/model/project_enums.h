#pragma once

#include <QColor>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// Project type. A member project of a group project is a standard project
// that carries its group's id; `group` is only the choice at creation that
// makes a group project (a ProjectGroup record).
enum class ProjectType : int {
    standard = 1,
    group = 2,
    fast = 3,
};

// Project status; lists and filters use `all` for every status.
enum class ProjectStatus : int {
    all = 0,
    waitSend = 1,   // waiting to be sent to the customer
    waitSelect = 2, // waiting for the customer's pick
    selected = 3,   // picked
    extracted = 4,  // picked files extracted
    retouched = 5,  // retouched photos uploaded
    delivered = 6,
};

// "待发送", "待选片", "已选片", "已分片", "已精修", "已交片" for 1 to 6; "" otherwise.
QString projectStatusText(std::optional<qint64> status);

// The colour of a project's status tag; status 1 takes `waitSendColor`
// (the lists use the accent green, nested projects a lighter green).
QColor projectStatusColor(std::optional<qint64> status, QRgb waitSendColor);

} // namespace vantrel
