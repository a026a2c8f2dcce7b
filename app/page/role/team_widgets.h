#pragma once

#include "model/permission.h"
#include "service/write.h"

#include <QColor>
#include <QList>
#include <QString>

class QPushButton;
class QWidget;

namespace vantrel {

class DialogHandle;

// Small pieces the team's screens share.
class TeamWidgets
{
public:
    // A text link in the accent (or white) colour, underlined while hovered
    // unless `alwaysUnderlined`.
    static QPushButton *link(const QString &text, bool accent = true, bool alwaysUnderlined = false);
    // A list of the permissions, each a collapsed expander: its title as the
    // header, what it allows as the body; thin lines between them.
    static QWidget *permissionList(const QList<Permission> &permissions);
    // Whether the signed-in user may manage members; the refusal shown
    // otherwise reads "无「管理成员」权限".
    static bool mayManageStaff();
    static QString noManageStaffText();
};

} // namespace vantrel
