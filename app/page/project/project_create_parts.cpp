/*
 * Makes the small pieces of the creation dialog: captions, a close button, display texts and a
 * filter that keeps refused characters out of a box. Each function works from its arguments and
 * the theme, and nothing is kept between calls but one cached pattern. The filter alone goes on
 * working after its function returns, through a connection that ends with the box.
 */
#include "page/project/project_create_parts.h"

#include "constants/my_strings.h"
#include "iconfont/icon_font.h"
#include "model/plan.h"
#include "model/project_setting.h"
#include "widget/dialog_panel.h"
#include "platform/overlay_host.h"
#include "widget/theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

namespace vantrel {

QString createAccent() { return Theme::accent().name(); }

QLabel *createRowLabel(const QString &text, bool required)
{
    QString html = text.toHtmlEscaped();
    if (required)
        html += QStringLiteral("<span style=\"color:%1\"> *</span>").arg(Theme::error().name());
    QLabel *label = Theme::label(html, 14, Theme::secondaryText());
    label->setTextFormat(Qt::RichText);
    label->setFixedWidth(kCreateLabelWidth);
    label->setMinimumHeight(36);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    return label;
}

void createDropTypedCharacters(QLineEdit *box, const QRegularExpression &refused)
{
    // textEdited reports the user's edits only, so the setText below does not call this handler
    // again.
    QObject::connect(box, &QLineEdit::textEdited, box, [box, refused](const QString &text) {
        QString kept = text;
        kept.remove(refused);
        if (kept == text)
            return;
        const int cursor = box->cursorPosition();
        // Counts what is kept before the cursor. With "," refused, "a,b|c" has its cursor at 3;
        // "a,b" shrinks to "ab", so the cursor goes to 2.
        const int droppedBeforeCursor = QString(text.left(cursor)).remove(refused).size();
        box->setText(kept);
        box->setCursorPosition(droppedBeforeCursor);
    });
}

const QRegularExpression &createCommonTitleRefused()
{
    // Either branch matches, so one remove() takes out both sets. Built at the first call and
    // shared afterwards.
    static const QRegularExpression pattern(QStringLiteral("(,)|(%1)").arg(MyStrings::namePattern().pattern()));
    return pattern;
}

QString createPresetHtml(const ProjectSetting &preset)
{
    // The three values go in by one arg() call, so a "%2" inside a title stays plain text.
    return QStringLiteral("%1（可选<span style=\"color:%2\">%3</span>张）")
        .arg(preset.title.toHtmlEscaped(), createAccent(), QString::number(preset.basicServiceNum.value_or(0)));
}

// The "yyyy.MM.dd" of a day, and the "MM.dd" a plan adds to its name.
QString createPlanTitle(const Plan &plan)
{
    if (!plan.time)
        return plan.name;
    return plan.name + QLatin1Char('_') + QDateTime::fromMSecsSinceEpoch(*plan.time).toString(QStringLiteral("MM.dd"));
}

QString createKindName(int type)
{
    switch (type) {
    case 1:
        return QStringLiteral("标准选片");
    case 2:
        return QStringLiteral("团体选片");
    default:
        return QStringLiteral("极速选片");
    }
}

QPushButton *createCloseButton(const QString &name, int iconSize, int side)
{
    auto *button = new QPushButton;
    button->setObjectName(name);
    button->setIcon(IconFont::icon(IconNames::guanbi, iconSize, Theme::text().name()));
    button->setFixedSize(side, side);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral("QPushButton { background: transparent; padding: 0; } QPushButton:hover { %1 }")
                              .arg(Theme::fillStyle(Theme::whiteAt(0.12))));
    return button;
}

} // namespace vantrel
