/*
 * Builds and paints the notice strip for a locked project and carries out its two buttons. One
 * moves the project controller to another position; the other opens a confirmation dialog whose
 * callback leads through unlock() to ProjectUnlock. The controller is held in a QPointer, which
 * turns null once it is destroyed. The lock is painted by hand, so the layout's margins and the
 * coordinates in paintEvent() depend on each other.
 */
#include "page/photo/locked_tips_bar.h"

#include "controller/photo/project_unlock.h"
#include "controller/project/project_detail_controller.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>

namespace vantrel {

LockedTipsBar::LockedTipsBar(ProjectDetailController *detail, QWidget *parent) : QWidget(parent), _detail(detail)
{
    setObjectName(QStringLiteral("lockedTipsBar"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    // The left margin of 44 keeps the text clear of the lock, which paintEvent() draws from x =
    // 19.5 to 32.5.
    row->setContentsMargins(44, 0, 16, 0);
    row->setSpacing(12);
    auto *text = new QLabel(QStringLiteral("客户因截图触发版权保护机制，当前项目已被锁定"), this);
    Theme::styleLabel(text, 14, Theme::accent());
    row->addWidget(text);
    row->addStretch(1);
    auto *settings = new QPushButton(QStringLiteral("查看设置"), this);
    settings->setObjectName(QStringLiteral("lockedShowSettings"));
    settings->setCursor(Qt::PointingHandCursor);
    settings->setFlat(true);
    settings->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; font-size: 14px; }")
                                .arg(Theme::accent().name()));
    row->addWidget(settings);
    auto *unlock = new QPushButton(QStringLiteral("立即解锁"), this);
    unlock->setObjectName(QStringLiteral("lockedUnlock"));
    unlock->setCursor(Qt::PointingHandCursor);
    unlock->setFixedHeight(28);
    unlock->setStyleSheet(QStringLiteral("QPushButton { color: black; background: %1; border: none; border-radius: 4px;"
                                         " padding: 0 14px; font-size: 13px; }")
                              .arg(Theme::accent().name()));
    row->addWidget(unlock);
    connect(settings, &QPushButton::clicked, this, &LockedTipsBar::showSettings);
    connect(unlock, &QPushButton::clicked, this, &LockedTipsBar::askUnlock);
}

bool LockedTipsBar::isLocked(const ProjectDetailController *detail)
{
    // Without a controller the answer is false, so callers need no null check of their own.
    return detail && detail->project().statusLocked > 0;
}

void LockedTipsBar::showSettings()
{
    if (!_detail)
        return;
    const bool fast = _detail->project().type == 3;
    _detail->changeIndex(_detail->firstSettingsPosition(), fast ? 2 : 3);
}

void LockedTipsBar::askUnlock()
{
    ConfirmDialogOptions options;
    options.content = QStringLiteral("锁定原因：因客户截图达到2次");
    // The bar can be destroyed while the question is open. The QPointer is null by then and the
    // answer is dropped, where a plain this would dangle.
    options.callback = [self = QPointer<LockedTipsBar>(this)] {
        if (self)
            self->unlock();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定解除锁定吗？"), std::move(options));
}

void LockedTipsBar::unlock()
{
    ProjectUnlock::send(_detail);
}

void LockedTipsBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor tint = Theme::accent();
    tint.setAlphaF(0.1);
    p.fillRect(rect(), tint);
    // The lock: a shackle over a body, in the accent colour.
    const QPointF c(26, height() / 2.0);
    p.setPen(QPen(Theme::accent(), 1.6));
    p.setBrush(Qt::NoBrush);
    QPainterPath shackle;
    shackle.moveTo(c.x() - 4, c.y() - 1);
    shackle.lineTo(c.x() - 4, c.y() - 4);
    // Angles grow counterclockwise, so a sweep of -180 from the left passes over the top to the
    // right. At height 44 the centre is (26, 22) and the arc runs from (22, 18), where the line
    // ended, to (30, 18).
    shackle.arcTo(QRectF(c.x() - 4, c.y() - 8, 8, 8), 180, -180);
    shackle.lineTo(c.x() + 4, c.y() - 1);
    p.drawPath(shackle);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::accent());
    // Drawn last, so the body covers the open ends of the shackle.
    p.drawRoundedRect(QRectF(c.x() - 6.5, c.y() - 1.5, 13, 9), 2, 2);
}

} // namespace vantrel
