/*
 * Shows a QR code drawn from text the backend supplies, with a progress ring in its place until
 * the drawing is done. The constructor lays out the hint and a white box holding both ring and
 * code label, then calls loadUrl(). That stores the text and passes it to _draw(), which renders
 * the image on a worker thread and swaps ring for code.
 */
#include "page/setting/mp_qr_code.h"

#include "widget/theme.h"
#include "widget/qr_code_image.h"
#include "service/photog_mp_service.h"
#include "widget/progress_ring.h"
#include "platform/background_work.h"

#include <QtConcurrent>

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kBox = 186;
constexpr int kPadding = 10;

CommonDialogOptions qrCodeDialogOptions()
{
    CommonDialogOptions options;
    options.maxWidth = 415;
    options.maxHeight = 450;
    options.title = QStringLiteral("绑定公众号");
    return options;
}

} // namespace

MpQrCode::MpQrCode(QWidget *parent) : MpQrCode(new QWidget, parent, nullptr) {}

// The body is created by the public constructor, so the base class can take it while this one
// still fills it. The unused Body pointer only tells the two overloads apart.
MpQrCode::MpQrCode(QWidget *body, QWidget *parent, const Body *) : CommonDialog(body, qrCodeDialogOptions(), parent)
{
    body->setFixedWidth(415);
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(40, 30, 40, 40);
    column->setSpacing(0);
    QLabel *hint = Theme::label(QStringLiteral("温馨提示：扫描下方二维码关注微信公众号，才可以及时收到消息提醒"), 13,
                                Theme::secondaryText());
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignCenter);
    column->addWidget(hint);
    column->addSpacing(24);

    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("qrBox"));
    box->setFixedSize(kBox, kBox);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#qrBox { %1 }").arg(Theme::fillStyle(Qt::white, 9)));
    auto *inBox = new QVBoxLayout(box);
    inBox->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    _ring = new ProgressRing(36);
    inBox->addWidget(_ring, 0, Qt::AlignCenter);
    _code = new QLabel;
    _code->setFixedSize(kBox - 2 * kPadding, kBox - 2 * kPadding);
    _code->hide();
    inBox->addWidget(_code, 0, Qt::AlignCenter);
    column->addWidget(box, 0, Qt::AlignHCenter);

    loadUrl();
}

// isHidden() reads the label's own flag, so the answer holds even while the dialog is not on
// screen.
bool MpQrCode::showsCode() const { return !_code->isHidden(); }

void MpQrCode::loadUrl()
{
    PhotogMpService().getQrCode(this, [this](std::optional<QString> text, const CallStatus &) {
        if (!text || text->isEmpty())
            return;
        _qrText = text;
        _draw(*text);
    });
}

void MpQrCode::_draw(const QString &text)
{
    // Rendered in device pixels to stay sharp: the 166 px label at ratio 1.5 needs a 249 px image.
    const qreal ratio = devicePixelRatioF() > 0 ? devicePixelRatioF() : 1.0;
    const int side = int((kBox - 2 * kPadding) * ratio);
    BackgroundWork::whenReady(
        this, QtConcurrent::run([text, side] { return QrCodeImage::render(text, side); }),
        [this, ratio](QImage image) {
            // A failed render keeps the ring, although qrText() already has a value.
            if (image.isNull())
                return;
            image.setDevicePixelRatio(ratio);
            _code->setPixmap(QPixmap::fromImage(image));
            _ring->hide();
            _code->show();
            emit codeShown();
        });
}

} // namespace vantrel
