/*
 * Runs the read of a code picture and keeps a fixed square, a failure view and the held controls
 * in step with it. `read` starts a request and `take` records its answer; both end in `_sync`,
 * which derives the whole display from the reading flag, the kept PNG and the failure flag and
 * then emits `changed`. The state fields therefore have to be set before `_sync` runs.
 */
#include "page/combo/mini_code_read.h"

#include "page/combo/combo_share_dialogs.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"

#include <QBoxLayout>
#include <QLabel>
#include <QStackedWidget>

namespace vantrel {

MiniCodeRead::MiniCodeRead(QWidget *box, int side, int ringDiameter, Reader reader, Draw draw, bool compactFailure,
                           QObject *parent)
    : QObject(parent), _reader(std::move(reader)), _draw(std::move(draw))
{
    _stack = new QStackedWidget(box);
    _stack->setFixedSize(side, side);
    auto *ringBox = new QWidget;
    (new QVBoxLayout(ringBox))->addWidget(new ProgressRing(ringDiameter), 0, Qt::AlignCenter);
    _stack->addWidget(ringBox);
    _code = new QLabel;
    _code->setObjectName(QStringLiteral("miniCodePicture"));
    _stack->addWidget(_code);
    // A failed read leaves the box empty: no ring that never stops.
    _stack->addWidget(new QWidget);
    if (!box->layout()) {
        auto *layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    box->layout()->addWidget(_stack);
    box->layout()->setAlignment(_stack, Qt::AlignCenter);
    // The card lays it out where it fits.
    _failed = new ReadFailedView([this] { read(); }, box, compactFailure);
    _failed->setObjectName(QStringLiteral("miniCodeFailed"));
    _failed->setText(compactFailure ? QStringLiteral("加载失败") : QStringLiteral("小程序码加载失败"));
    _failed->hide();
}

MiniCodeRead::~MiniCodeRead() = default;

void MiniCodeRead::read()
{
    if (!_reader)
        return;
    // Each read takes a new number, and an answer that comes back with an older one is dropped.
    // After two quick reads, numbered 1 and 2, the answer to 1 finds 2 here and changes nothing.
    const quint64 generation = ++_generation;
    _reading = true;
    _sync();
    QPointer<MiniCodeRead> self = this;
    _reader(this, [self, generation](std::optional<QString> dataUrl, const CallStatus &status) {
        if (self && generation == self->_generation)
            self->take(dataUrl, status);
    });
}

void MiniCodeRead::take(const std::optional<QString> &dataUrl, const CallStatus &status)
{
    _reading = false;
    CallStatus failure = status;
    QPixmap picture;
    if (status.ok()) {
        const std::optional<QByteArray> png = dataUrl ? ComboShareDialogs::decodeCode(*dataUrl) : std::nullopt;
        if (png && picture.loadFromData(*png, "PNG")) {
            // The bytes are kept as they were decoded, so `png()` is not touched by what `_draw`
            // makes of the picture.
            _png = png;
            _failedRead = false;
            _code->setPixmap(_draw ? _draw(picture.toImage()) : picture);
            _sync();
            return;
        }
        failure = CallStatus::malformedRead();
    }
    // A code is read whole or not at all: the one shown before goes too, so
    // that no card carries a code the backend did not just give.
    _png.reset();
    _code->clear();
    _failedRead = true;
    _failed->setStatus(failure);
    ReadFailedView::showErrorBar(failure);
    _sync();
}

void MiniCodeRead::holdUntilRead(QWidget *control)
{
    _held.append(control);
    control->setEnabled(_png.has_value() && !_reading);
}

void MiniCodeRead::_sync()
{
    // The numbers are the order in which the constructor added the pages: 0 the ring, 1 the code,
    // 2 the empty page. Reading wins over a code kept from before.
    _stack->setCurrentIndex(_reading ? 0 : _png ? 1 : 2);
    _failed->setVisible(_failedRead && !_reading);
    for (const QPointer<QWidget> &control : std::as_const(_held))
        if (control)
            control->setEnabled(_png.has_value() && !_reading);
    emit changed();
}

} // namespace vantrel
