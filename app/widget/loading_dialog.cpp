/*
 * Builds a panel with a progress ring, an optional message and a stop button that starts hidden,
 * then lets a one-shot timer reveal the button. offerStop stores the callback and arms the timer;
 * the timeout shows the button, and a click runs the callback. The wait is one value shared by
 * every dialog and read when the timer starts, so a change leaves a running countdown as it was.
 */
#include "widget/loading_dialog.h"

#include "widget/theme.h"
#include "widget/dialog_panel.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/progress_ring.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel {

LoadingDialog::LoadingDialog(const QString &message, QWidget *parent) : QWidget(parent), _message(message)
{
    setMaximumSize(368, 756);
    auto *panel = new DialogPanel;
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(40, 32, 40, 32);
    column->setSpacing(15);
    column->addWidget(new ProgressRing(36), 0, Qt::AlignHCenter);
    if (!message.isEmpty()) {
        auto *label = new QLabel(message);
        label->setFont(Theme::font(14));
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("color: %1;").arg(Theme::text().name()));
        column->addWidget(label);
    }
    _stopButton = new QPushButton(QStringLiteral("停止等待"));
    _stopButton->setObjectName(QStringLiteral("loadingStopButton"));
    _stopButton->setCursor(Qt::PointingHandCursor);
    _stopButton->setFont(Theme::font(14));
    _stopButton->setFixedHeight(32);
    _stopButton->setStyleSheet(QStringLiteral(
        "QPushButton { color: %1; background: transparent; border: 1px solid rgba(255,255,255,0.24);"
        " border-radius: 6px; padding: 0 16px; }"
        "QPushButton:hover { background: rgba(255,255,255,0.08); }").arg(Theme::text().name()));
    _stopButton->hide();
    connect(_stopButton, &QPushButton::clicked, this, [this] {
        // Runs a copy: the callback may delete this dialog or replace _stop, and the function
        // object must outlive its own call.
        if (auto stop = _stop)
            stop();
    });
    column->addWidget(_stopButton, 0, Qt::AlignHCenter);
    _offerTimer.setSingleShot(true);
    connect(&_offerTimer, &QTimer::timeout, this, [this] {
        _stopButton->show();
        // The size must settle before the move, which reads width() and height(): 368 wide in an
        // 800 wide parent gives x = 216.
        adjustSize();
        // The host centres the grown dialog again on its next layout.
        if (QWidget *barrier = parentWidget())
            move((barrier->width() - width()) / 2, (barrier->height() - height()) / 2);
    });
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new MyDragToMoveArea(panel));
    setMinimumWidth(message.isEmpty() ? 0 : 200);
}

namespace {

int &loadingStopOfferMs()
{
    // Set on first use, then shared by the getter and the setter through the returned reference.
    static int ms = LoadingDialog::kStopOfferMs;
    return ms;
}

} // namespace

int LoadingDialog::stopOfferMs() { return loadingStopOfferMs(); }

// A negative wait counts as 0, so -50 offers the button on the next turn of the event loop.
void LoadingDialog::setStopOfferMs(int ms) { loadingStopOfferMs() = std::max(0, ms); }

void LoadingDialog::offerStop(std::function<void()> stop)
{
    _stop = std::move(stop);
    // A second call with a callback starts the wait over; an empty one cancels an offer still
    // pending.
    if (_stop)
        _offerTimer.start(stopOfferMs());
    else
        _offerTimer.stop();
}

} // namespace vantrel
