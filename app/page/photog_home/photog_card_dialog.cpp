/*
 * Draws a business card and wraps it in a dialog where the card can be copied, saved as a PNG or
 * have its settings changed. PhotogCard paints from the record held by HomeController and takes
 * the mini code from PhotogInfoCardController, while the settings panel shows and changes the
 * controller's state. Both sides report through signals: a changed controller or a finished
 * picture leads to _refresh(), which sets the switches, the thumbnail and the buttons again.
 * Copying and saving wait for isReady(), since both render the card widget itself through
 * capture(). open() is the entry that fits the dialog into the window.
 */
#include "page/photog_home/photog_card_dialog.h"

#include "iconfont/icon_font.h"
#include "controller/home/home_controller.h"
#include "controller/photog_home/photog_info_card_controller.h"
#include "page/combo/combo_share_dialogs.h"
#include "widget/toggle_switch.h"
#include "page/photog_home/showcase_tiles.h"
#include "page/photog_home/temp_selector_views.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "utils/clock.h"
#include "utils/common_util.h"
#include "widget/cached_image/custom_cache_manager.h"
#include "widget/my_floating_dialog.h"
#include "widget/my_title_bar.h"
#include "widget/plain_scroll_area.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QBuffer>
#include <QFile>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Gives a borrowed pointer into the record HomeController holds, or null when there is no
// controller or no record. Nothing here keeps the record alive, so callers ask for it anew at each
// use instead of storing it, and each of them handles null.
const Photog *cardRecord()
{
    const HomeController *home = HomeController::find();
    return home && home->photog() ? home->photog().get() : nullptr;
}

QPushButton *cardFilled(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text);
    button->setObjectName(name);
    button->setFixedHeight(32);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(Theme::accentButtonStyle()
                          + QStringLiteral(" QPushButton { font-weight: 600; }"
                                           " QPushButton:disabled { background: %1; color: %2; }")
                                .arg(Theme::css(Theme::disabledFill()), Theme::css(Theme::controlGrey())));
    return button;
}


} // namespace

// --- the card ------------------------------------------------------------------

PhotogCard::PhotogCard(PhotogInfoCardController *controller, QWidget *parent) : QWidget(parent), _controller(controller)
{
    setFixedSize(kSize);
    setAttribute(Qt::WA_TranslucentBackground);
    // A controller change can bring the mini code, which both the painting and isReady() read, so
    // the card repaints and has the dialog look at the readiness again. Changes to the record come
    // from HomeController and go through reload(), as they may alter the picture addresses.
    connect(controller, &PhotogInfoCardController::changed, this, [this] {
        update();
        emit readyChanged();
    });
    if (HomeController *home = HomeController::find())
        connect(home, &HomeController::changed, this, &PhotogCard::reload);
    reload();
}

// A null image with refusedSize set means the header was unreadable (an invalid size) or the
// picture too big (its real size). 8000 x 5000 is exactly 40,000,000 pixels and passes, 8000 x
// 5001 is refused. The product is taken in 64 bits, as 50000 x 50000 would overflow an int.
QImage PhotogCard::boundedImage(const QByteArray &bytes, QSize *refusedSize)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    // The header first: a picture bigger than the budget is never decoded.
    if (!size.isValid() || qint64(size.width()) * size.height() > kMaxPicturePixels) {
        if (refusedSize)
            *refusedSize = size;
        return {};
    }
    return reader.read();
}

// Loads one picture into a member and keeps its done flag in step. An empty address counts as done
// at once, and an answer without a usable picture sets the flag as well, so a missing picture does
// not hold back copying for good. target and done must point into this card, which is also the
// context of the request.
void PhotogCard::_fetch(const QString &url, QImage *target, bool *done)
{
    *target = QImage();
    *done = url.isEmpty();
    if (url.isEmpty())
        return;
    CustomCacheManager::instance().getFile(url, this, [this, url, target, done](const CachedFile &file) {
        QByteArray bytes = file.bytes;
        // The cache may answer with a path instead of bytes. A stored file over 64 MiB is not
        // read; the bytes then stay empty, boundedImage() finds no valid header and the result is
        // a null image without a message.
        if (file.ok() && bytes.isEmpty()) {
            QFile stored(file.path);
            if (stored.open(QIODevice::ReadOnly) && stored.size() <= 64 * 1024 * 1024)
                bytes = stored.readAll();
        }
        QSize refused;
        *target = file.ok() ? boundedImage(bytes, &refused) : QImage();
        if (refused.isValid())
            ViewUtil::showInfoBar(this, QStringLiteral("图片尺寸过大，无法显示"));
        *done = true;
        update();
        emit readyChanged();
    });
}

// Compares the addresses before fetching, so a record change that leaves the pictures alone just
// repaints and does not clear them or take isReady() back to false. Without a record both
// addresses are empty, and a WeChat code the record does not show is treated as no code at all.
void PhotogCard::reload()
{
    const Photog *record = cardRecord();
    const QString cover = record && !record->infoCover.isEmpty()
                              ? CommonUtil::scaleImage(record->infoCover, 2000 * ViewUtil::getPxRatio(this))
                              : QString();
    const QString wx = record && record->wxQrCode && record->showWxQrCode >= 1 ? *record->wxQrCode : QString();
    if (cover != _coverUrl) {
        _coverUrl = cover;
        _fetch(cover, &_cover, &_coverDone);
    }
    if (wx != _wxUrl) {
        _wxUrl = wx;
        _fetch(wx, &_wx, &_wxDone);
    }
    update();
    emit readyChanged();
}

// With neither a cover nor a WeChat code both flags are true from the start, and the mini code
// alone decides.
bool PhotogCard::isReady() const
{
    return _coverDone && _wxDone && _controller->codeArrived();
}

void PhotogCard::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 10, 10);
    p.setClipPath(shape);
    p.fillRect(rect(), Theme::paneBackground());
    if (!_cover.isNull()) {
        // Scaled to cover three times the card and drawn at a third of that, so a capture at ratio
        // 3 has the pixels it needs. A 2000 x 2000 cover becomes 1620 x 1620, is shown as 540 x
        // 540 and starts at x = -92.5, the clip cutting both sides evenly.
        const QImage scaled = _cover.scaled(size() * 3, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        const QSizeF shown = QSizeF(scaled.size()) / 3;
        p.drawImage(QRectF((width() - shown.width()) / 2, (height() - shown.height()) / 2, shown.width(), shown.height()),
                    scaled);
    }
    p.fillRect(rect(), QColor(0, 0, 0, 178));
    const Photog *record = cardRecord();
    if (!record)
        return;
    // The column is laid from the bottom up: codes, place and phone, intro, name.
    const QPixmap mini = showcaseCodePicture(_controller->miniCode());
    const bool wxShown = record->wxQrCode && record->showWxQrCode >= 1;
    // With the card 540 high the boxes start at 540 - 20 - 116 = 404. Two boxes take 200 of the
    // 355 px and start at x = 77 and 187, a single one starts at 132. Each box() call moves x on
    // by 110, so the order of the calls is the order on the card.
    int bottom = height() - 20;
    const int boxTop = bottom - 90 - 10 - 16;
    const int boxes = wxShown ? 2 : 1;
    int x = (width() - (boxes * 90 + (boxes - 1) * 20)) / 2;
    const auto box = [&](const QImage &image, const QString &caption) {
        QPainterPath white;
        white.addRoundedRect(QRectF(x, boxTop, 90, 90), 10, 10);
        p.fillPath(white, Qt::white);
        if (!image.isNull())
            p.drawImage(QRectF(x + 10, boxTop + 10, 70, 70), image);
        p.setPen(QColor(255, 255, 255, 128));
        p.setFont(Theme::font(11));
        p.drawText(QRect(x - 10, boxTop + 100, 110, 16), Qt::AlignCenter, caption);
        x += 110;
    };
    if (wxShown)
        box(_controller->codeArrived() ? _wx : QImage(), QStringLiteral("扫码加微信"));
    box(mini.isNull() ? QImage() : mini.toImage(), QStringLiteral("扫码看详情"));
    // bottom is now 404 - 27 = 377, and each part that is present takes its height and a gap of 20
    // off it. With signs and introduction the name's row ends at 377 - 38 - 56 = 283; a missing
    // part lets what stands above it move down.
    bottom = boxTop - 27;
    const SignRow signs = signRow();
    if (!signs.isEmpty()) {
        p.setFont(Theme::font(12));
        p.setPen(Qt::white);
        // The signs at the card's capture ratio at least (3): painted into
        // the capture, the painter's device need not tell its ratio.
        const qreal ratio = std::max<qreal>(3.0, devicePixelRatioF());
        if (!signs.place.isEmpty()) {
            p.drawPixmap(signs.placeIcon.topLeft(),
                         IconFont::pixmap(IconNames::location, signs.placeIcon.width(), Theme::text().name(), ratio));
            p.drawText(signs.placeText, Qt::AlignLeft | Qt::AlignVCenter, signs.place);
        }
        if (!signs.phone.isEmpty()) {
            p.drawPixmap(signs.phoneIcon.topLeft(),
                         IconFont::pixmap(IconNames::dianhua, signs.phoneIcon.width(), Theme::text().name(), ratio));
            p.drawText(signs.phoneText, Qt::AlignLeft | Qt::AlignVCenter, signs.phone);
        }
        bottom -= 18 + 20;
    }
    if (record->intro && !record->intro->isEmpty()) {
        QFont font = Theme::font(12);
        font.setLetterSpacing(QFont::AbsoluteSpacing, 1);
        p.setFont(font);
        p.setPen(QColor(255, 255, 255, 128));
        const QRect introRect((width() - 240) / 2, bottom - 36, 240, 36);
        QString intro = *record->intro;
        const QFontMetrics fm(font);
        // Shortens the text from its end until it fits 36 px together with the ellipsis, measuring
        // again each time because word wrapping can shift with every cut. The size check ends the
        // loop even for a font too tall to fit.
        if (fm.boundingRect(introRect, Qt::TextWordWrap, intro).height() > 36) {
            while (intro.size() > 1 && fm.boundingRect(introRect, Qt::TextWordWrap, intro + QStringLiteral("…")).height() > 36)
                intro.chop(1);
            intro += QStringLiteral("…");
        }
        p.drawText(introRect, Qt::TextWordWrap | Qt::AlignJustify, intro);
        bottom -= 36 + 20;
    }
    QFont name = Theme::font(28);
    name.setWeight(QFont::DemiBold);
    p.setFont(name);
    p.setPen(Qt::white);
    p.drawText(QRect(0, bottom - 40, width(), 40), Qt::AlignCenter, record->nickname);
}

// Works out the places without painting. top has to agree with the running bottom in paintEvent():
// 540 - 181 = 359 here and 377 - 18 = 359 there, so a change to the height of the code boxes must
// be made in both. With nothing to show the rectangles stay empty.
PhotogCard::SignRow PhotogCard::signRow() const
{
    SignRow row;
    const Photog *record = cardRecord();
    if (!record)
        return row;
    // cityNew wins over city, and the province is put in front when there is one. A province
    // without either city gives no place.
    row.place = record->cityNew ? record->province.value_or(QString()) + *record->cityNew
                : record->city  ? record->province.value_or(QString()) + *record->city
                                : QString();
    if (record->contactNum && !record->contactNum->isEmpty() && record->showContactNum >= 1)
        row.phone = *record->contactNum;
    if (row.isEmpty())
        return row;
    // The row stands 27 above the code boxes, 18 high; the whole row centred.
    const int top = height() - 20 - 90 - 10 - 16 - 27 - 18;
    constexpr int kLine = 18;
    constexpr int kPin = 10;
    constexpr int kHandset = 14;
    constexpr int kGap = 4;
    const QFontMetrics fm(Theme::font(12));
    // For a place text 60 wide and a phone text 80 wide the parts are 74 and 98, with the 25
    // between them 197 in all, so the row starts at x = (355 - 197) / 2 = 79. The 25 counts only
    // when both parts exist, which keeps a lone part centred.
    const int placeWidth = row.place.isEmpty() ? 0 : kPin + kGap + fm.horizontalAdvance(row.place);
    const int phoneWidth = row.phone.isEmpty() ? 0 : kHandset + kGap + fm.horizontalAdvance(row.phone);
    const int between = placeWidth > 0 && phoneWidth > 0 ? 25 : 0;
    int x = (width() - (placeWidth + between + phoneWidth)) / 2;
    if (placeWidth > 0) {
        row.placeIcon = QRect(x, top + (kLine - kPin) / 2, kPin, kPin);
        row.placeText = QRect(x + kPin + kGap, top, placeWidth - kPin - kGap, kLine);
        x += placeWidth + between;
    }
    if (phoneWidth > 0) {
        row.phoneIcon = QRect(x, top + (kLine - kHandset) / 2, kHandset, kHandset);
        row.phoneText = QRect(x + kHandset + kGap, top, phoneWidth - kHandset - kGap, kLine);
    }
    return row;
}

// --- the dialog ------------------------------------------------------------------

PhotogInfoCardDialog::PhotogInfoCardDialog(QWidget *parent) : QWidget(parent)
{
    // The lease comes first: controller() reads it, and both halves of the dialog need the
    // controller while they are built.
    _lease = Registry::shared().leaseNew<PhotogInfoCardController>();
    setFixedSize(880, 720);
    setObjectName(QStringLiteral("photogCardDialog"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#photogCardDialog { %1 }").arg(Theme::fillStyle(Theme::paneBackground(), 8)));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    QWidget *left = _makeCardSide();
    row->addWidget(left);

    QWidget *panel = _makeSettingsPanel();
    row->addWidget(panel);

    // Connected once both halves exist, as _refresh() touches widgets of each. The direct call
    // sets the first state, because the card's own first readyChanged() was sent before anything
    // listened.
    connect(controller(), &PhotogInfoCardController::changed, this, &PhotogInfoCardDialog::_refresh);
    connect(_card, &PhotogCard::readyChanged, this, &PhotogInfoCardDialog::_refresh);
    _refresh();
}

QWidget *PhotogInfoCardDialog::_makeCardSide()
{
    auto *left = new QWidget;
    left->setFixedWidth(480);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(62, 0, 62, 0);
    leftColumn->addStretch();
    _card = new PhotogCard(controller());
    _card->setObjectName(QStringLiteral("photogCard"));
    leftColumn->addWidget(_card, 0, Qt::AlignHCenter);
    leftColumn->addSpacing(40);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    _copy = cardFilled(QStringLiteral("复制名片"), QStringLiteral("cardCopy"));
    _download = cardFilled(QStringLiteral("下载名片"), QStringLiteral("cardDownload"));
    connect(_copy, &QPushButton::clicked, this, &PhotogInfoCardDialog::copyCard);
    connect(_download, &QPushButton::clicked, this, &PhotogInfoCardDialog::downloadCard);
    buttons->addWidget(_copy);
    buttons->addWidget(_download);
    leftColumn->addLayout(buttons);
    leftColumn->addStretch();
    return left;
}

QWidget *PhotogInfoCardDialog::_makeSettingsPanel()
{
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("cardSettings"));
    panel->setFixedWidth(400);
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#cardSettings { %1 border-top-right-radius: 8px;"
                                        " border-bottom-right-radius: 8px; }")
                             .arg(Theme::fillStyle(Theme::sidePanel())));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(30, 10, 20, 40);
    column->setSpacing(18);
    // The close button's room in the column; the button itself stands over
    // the whole dialog (see open()), so it stays put when the dialog scrolls.
    auto *closeRow = new QHBoxLayout;
    closeRow->addStretch();
    closeRow->addItem(new QSpacerItem(30, 30, QSizePolicy::Fixed, QSizePolicy::Fixed));
    auto *close = new QPushButton(this);
    close->setIcon(IconFont::icon(IconNames::guanbi, 14, Theme::text().name()));
    close->setObjectName(QStringLiteral("cardClose"));
    close->setFixedSize(30, 30);
    close->setStyleSheet(Theme::textButtonStyle(Theme::text()));
    // Climbs from the dialog and not from the button, which open() gives another parent, up to the
    // enclosing MyFloatingDialog. In a dialog shown without one the click does nothing.
    connect(close, &QPushButton::clicked, this, [this] {
        for (QWidget *w = this; w; w = w->parentWidget())
            if (auto *frame = qobject_cast<MyFloatingDialog *>(w)) {
                if (OverlayHost *host = OverlayHost::of(frame))
                    host->closeDialog(frame);
                return;
            }
    });
    close->move(width() - 20 - close->width(), 10);
    _close = close;
    column->addLayout(closeRow);
    auto *title = Theme::label(QStringLiteral("自定义设置"), 22);
    column->addWidget(title);
    // toggle and text are references to the member pointers, so one lambda fills both rows and
    // _refresh() can later set each switch and its words from the controller's values.
    const auto switchRow = [this, column](const QString &label, ToggleSwitch *&toggle, QLabel *&text, bool phone) {
        auto *line = new QHBoxLayout;
        auto *name = Theme::label(label, 16);
        name->setFixedWidth(100);
        line->addWidget(name);
        toggle = new ToggleSwitch;
        toggle->setObjectName(phone ? QStringLiteral("cardPhoneSwitch") : QStringLiteral("cardWxSwitch"));
        connect(toggle, &ToggleSwitch::requested, this, [this, phone](bool on) {
            phone ? controller()->setShowContactNum(on) : controller()->setShowWxQrCode(on);
        });
        line->addWidget(toggle);
        text = Theme::label(QString(), 12, Theme::faintText());
        line->addWidget(text);
        line->addStretch();
        column->addLayout(line);
    };
    switchRow(QStringLiteral("联系电话："), _phone, _phoneText, true);
    switchRow(QStringLiteral("微信二维码："), _wx, _wxText, false);
    _addCoverRow(column);
    column->addStretch();
    _addActions(column);
    return panel;
}

void PhotogInfoCardDialog::_addCoverRow(QVBoxLayout *column)
{
    auto *coverRow = new QHBoxLayout;
    auto *coverLabel = Theme::label(QStringLiteral("背景图："), 16);
    coverLabel->setFixedWidth(100);
    coverRow->addWidget(coverLabel, 0, Qt::AlignTop);
    auto *coverColumn = new QVBoxLayout;
    _thumb = new QLabel;
    _thumb->setObjectName(QStringLiteral("cardThumb"));
    _thumb->setFixedSize(150, 150);
    _thumb->setAlignment(Qt::AlignCenter);
    _thumb->setStyleSheet(Theme::fillStyle(Theme::fieldGround(), 10) + Theme::textStyle(Theme::whiteAt(0.39)));
    coverColumn->addWidget(_thumb);
    auto *change = new QPushButton(QStringLiteral("修改背景图"));
    change->setObjectName(QStringLiteral("cardChangeCover"));
    change->setFixedSize(150, 32);
    change->setCursor(Qt::PointingHandCursor);
    // The picker's answer may come after the dialog is gone, so the callback holds a QPointer and
    // drops a late path.
    connect(change, &QPushButton::clicked, this, [this] {
        QPointer<PhotogInfoCardDialog> self(this);
        showcasePickPicture(this, QStringLiteral("images"), [self](const QString &path) {
            if (self)
                self->controller()->uploadCover(path);
        });
    });
    coverColumn->addWidget(change);
    coverRow->addLayout(coverColumn);
    coverRow->addStretch();
    column->addLayout(coverRow);
}

void PhotogInfoCardDialog::_addActions(QVBoxLayout *column)
{
    // One widget holds both buttons, so _refresh() can hide them together while the controller has
    // no change to save or take back.
    _actions = new QWidget;
    auto *actions = new QHBoxLayout(_actions);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(20);
    auto *cancel = new QPushButton(QStringLiteral("取消"));
    cancel->setObjectName(QStringLiteral("cardCancel"));
    cancel->setFixedSize(110, 34);
    connect(cancel, &QPushButton::clicked, this, [this] { controller()->initSetting(); });
    auto *save = cardFilled(QStringLiteral("保存设置"), QStringLiteral("cardSave"));
    save->setFixedWidth(110);
    connect(save, &QPushButton::clicked, this, [this] { controller()->save(); });
    actions->addWidget(cancel);
    actions->addWidget(save);
    actions->addStretch();
    column->addWidget(_actions);
}

PhotogInfoCardDialog::~PhotogInfoCardDialog() = default;

PhotogInfoCardController *PhotogInfoCardDialog::controller() const
{
    return _lease.get();
}

DialogHandle PhotogInfoCardDialog::open(QWidget *context)
{
    auto *card = new PhotogInfoCardDialog;
    // In a window lower than the dialog the dialog gives up the room around
    // the card first, so the card and its buttons stand whole; only a window
    // lower than that makes the row scroll, keeping everything reachable.
    const QWidget *window = context ? context->window() : nullptr;
    // A window 800 high gives 740, clamped to the full 720. One 740 high gives 680 and the dialog
    // shrinks to that. One 660 high gives 600, but the dialog stops at kShortestHeight, 644, so it
    // scrolls inside an area of 600. Without a window the full height is used.
    const int room = window ? std::clamp(window->height() - 60, 300, card->height()) : card->height();
    card->setFixedHeight(std::max(room, kShortestHeight));
    QScrollArea *scroll = plainScrollArea(card);
    scroll->setObjectName(QStringLiteral("photogCardScroll"));
    scroll->viewport()->setAutoFillBackground(false);
    // The bar's width is added beside the dialog's 880, so it does not take room from the
    // settings. The comparison needs the height set just above.
    const int bar = room < card->height() ? scroll->verticalScrollBar()->sizeHint().width() : 0;
    scroll->setFixedSize(card->width() + bar, room);
    auto *frame = new QWidget;
    frame->setObjectName(QStringLiteral("photogCardFrame"));
    auto *column = new QVBoxLayout(frame);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(scroll);
    // The close button keeps its corner whatever the scroll shows.
    card->_close->setParent(frame);
    card->_close->move(card->width() - 20 - card->_close->width(), 10);
    card->_close->raise();
    return ViewUtil::showMyDialog(context, new MyFloatingDialog(frame));
}

QImage PhotogInfoCardDialog::capture() const
{
    return ComboShareDialogs::capture(_card, devicePixelRatioF());
}

void PhotogInfoCardDialog::copyCard()
{
    if (!_card->isReady())
        return;
    QByteArray png;
    QBuffer buffer(&png);
    const QImage image = capture();
    Clipboard *clipboard = platform::clipboard();
    // The conditions run in order and stop at the first failure: the buffer must be open before
    // save() writes to it, and png is filled by that save() before the clipboard gets it.
    if (image.isNull() || !clipboard || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")
        || !clipboard->setPng(png)) {
        ViewUtil::showInfoBar(this, QStringLiteral("复制失败"));
        return;
    }
    ViewUtil::showInfoBar(this, {}, QStringLiteral("已复制"), InfoBarSeverity::success);
}

void PhotogInfoCardDialog::downloadCard()
{
    if (!_card->isReady())
        return;
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    SaveLocationOptions options;
    options.suggestedName = ComboShareDialogs::fileName(QStringLiteral("Vantrel名片_"), Clock::now());
    options.filters = {FileFilter{QStringLiteral("PNG"), {QStringLiteral("png")}}};
    QPointer<PhotogInfoCardDialog> self(this);
    // An empty path ends this without a message. writeCard() reports its own failure, so just the
    // success is reported here.
    dialogs->saveLocation(options, this, [self](const QString &path) {
        if (self && !path.isEmpty() && self->writeCard(path))
            ViewUtil::showInfoBar(self, {}, QStringLiteral("图片已保存"), InfoBarSeverity::success);
    });
}

bool PhotogInfoCardDialog::writeCard(const QString &path)
{
    if (ComboShareDialogs::writePng(capture(), path))
        return true;
    ViewUtil::showInfoBar(this, QStringLiteral("保存失败"));
    return false;
}

void PhotogInfoCardDialog::_refresh()
{
    PhotogInfoCardController *c = controller();
    if (!c)
        return;
    _phone->setOn(c->showContactNum());
    _phoneText->setText(c->showContactNum() ? QStringLiteral("显示") : QStringLiteral("隐藏（橱窗中也不会展示）"));
    _wx->setOn(c->showWxQrCode());
    _wxText->setText(c->showWxQrCode() ? QStringLiteral("显示") : QStringLiteral("隐藏（橱窗中也不会展示）"));
    _actions->setVisible(c->isChanged());
    const bool ready = _card->isReady();
    _copy->setEnabled(ready);
    _download->setEnabled(ready);
    // The picture is scaled to fill the square: 300 x 200 becomes 225 x 150, and the centred label
    // cuts the sides. While the bytes are empty a thumbnail already shown stays, and the words
    // stand in as long as there is no picture.
    if (!c->coverBytes().isEmpty()) {
        QPixmap pixmap;
        pixmap.loadFromData(c->coverBytes());
        _thumb->setPixmap(pixmap.scaled(150, 150, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
    } else if (_thumb->pixmap().isNull()) {
        _thumb->setText(QStringLiteral("背景图"));
    }
}

} // namespace vantrel
