/*
 * Two dialogs hand out a scannable code of a list page: the first picks the category, closes
 * itself and opens the second with that index. The second asks the registered list controller for
 * the code, draws it into a white circle on a card, and copies or saves a picture of that whole
 * card. Both buttons are tied to the read before it starts, so neither hands out a card without
 * its code. The other functions are small helpers for pictures and file names, several of them
 * passed straight on to CodeCardExport.
 */
#include "page/combo/combo_share_dialogs.h"

#include "page/combo/mini_code_read.h"

#include "controller/combo/showcase_list_controller.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "utils/clock.h"
#include "widget/code_card_export.h"
#include "widget/common_dialog.h"
#include "widget/progress_ring.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineF>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

// Gives back an empty handle when no list controller is registered for the kind; otherwise the box
// is filled with the controller's categories and starts at its catIndex().
DialogHandle ComboShareDialogs::openSelectCat(QWidget *context, Kind kind)
{
    ShowcaseListController *controller = ShowcaseListController::registered(kind);
    if (!controller)
        return {};
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("comboSelectCatToShare"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(30, 30, 30, 30);
    column->setSpacing(30);
    auto *row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(Theme::label(QStringLiteral("分类：")));
    auto *cats = new QComboBox;
    cats->setObjectName(QStringLiteral("comboShareCats"));
    cats->setMinimumWidth(160);
    // Entries go in unfiltered and in list order, so the box index is the category index that
    // openShare() takes as `tab`.
    for (const ShowcaseCategory &cat : controller->catList())
        cats->addItem(cat.title);
    cats->setCurrentIndex(controller->catIndex());
    row->addWidget(cats);
    row->addStretch(1);
    column->addLayout(row);
    QPushButton *share = TextEntryPanel::actionButton(QStringLiteral("立即分享"), true);
    share->setObjectName(QStringLiteral("comboShareNow"));
    share->setFixedSize(140, 36);
    column->addWidget(share, 0, Qt::AlignCenter);
    CommonDialogOptions frame;
    frame.title = QStringLiteral("选择需要分享的%1分类").arg(controller->noun());
    frame.maxWidth = 360;
    frame.maxHeight = 400;
    // The context can be destroyed while the dialog is open; the guarded pointer is null then and
    // no second dialog follows.
    QPointer<QWidget> where = context;
    QObject::connect(share, &QPushButton::clicked, body, [body, cats, where, kind] {
        // Read before the dialog closes, since the box belongs to its body. An empty box answers
        // -1, which becomes 0.
        const int tab = std::max(0, cats->currentIndex());
        if (OverlayHost *host = OverlayHost::of(body))
            host->closeDialog(body, QVariant());
        if (where)
            openShare(where, tab, kind);
    });
    return ViewUtil::showMyDialog(context, new CommonDialog(body, frame));
}

DialogHandle ComboShareDialogs::openShare(QWidget *context, int tab, Kind kind)
{
    const bool combo = kind == Kind::combo;
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("comboShareDialog"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(30, 20, 30, 30);
    column->setSpacing(20);
    auto *card = new QFrame;
    card->setObjectName(QStringLiteral("comboShareCard"));
    card->setFixedWidth(240);
    card->setStyleSheet(QStringLiteral("#comboShareCard { %1 }").arg(Theme::fillStyle(Theme::pageBackground(), 12)));
    auto *cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(20, 20, 20, 24);
    cardColumn->setSpacing(14);
    const QString watch = combo ? QStringLiteral("使用微信扫码观看套系") : QStringLiteral("使用微信扫码观看作品");
    QLabel *watchNote = Theme::label(watch, 12, Theme::faintText());
    watchNote->setAlignment(Qt::AlignCenter);
    cardColumn->addWidget(watchNote);
    auto *circle = new QFrame;
    circle->setObjectName(QStringLiteral("comboShareCircle"));
    circle->setFixedSize(140, 140);
    circle->setStyleSheet(QStringLiteral("#comboShareCircle { %1 }").arg(Theme::fillStyle(Qt::white, 70)));
    cardColumn->addWidget(circle, 0, Qt::AlignCenter);
    column->addWidget(card, 0, Qt::AlignCenter);
    // The controller is looked up when the read runs, not when the dialog is built, so no pointer
    // to it is kept.
    const MiniCodeRead::Reader reader = [kind, tab](QObject *, Done<std::optional<QString>> done) {
        if (ShowcaseListController *controller = ShowcaseListController::registered(kind))
            controller->listMiniCode(tab, std::move(done));
    };
    // The picture is made 120 wide for a circle of 140, the fixed size of the white frame above;
    // change these numbers together.
    auto *code = new MiniCodeRead(
        circle, 120, 30, reader,
        [](const QImage &picture) { return QPixmap::fromImage(codeInCircle(picture, 120, 140)); }, false, body);
    column->addWidget(code->failedView());
    auto *buttons = new QHBoxLayout;
    QPushButton *copy = TextEntryPanel::actionButton(QStringLiteral("复制"), false);
    copy->setObjectName(QStringLiteral("comboShareCopy"));
    QPushButton *save = TextEntryPanel::actionButton(QStringLiteral("保存到本地"), true);
    save->setObjectName(QStringLiteral("comboShareSave"));
    // The buttons wait for a code: no card without it is handed out.
    code->holdUntilRead(copy);
    code->holdUntilRead(save);
    buttons->addWidget(copy);
    buttons->addWidget(save);
    column->addLayout(buttons);
    code->read();

    QObject::connect(copy, &QPushButton::clicked, body, [body, card] {
        CodeCardExport::copy(body, capture(card, body->devicePixelRatioF()));
    });
    QObject::connect(save, &QPushButton::clicked, body, [body, card, combo] {
        // The save can report back when the dialog is gone. The package's message needs the dialog
        // to appear on and is dropped without it; the portfolio's global bar doesn't.
        QPointer<QWidget> shown = body;
        CodeCardExport::save(body, capture(card, body->devicePixelRatioF()),
                             fileName(combo ? QStringLiteral("套系列表分享_") : QStringLiteral("作品集分享_"),
                                      Clock::now()),
                             {}, [shown, combo] {
                                 if (!combo)
                                     ViewUtil::showGlobalInfoBar({}, QStringLiteral("图片已保存"),
                                                                 InfoBarSeverity::success);
                                 else if (shown)
                                     ViewUtil::showInfoBar(shown, {}, QStringLiteral("图片已保存"),
                                                           InfoBarSeverity::success);
                             });
    });
    CommonDialogOptions frame;
    frame.title = combo ? QStringLiteral("分享套系列表") : QStringLiteral("分享作品集");
    frame.maxWidth = 360;
    frame.maxHeight = 500;
    MyDialogOptions options;
    options.barrierDismissible = true;
    return ViewUtil::showMyDialog(context, new CommonDialog(body, frame), std::move(options));
}

// Builds a transparent square of `side` pixels with the code centred in it. Whether the code is
// round is read from its pixels: one sample outside the inscribed disc that isn't background is
// enough to treat it as square.
QImage ComboShareDialogs::codeInCircle(const QImage &code, int side, int circle)
{
    QImage face(side, side, QImage::Format_ARGB32_Premultiplied);
    face.fill(Qt::transparent);
    // A null code, or a side that leaves no image to paint on, gives the face back as it is.
    if (code.isNull() || side <= 0)
        return face;
    const QImage picture = code.convertToFormat(QImage::Format_ARGB32);
    // Round: every pixel outside the disc inscribed in the picture is white or
    // transparent. Read on a coarse grid; a square code has dark modules in
    // its corners (its finder patterns).
    const auto background = [](QRgb pixel) {
        return qAlpha(pixel) < 16 || (qRed(pixel) > 235 && qGreen(pixel) > 235 && qBlue(pixel) > 235);
    };
    const QPointF middle(picture.width() / 2.0, picture.height() / 2.0);
    const qreal radius = std::min(picture.width(), picture.height()) / 2.0;
    bool round = true;
    // About 60 samples along the shorter edge: a 300 pixel picture is read at every fifth pixel.
    // Below 60 pixels the division gives 0, and the minimum of 1 keeps the loops moving.
    const int step = std::max(1, std::min(picture.width(), picture.height()) / 60);
    for (int y = 0; round && y < picture.height(); y += step)
        for (int x = 0; x < picture.width(); x += step) {
            // Measured from the pixel's centre, hence the half; samples inside the disc say
            // nothing about the shape.
            if (QLineF(middle, QPointF(x + 0.5, y + 0.5)).length() <= radius)
                continue;
            if (!background(picture.pixel(x, y))) {
                round = false;
                break;
            }
        }
    // A square's corners lie on the circle at circle / sqrt(2); a little less
    // keeps them off its edge.
    const int shown = round ? side : std::min(side, int(std::floor(circle / std::sqrt(2.0))) - 4);
    QPainter p(&face);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // For side 120 and circle 140 a square code gets 98 - 4 = 94 pixels and an inset of 13; its
    // half diagonal of about 66.5 stays inside the radius of 70. A round code keeps 120 and an
    // inset of 0.
    const int inset = (side - shown) / 2;
    p.drawImage(QRect(inset, inset, shown, shown), picture);
    return face;
}

// The stamp has 17 digits, down to the milliseconds, so names with one prefix sort by time.
QString ComboShareDialogs::fileName(const QString &prefix, const QDateTime &at)
{
    return prefix + at.toString(QStringLiteral("yyyyMMddHHmmsszzz")) + QStringLiteral(".png");
}

std::optional<QByteArray> ComboShareDialogs::decodeCode(const QString &dataUrl, int maxBytes)
{
    return CodeCardExport::decodeCode(dataUrl, maxBytes);
}

QImage ComboShareDialogs::capture(QWidget *card, qreal screenRatio)
{
    return CodeCardExport::capture(card, screenRatio);
}

bool ComboShareDialogs::writePng(const QImage &image, const QString &path)
{
    return CodeCardExport::writePng(image, path);
}

} // namespace vantrel
