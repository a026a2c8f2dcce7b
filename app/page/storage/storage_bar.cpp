/*
 * Turns a used and a quota figure, both in KB, into a line of text and a painted bar. setFigures
 * is where the figures come in: it stores the percentage, rewrites the label and asks for a
 * repaint, and follow merely feeds it from the controller. The layout reserves room for the bar
 * with an empty child widget, whose geometry paintEvent reads to draw on the parent itself.
 */
#include "page/storage/storage_bar.h"

#include "controller/home/home_controller.h"
#include "widget/theme.h"
#include "utils/common_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace vantrel {

StorageBar::StorageBar(Options options, QWidget *parent) : QWidget(parent), _options(options)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(_options.gap);
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    _line = new QLabel(this);
    QFont font = Theme::font(_options.textSize);
    font.setBold(_options.boldText);
    _line->setFont(font);
    row->addWidget(_line);
    if (_options.trailing) {
        row->addSpacing(_options.trailingGap);
        row->addWidget(_options.trailing);
    }
    row->addStretch(1);
    column->addLayout(row);
    _barArea = new QWidget(this);
    _barArea->setFixedHeight(_options.barHeight);
    _barArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(_barArea);
    setFigures(0, 0);
}

// The first update is made by hand because the signals report only later changes; without a
// controller the bar keeps the zero figures from the constructor.
void StorageBar::follow(HomeController *controller)
{
    if (!controller)
        return;
    auto update = [this, controller] { setFigures(controller->storageUsed(), controller->storage()); };
    update();
    connect(controller, &HomeController::storageChanged, this, update);
    connect(controller, &HomeController::changed, this, update);
}

void StorageBar::setFigures(qint64 usedKb, qint64 quotaKb)
{
    _value = percent(usedKb, quotaKb);
    _line->setText(usageText(usedKb, quotaKb));
    update();
}

QString StorageBar::text() const
{
    return _line->text();
}

QColor StorageBar::barColor() const
{
    return _options.warnAbove80 && _value > 80 ? Theme::error() : Theme::accent();
}

double StorageBar::percent(qint64 usedKb, qint64 quotaKb)
{
    // Nothing in use is 0 % of any quota, also of none; storage in use
    // without a quota is over it, so the bar is full.
    if (usedKb <= 0)
        return 0;
    if (quotaKb <= 0)
        return 100;
    // Converting before multiplying keeps the fraction and avoids integer overflow: 1 of 8 gives
    // 12.5, while 12 of 10 gives 120 and is cut to 100.
    return qMin(100.0, double(usedKb) * 100.0 / double(quotaKb));
}

QString StorageBar::usageText(qint64 usedKb, qint64 quotaKb)
{
    return QStringLiteral("已用 ") + CommonUtil::getStorageSize(usedKb) + QStringLiteral(" / ") + QStringLiteral("共 ")
        + CommonUtil::getStorageSize(quotaKb);
}

void StorageBar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const QRectF track = _barArea->geometry();
    const qreal radius = track.height() / 2;
    p.setBrush(QColor(255, 255, 255, 33));
    p.drawRoundedRect(track, radius, radius);
    if (_value <= 0)
        return;
    QRectF fill = track;
    // The fill is never narrower than the track is high, so its ends stay round: at 1 % of a track
    // 200 wide and 4 high, 2 becomes 4.
    fill.setWidth(qMax(track.height(), track.width() * _value / 100.0));
    p.setBrush(barColor());
    p.drawRoundedRect(fill, radius, radius);
}

} // namespace vantrel
