/*
 * A fixed square tool button showing a midline ellipsis, styled wholly by its own style sheet.
 */
#include "widget/more_button.h"

#include "widget/theme.h"

namespace vantrel {

MoreButton::MoreButton(QWidget *parent) : QToolButton(parent)
{
    setObjectName(QStringLiteral("moreButton"));
    setText(QStringLiteral("\u22EF"));
    setToolTip(QStringLiteral("更多"));
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(kSide, kSide);
    // The resting fill uses white at 0.12 and the hover fill 0.22, both with 4 as second argument,
    // so only the strength changes under the pointer.
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 0; margin: 0; color: %1; %2 }"
                                 " QToolButton:hover { %3 }")
                      .arg(Theme::css(Theme::text()), Theme::fillStyle(Theme::whiteAt(0.12), 4),
                           Theme::fillStyle(Theme::whiteAt(0.22), 4)));
}

} // namespace vantrel
