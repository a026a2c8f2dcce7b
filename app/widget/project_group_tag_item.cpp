/*
 * Paints a pill-shaped chip and a round remove button, and joins the two in a holder. The chip
 * measures and paints the same text, so its width fits what it shows. A tap takes two events: the
 * press is accepted so that the release comes back to this chip, and the release runs the
 * callback. Hovering only changes the colours, through a repaint.
 */
#include "widget/project_group_tag_item.h"

#include "widget/theme.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

namespace vantrel {

namespace {

constexpr int kHeight = 28;
constexpr int kTagItemPadding = 12;
constexpr int kFontSize = 12;
// How far the remove button stands out beside and above its chip.
constexpr int kRemoveOverhang = 7;

} // namespace

ProjectGroupTagItem::ProjectGroupTagItem(Options options, QWidget *parent)
    : QWidget(parent), _options(std::move(options))
{
    setObjectName(QStringLiteral("projectGroupTagItem"));
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFont(Theme::font(kFontSize));
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The holder belongs to `parent`, or to the caller when there is none. The chip inside gets no tap
// callback, so only the button reacts to a click.
QWidget *ProjectGroupTagItem::attached(const ProjectGroupTag &tag, std::function<void()> onRemove, QWidget *parent)
{
    auto *holder = new QWidget(parent);
    holder->setObjectName(QStringLiteral("attachedTag"));
    auto *layout = new QHBoxLayout(holder);
    // As much room below as above: the chip stays level with chips beside
    // the holder.
    layout->setContentsMargins(0, kRemoveOverhang, kRemoveOverhang, kRemoveOverhang);
    Options options;
    options.light = true;
    options.tag = tag;
    auto *chip = new ProjectGroupTagItem(std::move(options), holder);
    layout->addWidget(chip);
    auto *remove = new TagRemoveButton(holder);
    remove->setObjectName(QStringLiteral("removeTag"));
    // The button is not in the layout, so it is placed by hand from the size hint, which the
    // chip's fixed size policy makes its real width. For a chip 80 wide, x is 80 + 7 - 15 = 72:
    // the button covers 8 pixels of the chip and ends at 87, the holder's right edge.
    remove->move(chip->sizeHint().width() + kRemoveOverhang - TagRemoveButton::kSide, 0);
    remove->raise();
    // The holder is the connection's context, so the callback goes when the holder does.
    if (onRemove)
        QObject::connect(remove, &QAbstractButton::clicked, holder, std::move(onRemove));
    return holder;
}

TagRemoveButton::TagRemoveButton(QWidget *parent) : QAbstractButton(parent)
{
    setFixedSize(kSide, kSide);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_Hover);
    setToolTip(QStringLiteral("移除"));
}

void TagRemoveButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF disc = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    painter.setPen(Qt::NoPen);
    painter.setBrush(underMouse() ? QColor(0x8E, 0x8E, 0x93) : QColor(0x5A, 0x5A, 0x5F));
    painter.drawEllipse(disc);
    QPen cross(Qt::white, 1.5);
    cross.setCapStyle(Qt::RoundCap);
    painter.setPen(cross);
    const QPointF c = disc.center();
    // 15 * 0.2 gives 3 pixels each way from the centre.
    const qreal arm = kSide * 0.2;
    painter.drawLine(c + QPointF(-arm, -arm), c + QPointF(arm, arm));
    painter.drawLine(c + QPointF(-arm, arm), c + QPointF(arm, -arm));
}

// Entering and leaving only ask for a repaint; the colour is picked in paintEvent from
// underMouse().
void TagRemoveButton::enterEvent(QEnterEvent *event)
{
    update();
    QAbstractButton::enterEvent(event);
}

void TagRemoveButton::leaveEvent(QEvent *event)
{
    update();
    QAbstractButton::leaveEvent(event);
}

QString ProjectGroupTagItem::text() const
{
    // A title "Go" with a count of 5 reads "#  Go  5"; a count of 0 is still written when
    // showCount is set.
    QString out = QStringLiteral("#  ") + _options.tag.title;
    if (_options.showCount)
        out += QStringLiteral("  ") + QString::number(_options.count);
    return out;
}

QColor ProjectGroupTagItem::textColor() const
{
    if (_options.selected)
        return Theme::accent();
    QColor white(Qt::white);
    if (!_options.light)
        white.setAlphaF(0.5f);
    return white;
}

QSize ProjectGroupTagItem::sizeHint() const
{
    // Text 50 wide gives a chip of 74 by 28. Selection does not enter into it, so setSelected
    // needs a repaint but no new layout.
    return {fontMetrics().horizontalAdvance(text()) + 2 * kTagItemPadding, kHeight};
}

void ProjectGroupTagItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QColor ground(Qt::white);
    ground.setAlphaF(_hovered ? 0.2f : 0.1f);
    painter.setBrush(ground);
    // An invalid border colour, the default, leaves even a selected chip without an outline.
    if (_options.selected && _options.borderColor.isValid())
        painter.setPen(QPen(_options.borderColor, 1));
    else
        painter.setPen(Qt::NoPen);
    // Half the height makes the ends full half circles: 13.5 for a chip 28 high.
    const qreal radius = box.height() / 2;
    painter.drawRoundedRect(box, radius, radius);
    painter.setPen(textColor());
    painter.drawText(rect().adjusted(kTagItemPadding, 0, -kTagItemPadding, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
}

void ProjectGroupTagItem::enterEvent(QEnterEvent *event)
{
    _hovered = true;
    update();
    QWidget::enterEvent(event);
}

void ProjectGroupTagItem::leaveEvent(QEvent *event)
{
    _hovered = false;
    update();
    QWidget::leaveEvent(event);
}

void ProjectGroupTagItem::mousePressEvent(QMouseEvent *event)
{
    // A chip without a tap lets the press through (to a row dragged sideways).
    if (event->button() == Qt::LeftButton && _options.onTap) {
        event->accept();
        return;
    }
    QWidget::mousePressEvent(event);
}

void ProjectGroupTagItem::mouseReleaseEvent(QMouseEvent *event)
{
    // A release outside the chip does not count, so a press can be called off by moving away
    // first.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && _options.onTap) {
        // The callback may rebuild the screen that holds this chip.
        const auto onTap = _options.onTap;
        // The tag is passed on by reference, so it is copied as well as the callback; both stay
        // valid if the chip goes during the call, and no member is touched after it.
        const ProjectGroupTag tag = _options.tag;
        onTap(tag);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

} // namespace vantrel
