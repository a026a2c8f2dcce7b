#include "widget/info_bar.h"

#include "platform/overlay_host.h"
#include "widget/theme.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <utility>

namespace vantrel {

namespace {

constexpr int kBarIconSize = 16;
constexpr int kStackGap = 8;
// What every bar keeps free from the edges of its layer.
constexpr int kEdgeMargin = 16;
constexpr int kBarContentWidth = 520;

QColor backgroundOf(InfoBarSeverity severity)
{
    switch (severity) {
    case InfoBarSeverity::success: return QColor::fromRgba(0xFF1E3326);
    case InfoBarSeverity::warning: return QColor::fromRgba(0xFF3A3019);
    case InfoBarSeverity::error: return QColor::fromRgba(0xFF3F2426);
    case InfoBarSeverity::info: break;
    }
    return QColor::fromRgba(0xFF2B2B30);
}

// The round severity mark: a filled circle with its glyph cut in dark.
class SeverityIcon : public QWidget
{
public:
    SeverityIcon(InfoBarSeverity severity, QWidget *parent) : QWidget(parent), _severity(severity)
    {
        setFixedSize(kBarIconSize, kBarIconSize);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(InfoBar::accentOf(_severity));
        p.drawEllipse(rect());
        QPen pen(QColor(0x10, 0x10, 0x12), 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        const qreal s = kBarIconSize;
        switch (_severity) {
        case InfoBarSeverity::success:
            p.drawPolyline(QPolygonF({QPointF(s * 0.28, s * 0.52), QPointF(s * 0.44, s * 0.68),
                                      QPointF(s * 0.72, s * 0.36)}));
            break;
        case InfoBarSeverity::error:
            p.drawLine(QPointF(s * 0.34, s * 0.34), QPointF(s * 0.66, s * 0.66));
            p.drawLine(QPointF(s * 0.66, s * 0.34), QPointF(s * 0.34, s * 0.66));
            break;
        case InfoBarSeverity::warning:
            p.drawLine(QPointF(s / 2, s * 0.26), QPointF(s / 2, s * 0.56));
            p.drawPoint(QPointF(s / 2, s * 0.74));
            break;
        case InfoBarSeverity::info:
            p.drawLine(QPointF(s / 2, s * 0.44), QPointF(s / 2, s * 0.74));
            p.drawPoint(QPointF(s / 2, s * 0.27));
            break;
        }
    }

private:
    InfoBarSeverity _severity;
};

} // namespace

QColor InfoBar::accentOf(InfoBarSeverity severity)
{
    switch (severity) {
    case InfoBarSeverity::success: return Theme::accent();
    case InfoBarSeverity::warning: return Theme::warning();
    case InfoBarSeverity::error: return Theme::error();
    case InfoBarSeverity::info: break;
    }
    return QColor::fromRgba(0xFF60CDFF);
}

InfoBar::InfoBar(const QString &title, const QString &content, InfoBarSeverity severity, int milliseconds,
                 QPointF alignment, QWidget *layer)
    : QWidget(layer), _severity(severity),
      _duration(severity == InfoBarSeverity::error && milliseconds > 0 ? std::max(milliseconds, kFailureMs) : milliseconds),
      _alignment(alignment)
{
    static quint64 created = 0;
    _sequence = ++created;
    setAttribute(Qt::WA_StyledBackground, false);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(16, 12, 10, 12);
    row->setSpacing(12);
    row->addWidget(new SeverityIcon(severity, this), 0, Qt::AlignTop);

    _title = new QLabel(title, this);
    QFont titleFont = Theme::font(14);
    titleFont.setWeight(QFont::DemiBold);
    _title->setFont(titleFont);
    // The title wraps too when the layer is too narrow for it (a backend's
    // long message given as the title).
    _title->setWordWrap(true);
    _titleWidth = std::min(QFontMetrics(titleFont).horizontalAdvance(title) + 1, kBarContentWidth);
    _title->setMinimumWidth(_titleWidth);
    _title->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::text().name()));
    _content = new QLabel(content, this);
    _content->setFont(Theme::font(14));
    _content->setWordWrap(true);
    _content->setMaximumWidth(kBarContentWidth);
    // A short text stays on one line; a long one wraps at the full width.
    // (A layer narrower than that lets it wrap sooner: see sizeWithin.)
    _contentWidth = std::min(_content->fontMetrics().horizontalAdvance(content) + 1, kBarContentWidth);
    _content->setMinimumWidth(_contentWidth);
    _content->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::secondaryText().name(QColor::HexArgb)));
    row->addWidget(_title, 0, Qt::AlignTop);
    row->addWidget(_content, 1, Qt::AlignTop);
    _title->setVisible(!title.isEmpty());
    _content->setVisible(!content.isEmpty());

    auto *close = new QToolButton(this);
    close->setFixedSize(24, 24);
    close->setCursor(Qt::PointingHandCursor);
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("关闭"));
    close->setStyleSheet(QStringLiteral(
        "QToolButton { border: none; border-radius: 4px; color: rgba(255,255,255,0.7); background: transparent; }"
        "QToolButton:hover { background: rgba(255,255,255,0.08); color: white; }"));
    connect(close, &QToolButton::clicked, this, &InfoBar::dismiss);
    row->addWidget(close, 0, Qt::AlignTop);
    _close = close;

    adjustSize();
    if (layer) {
        layer->installEventFilter(this);
        show();
        _relayout(layer);
    }
    // A bar without a shown window to be painted in counts from now. (Its
    // layer may show only on the next turn.)
    if (!window()->isVisible())
        _startCountdown();
}

void InfoBar::_startCountdown()
{
    if (_counting || _duration <= 0)
        return;
    _counting = true;
    QTimer::singleShot(_duration, this, &InfoBar::dismiss);
}

QSize InfoBar::sizeWithin(int width)
{
    // Each text on one line (or at its widest wrap) first; where the layer
    // is narrower, the content and then the title give up the difference
    // and wrap onto more lines, and the bar grows as tall as they are.
    _title->setMinimumWidth(_titleWidth);
    _content->setMinimumWidth(_contentWidth);
    layout()->invalidate();
    const QSize natural = sizeHint().expandedTo(minimumSizeHint());
    const int shown = std::min(natural.width(), std::max(width, 0));
    int excess = natural.width() - shown;
    for (auto [label, full] : {std::pair{_content, _contentWidth}, std::pair{_title, _titleWidth}}) {
        if (excess <= 0 || !label->isVisibleTo(this))
            continue;
        const int given = std::min(excess, full - 1);
        label->setMinimumWidth(full - given);
        excess -= given;
    }
    layout()->invalidate();
    layout()->activate();
    const int height = hasHeightForWidth() ? heightForWidth(shown) : sizeHint().height();
    return {shown, std::max(height, minimumSizeHint().height())};
}

QString InfoBar::title() const { return _title->text(); }
QString InfoBar::content() const { return _content->text(); }

void InfoBar::setAction(const QString &text, std::function<void()> onClick)
{
    _onAction = std::move(onClick);
    if (!_action) {
        _action = new QPushButton(this);
        _action->setFlat(true);
        _action->setCursor(Qt::PointingHandCursor);
        _action->setFont(Theme::font(14));
        _action->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none; padding: 2px 6px; }")
                                   .arg(Theme::accent().name()));
        connect(_action, &QPushButton::clicked, this, [this] {
            const std::function<void()> run = _onAction;
            dismiss();
            if (run)
                run();
        });
        auto *row = static_cast<QHBoxLayout *>(layout());
        row->insertWidget(row->indexOf(_close), _action, 0, Qt::AlignTop);
        // Shown now, not on the layout's next turn, so the size below counts it.
        _action->show();
    }
    _action->setText(text);
    adjustSize();
    if (QWidget *layer = parentWidget())
        _relayout(layer);
}

void InfoBar::dismiss()
{
    if (_dismissed)
        return;
    _dismissed = true;
    hide();
    QWidget *layer = parentWidget();
    if (layer)
        _relayout(layer);
    deleteLater();
}

void InfoBar::_relayout(QWidget *layer)
{
    // Bars sharing an alignment stack upwards, the oldest at its place.
    QList<InfoBar *> bars;
    for (QObject *child : layer->children()) {
        auto *bar = qobject_cast<InfoBar *>(child);
        if (bar && !bar->_dismissed)
            bars << bar;
    }
    std::sort(bars.begin(), bars.end(), [](const InfoBar *a, const InfoBar *b) { return a->_sequence < b->_sequence; });
    QHash<QString, QList<InfoBar *>> stacks;
    for (InfoBar *bar : bars)
        stacks[QStringLiteral("%1,%2").arg(bar->_alignment.x()).arg(bar->_alignment.y())] << bar;
    const int room = layer->width() - 2 * kEdgeMargin;
    for (QList<InfoBar *> &stack : stacks) {
        // A stack that would rise above the top of the page drops its oldest
        // bars: the latest notice is always seen whole.
        const auto topOfNewest = [&] {
            int rise = 0;
            for (int i = 0; i + 1 < stack.size(); ++i)
                rise += stack[i]->sizeWithin(room).height() + kStackGap;
            InfoBar *newest = stack.last();
            const int height = newest->sizeWithin(room).height();
            return int((layer->height() - height) * (1 + newest->_alignment.y()) / 2) - rise;
        };
        while (stack.size() > 1 && topOfNewest() < 0) {
            InfoBar *oldest = stack.takeFirst();
            oldest->_dismissed = true;
            oldest->hide();
            oldest->deleteLater();
        }
        int rise = 0;
        QList<QRect> places;
        QRect spread;
        for (InfoBar *bar : stack) {
            const QSize size = bar->sizeWithin(room);
            const qreal fx = (1 + bar->_alignment.x()) / 2;
            const qreal fy = (1 + bar->_alignment.y()) / 2;
            // Every bar keeps the margin of the room it is given from the
            // layer's edges: one aligned to a corner is not pressed into it.
            const int x = std::clamp(int((layer->width() - size.width()) * fx), kEdgeMargin,
                                     std::max(kEdgeMargin, layer->width() - kEdgeMargin - size.width()));
            const int y = std::clamp(int((layer->height() - size.height()) * fy) - rise, kEdgeMargin,
                                     std::max(kEdgeMargin, layer->height() - kEdgeMargin - size.height()));
            rise += size.height() + kStackGap;
            places << QRect(QPoint(x, y), size);
            spread |= places.last();
        }
        QPoint shift = _shiftBesideDialog(layer, spread);
        if (shift.isNull())
            shift.setY(_shiftOffButtons(layer, spread));
        for (int i = 0; i < stack.size(); ++i)
            stack[i]->setGeometry(places[i].translated(shift));
    }
}

QPoint InfoBar::_shiftBesideDialog(QWidget *layer, const QRect &spread)
{
    // A stack that would lie over the dialog on top (its buttons sit at the
    // bottom, where the bars are) goes right below it, or else right above
    // it, where the page has the room.
    const OverlayHost *host = OverlayHost::of(layer);
    const QWidget *dialog = host ? host->dialog(host->topmost()) : nullptr;
    QWidget *page = layer->parentWidget();
    if (!dialog || !page || !dialog->isVisible() || spread.isEmpty())
        return {};
    const QRect over(dialog->mapTo(page, QPoint()) - layer->pos(), dialog->size());
    if (!over.intersects(spread))
        return {};
    const int below = over.bottom() + 1 + kStackGap - spread.top();
    if (spread.bottom() + below < layer->height())
        return {0, below};
    const int above = over.top() - kStackGap - 1 - spread.bottom();
    if (spread.top() + above >= 0)
        return {0, above};
    // A dialog nearly as tall as the page: beside it to the right, or the
    // left, where the page is wide enough, at the bars' own height.
    const int right = over.right() + 1 + kStackGap - spread.left();
    if (spread.right() + right < layer->width() - kEdgeMargin)
        return {right, 0};
    const int left = over.left() - kStackGap - 1 - spread.right();
    if (spread.left() + left >= kEdgeMargin)
        return {left, 0};
    // No room anywhere beside it: at the top of the page, over the dialog's
    // head rather than its buttons.
    return {0, std::min(0, kStackGap - spread.top())};
}

int InfoBar::_shiftOffButtons(QWidget *layer, const QRect &spread)
{
    const OverlayHost *host = OverlayHost::of(layer);
    QWidget *page = layer->parentWidget();
    if (!page || spread.isEmpty() || (host && host->dialog(host->topmost())))
        return 0;
    // The page's own buttons under the stack, in the layer's coordinates.
    const auto coveredBy = [&](const QRect &place) {
        QRect covered;
        for (const QAbstractButton *button : page->findChildren<QAbstractButton *>()) {
            if (!button->isVisible() || layer->isAncestorOf(button))
                continue;
            const QRect at(button->mapTo(page, QPoint()) - layer->pos(), button->size());
            if (at.intersects(place))
                covered |= at;
        }
        return covered;
    };
    for (const int direction : {-1, 1}) {
        int shift = 0;
        // Each move may meet the next button; a few steps find the free place.
        for (int step = 0; step < 4; ++step) {
            const QRect covered = coveredBy(spread.translated(0, shift));
            if (covered.isEmpty())
                return shift;
            shift = direction < 0 ? covered.top() - kStackGap - 1 - spread.bottom()
                                  : covered.bottom() + 1 + kStackGap - spread.top();
            if (spread.top() + shift < 0 || spread.bottom() + shift >= layer->height())
                break;
        }
    }
    return 0;
}

bool InfoBar::eventFilter(QObject *watched, QEvent *event)
{
    // The layer's size, or a dialog opened, closed or moved under it.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest))
        _relayout(parentWidget());
    return QWidget::eventFilter(watched, event);
}

void InfoBar::paintEvent(QPaintEvent *)
{
    _startCountdown();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    p.fillPath(path, backgroundOf(_severity));
    QColor edge = accentOf(_severity);
    edge.setAlphaF(0.35f);
    p.setPen(QPen(edge, 1));
    p.drawPath(path);
}

} // namespace vantrel
