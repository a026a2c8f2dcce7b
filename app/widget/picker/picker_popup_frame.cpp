/*
 * Builds the wheel pop-up and places it over the field that opened it. openPick wires the two
 * buttons to a caller's handle and calls openOver, which sizes the frame, shows it as a dialog
 * through ViewUtil and pins it so that its middle row covers the field. The frame paints the
 * highlight band itself, and the wheels, being child widgets, draw their rows over it. Layout,
 * band and position share the same height sums, so a change to the margins or the divider must
 * reach all three.
 */
#include "widget/picker/picker_popup_frame.h"

#include "widget/theme.h"
#include "widget/dialog_panel.h"
#include "widget/pinned_position.h"
#include "widget/picker/picker_wheel.h"
#include "widget/view_util.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QFrame *divider(bool vertical)
{
    auto *line = new QFrame;
    line->setStyleSheet(QStringLiteral("background: rgba(255,255,255,0.08);"));
    if (vertical)
        line->setFixedWidth(1);
    else
        line->setFixedHeight(1);
    return line;
}

QPushButton *actionButton(const QString &glyph, const QString &tip)
{
    auto *button = new QPushButton(glyph);
    button->setToolTip(tip);
    button->setFixedHeight(PickerPopupFrame::kActionsHeight - 8);
    button->setCursor(Qt::PointingHandCursor);
    // Without focus of their own, the buttons leave the keyboard focus where it was when they are
    // clicked.
    button->setFocusPolicy(Qt::NoFocus);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { background: transparent; color: white; font-size: 16px; border-radius: 4px; }"
        "QPushButton:hover { background: rgba(255,255,255,0.08); }"));
    return button;
}

} // namespace

PickerPopupFrame::PickerPopupFrame(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(kHeight);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);
    auto *wheels = new QWidget;
    _row = new QHBoxLayout(wheels);
    _row->setContentsMargins(4, 0, 4, 0);
    _row->setSpacing(0);
    column->addWidget(wheels, 1);
    column->addWidget(divider(false));
    auto *actions = new QHBoxLayout;
    actions->setContentsMargins(4, 4, 4, 4);
    _accept = actionButton(QStringLiteral("✓"), QStringLiteral("确定"));
    _cancel = actionButton(QStringLiteral("✕"), QStringLiteral("取消"));
    actions->addWidget(_accept, 1);
    actions->addWidget(_cancel, 1);
    column->addLayout(actions);
    connect(_accept, &QPushButton::clicked, this, &PickerPopupFrame::accepted);
    connect(_cancel, &QPushButton::clicked, this, &PickerPopupFrame::cancelled);
}

void PickerPopupFrame::addColumn(PickerWheel *wheel)
{
    // The divider goes in before each column but the first, so none ends up at the outer edges.
    if (!_columns.isEmpty())
        _row->addWidget(divider(true));
    _row->addWidget(wheel, 1);
    _columns << wheel;
}

void PickerPopupFrame::addColumn(PickerWheel *wheel, int key)
{
    // The key is kept as a dynamic property of the wheel, so _columns stays a plain list in
    // display order. With a key used twice, column() finds the wheel added first.
    wheel->setProperty("pickerColumn", key);
    addColumn(wheel);
}

PickerWheel *PickerPopupFrame::column(int key) const
{
    for (PickerWheel *wheel : _columns)
        if (wheel->property("pickerColumn") == QVariant(key))
            return wheel;
    return nullptr;
}

void PickerPopupFrame::openPick(DialogHandle &popup, QWidget *field, PickerPopupFrame *frame, QObject *owner,
                                std::function<void()> accept)
{
    // The handle is filled only at the end, after the connections are made, so the lambdas keep
    // its address and read it when a button is clicked. This needs popup to live as long as owner,
    // the context object whose destruction ends both connections.
    DialogHandle *held = &popup;
    connect(frame, &PickerPopupFrame::accepted, owner, [held, accept = std::move(accept)] {
        const DialogHandle shown = *held;
        accept();
        shown.close();
    });
    connect(frame, &PickerPopupFrame::cancelled, owner, [held] { held->close(); });
    popup = openOver(field, frame, nullptr);
}

void PickerPopupFrame::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    DialogPanel::paintFlyoutSurface(p, rect());
    // The band behind the middle row.
    const int wheelsHeight = height() - kActionsHeight - 3;
    // Of the height of 400, the wheels get 400 - 40 - 3 = 357, the 3 being the two margins and the
    // divider of 1 each. The band therefore starts at 1 + (357 - 40) / 2 = 159.5.
    const QRectF band(5, 1 + (wheelsHeight - PickerWheel::kRowHeight) / 2.0, width() - 10, PickerWheel::kRowHeight);
    p.setPen(Qt::NoPen);
    p.setBrush(Theme::accent());
    p.drawRoundedRect(band, 4, 4);
}

DialogHandle PickerPopupFrame::openOver(QWidget *field, PickerPopupFrame *frame, std::function<void()> onClosed)
{
    OverlayHost *host = ViewUtil::hostFor(field);
    // Without a host there is nowhere to show the frame: it is deleted, since it was handed over,
    // and onClosed does not run.
    if (!host) {
        delete frame;
        return {};
    }
    // Each column gets at least 80: two columns over a field 120 wide make a frame of 160, which
    // then sticks out by 20 on both sides.
    frame->setFixedWidth(std::max(field->width(), 80 * int(frame->columns().size())));
    const QPoint fieldTopLeft = host->mapFromGlobal(field->mapToGlobal(QPoint(0, 0)));
    // For a field 32 high at y 300, the frame goes to 300 + 16 - 1 - 178 = 137, which puts the
    // middle of its wheels at 137 + 1 + 178 = 316, the middle of the field.
    const int wheelsHeight = kHeight - kActionsHeight - 3;
    // The middle row lies over the field.
    const QPoint wanted(fieldTopLeft.x() + (field->width() - frame->width()) / 2,
                        fieldTopLeft.y() + field->height() / 2 - 1 - wheelsHeight / 2);
    QPointer<OverlayHost> guardedHost = host;
    // The pin is a child of the frame, so the captured frame pointer is valid as long as the pin
    // exists; the host has no such tie and is guarded.
    new PinnedPosition(frame, [guardedHost, frame](const QPoint &p) {
        if (!guardedHost)
            return p;
        const QSize area = guardedHost->size();
        // In an area 600 high, y is held between 0 and 200. The inner max keeps the upper bound
        // from falling below the lower one when the area is smaller than the frame, which then
        // sits at 0.
        return QPoint(std::clamp(p.x(), 0, std::max(0, area.width() - frame->width())),
                      std::clamp(p.y(), 0, std::max(0, area.height() - frame->height())));
    });
    MyDialogOptions options;
    options.barrierColor = QColor(0, 0, 0, 0);
    options.barrierDismissible = true;
    options.onClosed = [onClosed = std::move(onClosed)](const QVariant &) {
        if (onClosed)
            onClosed();
    };
    DialogHandle handle = ViewUtil::showMyDialog(field, frame, std::move(options));
    // The position is set only after the dialog is shown; until then the pin has none and leaves
    // the frame's moves alone.
    if (auto *pin = frame->findChild<PinnedPosition *>(QString(), Qt::FindDirectChildrenOnly))
        pin->pin(wanted);
    return handle;
}

} // namespace vantrel
