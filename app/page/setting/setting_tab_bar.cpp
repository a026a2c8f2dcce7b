/*
 * Draws a row of equal tabs and turns mouse releases into tab numbers. Painting and hit testing
 * both take their geometry from tabRect, so what is drawn and what reacts stay in step. A release
 * only emits tabPressed; the highlight moves when the owner answers with setCurrent.
 */
#include "page/setting/setting_tab_bar.h"

#include "widget/theme.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace vantrel {

SettingTabBar::SettingTabBar(const QStringList &labels, int width, QWidget *parent)
    : QWidget(parent), _labels(labels)
{
    setObjectName(QStringLiteral("settingTabBar"));
    setFixedSize(width, kHeight);
    setCursor(Qt::PointingHandCursor);
    QFont font = Theme::font(15);
    font.setWeight(QFont::Medium);
    setFont(font);
}

// An index out of range or already current is ignored without a repaint. No signal is sent, so an
// owner may call this from its tabPressed handler without a loop.
void SettingTabBar::setCurrent(int index)
{
    if (index < 0 || index >= count() || index == _current)
        return;
    _current = index;
    update();
}

QRect SettingTabBar::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // Both edges come from the full width, so rounding leaves no gap between neighbours. A width
    // of 100 with 3 tabs gives edges 0, 33, 66 and 100, the last tab being one pixel wider. The
    // check above also keeps count() from being zero here.
    const int left = width() * index / count();
    const int right = width() * (index + 1) / count();
    return QRect(left, 0, right - left, height());
}

QSize SettingTabBar::sizeHint() const
{
    return size();
}

void SettingTabBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setFont(font());
    const QFontMetrics metrics(font());
    for (int i = 0; i < count(); ++i) {
        const QRect tab = tabRect(i);
        QColor colour = Theme::text();
        if (i != _current)
            colour.setAlphaF(0.5f);
        p.setPen(colour);
        const QRect label = tab.adjusted(0, 0, 0, -6);
        p.drawText(label, Qt::AlignCenter, _labels[i]);
        if (i == _current) {
            // The underline spans the label, with rounded ends.
            const int textWidth = metrics.horizontalAdvance(_labels[i]);
            // In a 44 high strip the label's area covers rows 0 to 37 and the bottom row is 43, so
            // the underline starts at 38, just below the label.
            const QRectF line(tab.center().x() - textWidth / 2.0, tab.bottom() - 5, textWidth, 3);
            p.setPen(Qt::NoPen);
            p.setBrush(Theme::text());
            p.drawRoundedRect(line, 1.5, 1.5);
        }
    }
}

void SettingTabBar::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A button released outside the strip matches no tab, so dragging away cancels the press.
    for (int i = 0; i < count(); ++i)
        if (tabRect(i).contains(event->position().toPoint())) {
            emit tabPressed(i);
            return;
        }
}

} // namespace vantrel
