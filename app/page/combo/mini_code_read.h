#pragma once

#include "service/call_status.h"

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPixmap>
#include <QPointer>
#include <QString>

#include <functional>
#include <optional>

class QLabel;
class QStackedWidget;
class QWidget;

namespace vantrel {

class ReadFailedView;

// The read of a mini-program code that a share card or a poster shows: the
// ring while the read runs, the code once its PNG decoded, and otherwise the
// failed state ("小程序码加载失败", the reason, "重新加载" that reads again)
// with the error bar. The controls handed to `holdUntilRead` (the card's
// "复制" and "保存到本地") are enabled only while a code is shown, so no card
// without its code is handed out. An answer that carries no PNG fails as an
// unreadable one.
class MiniCodeRead : public QObject
{
    Q_OBJECT
public:
    using Reader = std::function<void(QObject *context, Done<std::optional<QString>> done)>;
    // How the decoded code is drawn in the box (a circle, a scaled square).
    using Draw = std::function<QPixmap(const QImage &code)>;

    // `box` gets the ring and the code, `side` square; the failed state is
    // `failedView()` (a child of `box` until the card places it in its
    // layout where it fits: compact, one line).
    MiniCodeRead(QWidget *box, int side, int ringDiameter, Reader reader, Draw draw, bool compactFailure,
                 QObject *parent);
    ~MiniCodeRead() override;

    void read();
    // Takes an answer as the read would.
    void take(const std::optional<QString> &dataUrl, const CallStatus &status);
    void holdUntilRead(QWidget *control);

    const std::optional<QByteArray> &png() const { return _png; }
    bool isReading() const { return _reading; }
    ReadFailedView *failedView() const { return _failed; }

signals:
    void changed();

private:
    void _sync();

    Reader _reader;
    Draw _draw;
    QStackedWidget *_stack = nullptr;
    QLabel *_code = nullptr;
    ReadFailedView *_failed = nullptr;
    QList<QPointer<QWidget>> _held;
    std::optional<QByteArray> _png;
    bool _reading = false;
    bool _failedRead = false;
    quint64 _generation = 0;
};

} // namespace vantrel
