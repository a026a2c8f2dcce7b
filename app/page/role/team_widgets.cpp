/*
 * Builds small widgets for the team screens and answers whether the current user may manage
 * members. The two builders return widgets without a parent, so the caller has to place them in a
 * layout or otherwise own them. The permission check and its refusal text are separate calls: a
 * caller asks first and shows the text itself.
 */
#include "page/role/team_widgets.h"

#include "controller/main/main_controller.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QFrame>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

QPushButton *TeamWidgets::link(const QString &text, bool accent, bool alwaysUnderlined)
{
    auto *out = new QPushButton(text);
    out->setCursor(Qt::PointingHandCursor);
    out->setFlat(true);
    const QString color = Theme::css(accent ? Theme::accent() : Theme::text());
    // The second placeholder is the resting decoration; the hover rule underlines in either case,
    // so alwaysUnderlined changes just the look without the pointer.
    out->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 0;"
                                      " font-size: 13px; text-decoration: %2; }"
                                      "QPushButton:hover { text-decoration: underline; }")
                           .arg(color, alwaysUnderlined ? QStringLiteral("underline") : QStringLiteral("none")));
    return out;
}

QWidget *TeamWidgets::permissionList(const QList<Permission> &permissions)
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    for (qsizetype i = 0; i < permissions.size(); ++i) {
        const Permission &permission = permissions[i];
        // A line goes above every entry but the first, so three permissions get two lines and an
        // empty list gets none.
        if (i > 0) {
            auto *line = new QFrame;
            line->setFixedHeight(1);
            line->setStyleSheet(Theme::fillStyle(Theme::divider()));
            column->addWidget(line);
        }
        auto *header = new QToolButton;
        header->setObjectName(QStringLiteral("permissionHeader"));
        header->setText(permission.title);
        header->setCheckable(true);
        header->setArrowType(Qt::RightArrow);
        header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        header->setMinimumHeight(36);
        header->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: transparent; border: none;"
                                             " font-size: 13px; text-align: left; padding-left: 8px; }")
                                  .arg(Theme::css(Theme::text())));
        auto *body = Theme::label(permission.desc, 12, Theme::secondaryText());
        body->setWordWrap(true);
        body->setContentsMargins(28, 0, 8, 10);
        body->hide();
        // The checked state of the header drives both the arrow and the text. Entries are
        // independent, so several can be open at once. With body as the context object, the
        // connection ends when the label is destroyed.
        QObject::connect(header, &QToolButton::toggled, body, [header, body](bool open) {
            header->setArrowType(open ? Qt::DownArrow : Qt::RightArrow);
            body->setVisible(open);
        });
        column->addWidget(header);
        column->addWidget(body);
    }
    // Takes up the spare height, so collapsed entries stay together at the top.
    column->addStretch(1);
    return box;
}

bool TeamWidgets::mayManageStaff()
{
    // Without a MainController the answer is no. The permission is looked up on every call, so a
    // change counts from the next click.
    const MainController *main = MainController::find();
    return main && main->hasPermission(PermissionKeys::manageStaff);
}

QString TeamWidgets::noManageStaffText()
{
    return QStringLiteral("无「管理成员」权限");
}

} // namespace vantrel
