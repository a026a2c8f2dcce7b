/*
 * Draws a titled pane whose lower row holds either counters or a single message. setCounters,
 * setNoRight and setFailed replace one another in that row, and _cells tells which state it is in:
 * it is empty while a message stands there. Counters that keep their count are updated in place,
 * other changes go through _clear and a rebuild.
 */
#include "page/dashboard/overview_card.h"

#include "widget/clear_layout.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/dashboard_views.h"
#include "widget/pressable_card.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <nlohmann/json.hpp>

namespace vantrel {

OverviewCard::OverviewCard(IconNames icon, const QString &title, std::function<void()> onMore, QWidget *parent)
    : QWidget(parent)
{
    setFixedHeight(kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 16, 20, 12);
    column->setSpacing(8);
    // Each part is made in its place: a widget with a style sheet of its own
    // is styled again, with all it holds, on each move to another parent.
    auto *header = new QHBoxLayout;
    column->addLayout(header);
    header->setSpacing(8);
    header->addWidget(new IconFont(icon, 16, QStringLiteral("#FFF"), this));
    header->addWidget(Theme::label(title, 15, Theme::text(), true, this));
    header->addStretch();
    auto *more = Theme::label(DashboardViews::link(QStringLiteral("更多 ›")), 13, Theme::text(), false, this);
    more->setObjectName(QStringLiteral("more"));
    more->setCursor(Qt::PointingHandCursor);
    connect(more, &QLabel::linkActivated, this, [onMore] {
        if (onMore)
            onMore();
    });
    header->addWidget(more);
    _row = new QHBoxLayout;
    _row->setSpacing(0);
    column->addLayout(_row, 1);
}

QString OverviewCard::projectStatusName(qint64 status)
{
    // Indexed from 0 while the statuses start at 1: status 1 gives the first name and 6 the last.
    // The range test returns an empty string for 0 or 7 instead of reading past the list.
    static const QStringList names = {"待发送", "待选片", "已选片", "已分片", "已精修", "已交片"};
    return status >= 1 && status <= 6 ? names.at(int(status - 1)) : QString();
}

// The cells hold plain pointers to the row's widgets, so both must be emptied together or the next
// update would write to widgets that have ended.
void OverviewCard::_clear()
{
    clearLayout(_row, WidgetLifetime::endsLater);
    _cells.clear();
}

// Cells are matched by position, not by name, so a counter may change its name and action and keep
// its widgets. The test for empty cells matters when the new list is empty as well: the sizes are
// then equal, yet a message may still stand in the row and has to be cleared.
void OverviewCard::setCounters(const QList<Counter> &counters)
{
    // The same counters again (new figures): their widgets stay, their
    // texts change.
    if (_cells.isEmpty() || _cells.size() != counters.size()) {
        _clear();
        for (qsizetype i = 0; i < counters.size(); ++i)
            _addCell();
    }
    for (qsizetype i = 0; i < counters.size(); ++i) {
        const Counter &counter = counters.at(i);
        Cell &cell = _cells[i];
        cell.number->setText(counter.total);
        cell.name->setText(counter.name);
        // The badge is made the first time a counter needs it and afterwards only shown or hidden.
        // It is in no layout, so it must be sized and placed by hand.
        if (counter.badge && !cell.badge) {
            cell.badge = Theme::chip(QStringLiteral("有新的预约"), 10, Theme::text(), QColor(0xEB3030), 6,
                                     QStringLiteral("1px 5px"), cell.card);
            cell.badge->setObjectName(QStringLiteral("badge"));
            cell.badge->adjustSize();
            cell.badge->move(6, 0);
        }
        if (cell.badge)
            cell.badge->setVisible(counter.badge);
        // Replaced on each update, so a kept cell does not run the action of the earlier figures.
        cell.card->setOnPressed(counter.onPressed);
    }
}

// Makes an empty cell; setCounters fills in the texts and the action right after. The equal
// stretch gives the counters equal widths.
void OverviewCard::_addCell()
{
    PressableCard::Options options;
    options.background = Qt::transparent;
    options.hoverBackground = QColor(255, 255, 255, 12);
    Cell cell;
    cell.card = new PressableCard(options, this);
    cell.card->setObjectName(QStringLiteral("counter"));
    auto *column = new QVBoxLayout(cell.card);
    column->setContentsMargins(4, 6, 4, 6);
    column->setSpacing(2);
    cell.number = Theme::label({}, 32, Theme::text(), true, cell.card);
    cell.number->setObjectName(QStringLiteral("total"));
    cell.number->setAlignment(Qt::AlignCenter);
    column->addWidget(cell.number);
    cell.name = Theme::label({}, 13, Theme::whiteAt(0.6), false, cell.card);
    cell.name->setAlignment(Qt::AlignCenter);
    column->addWidget(cell.name);
    _row->addWidget(cell.card, 1);
    _cells.append(cell);
}

// Leaves _cells empty, so a later setCounters sees that it must clear this text and build the
// counters anew.
void OverviewCard::setNoRight()
{
    _clear();
    auto *none = Theme::label(QStringLiteral("无查看权限"), 14, Theme::disabledText(), false, this);
    none->setAlignment(Qt::AlignCenter);
    _row->addWidget(none, 1);
}

// Like setNoRight, this leaves no cells behind, so figures that arrive after a retry replace the
// failed view.
void OverviewCard::setFailed(const CallStatus &status, std::function<void()> retry)
{
    _clear();
    auto *failed = new ReadFailedView(std::move(retry), this, true);
    failed->setStatus(status);
    _row->addWidget(failed, 1);
}

// Paints the rounded pane itself; the counters have a transparent background, so it shows through
// them until they are hovered.
void OverviewCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), 10, 10);
    painter.fillPath(path, Theme::paneBackground());
}

} // namespace vantrel
