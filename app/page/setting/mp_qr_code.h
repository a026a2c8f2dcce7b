#pragma once

#include "widget/common_dialog.h"

#include <QImage>

#include <optional>

class QLabel;

namespace vantrel {

class ProgressRing;

// Binding the official account: the hint and the QR code to scan with a
// phone, a progress ring until the code's text has come. The user closes it;
// the caller learns the outcome by reading the record again.
class MpQrCode : public CommonDialog
{
    Q_OBJECT
public:
    explicit MpQrCode(QWidget *parent = nullptr);

    const std::optional<QString> &qrText() const { return _qrText; }
    // True once the QR code is drawn.
    bool showsCode() const;

    // Asks the backend for the QR text; a failure leaves the ring.
    void loadUrl();

signals:
    void codeShown();

private:
    struct Body;
    MpQrCode(QWidget *body, QWidget *parent, const Body *);
    void _draw(const QString &text);

    std::optional<QString> _qrText;
    ProgressRing *_ring = nullptr;
    QLabel *_code = nullptr;
};

} // namespace vantrel
