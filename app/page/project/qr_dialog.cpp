/*
 * Shows the code for picking photos as a card that can be saved or copied, with a web link on a
 * second tab. One painter, QrCard::paint, serves both the screen and the exported image, so the
 * two stay alike; it draws from a content value that QrDialog fills. Covers may come later than
 * the dialog: the cache announces a picture, _coverArrived puts it into the content and the card
 * repaints. One constructor takes a project, the other a group, and _build then lays out either,
 * filling the content before anything is measured.
 */
#include "page/project/qr_dialog.h"

#include "constants/my_strings.h"
#include "controller/home/home_controller.h"
#include "model/photog.h"
#include "model/project.h"
#include "model/project_group.h"
#include "page/project/project_cover_cache.h"
#include "page/project/project_drawer.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "service/api_session.h"
#include "utils/file_util.h"
#include "widget/code_card_export.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "utils/file/file_names.h"

#include <QBuffer>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStackedWidget>
#include <QTextLayout>
#include <QVBoxLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// Logical pixels, before the export ratio is applied. The code is centred within the bounds of its
// white ground, with (167 - 140) / 2 = 13.5 on each side in the plain style and (85 - 70) / 2 =
// 7.5 in the cover style.
constexpr int kQrPad = 22;
constexpr int kQrAvatar = 58;
constexpr int kQrSquare = 167;
constexpr int kQrCode = 140;
constexpr int kQrCoverCode = 70;
constexpr int kQrCoverCircle = 85;
constexpr int kQrShade = 170;
constexpr int kQrPillPadX = 10;
constexpr int kQrPillPadY = 4;

QFont qrFont(int pixelSize, bool bold = false)
{
    QFont font = Theme::font(pixelSize);
    if (bold)
        font.setWeight(QFont::DemiBold);
    return font;
}

// The text broken into at most `maxLines` lines of `width`, the last one
// cut with an ellipsis when more would follow.
QStringList qrLines(const QString &text, const QFont &font, int width, int maxLines)
{
    QStringList lines;
    if (text.isEmpty())
        return lines;
    QTextLayout layout(text, font);
    layout.beginLayout();
    int consumed = 0;
    while (lines.size() < maxLines) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // A line knows how much text it holds only once its width is set, so its start and length
        // are read after this.
        line.setLineWidth(width);
        lines << text.mid(line.textStart(), line.textLength());
        consumed = line.textStart() + line.textLength();
    }
    layout.endLayout();
    // Text is left over. With two lines allowed, 20 characters on each and 50 in all, consumed
    // ends at 40; the last line is rebuilt from characters 20 to 49 and elided, so it holds as
    // much as fits before the ellipsis.
    if (consumed < text.size() && !lines.isEmpty()) {
        const QFontMetrics metrics(font);
        lines.last() = metrics.elidedText(lines.last() + text.mid(consumed), Qt::ElideRight, width);
    }
    return lines;
}

// Draws the image so that it covers the rectangle, cropped at its centre.
void qrDrawCovering(QPainter &painter, const QRectF &target, const QImage &image)
{
    // A cover that is missing becomes a dark grey field. The early return also keeps the zero
    // width and height of a null image out of the divisions below.
    if (image.isNull()) {
        painter.fillRect(target, QColor(0x3a, 0x3a, 0x3e));
        return;
    }
    // The larger of the two scales fills both directions. A 200 by 100 image in a 58 by 58 target
    // has 0.29 and 0.58; with 0.58 the part shown is 100 by 100, taken from x = 50, y = 0.
    const qreal scale = std::max(target.width() / image.width(), target.height() / image.height());
    const QSizeF shown(target.width() / scale, target.height() / scale);
    const QRectF source((image.width() - shown.width()) / 2, (image.height() - shown.height()) / 2, shown.width(),
                        shown.height());
    painter.drawImage(target, image, source);
}

// The studio's name between two short lines, centred on `y`.
void qrDrawNickname(QPainter &painter, const QString &nickname, qreal y, int width, const QColor &colour)
{
    const QFont font = qrFont(12);
    painter.setFont(font);
    const QFontMetrics metrics(font);
    // The 60 taken off is 30 on each side, the reach of the two lines: each starts 30 from the
    // text and ends 8 before it. A long name is cut so that the lines stay inside the card's
    // padding.
    const QString shown = metrics.elidedText(nickname, Qt::ElideRight, width - 2 * kQrPad - 60);
    const int textWidth = metrics.horizontalAdvance(shown);
    const qreal left = (width - textWidth) / 2.0;
    painter.setPen(colour);
    painter.drawText(QRectF(left, y - metrics.height() / 2.0, textWidth, metrics.height()), Qt::AlignCenter, shown);
    QColor line = colour;
    line.setAlphaF(0.4f);
    painter.setPen(QPen(line, 1));
    painter.drawLine(QPointF(left - 30, y), QPointF(left - 8, y));
    painter.drawLine(QPointF(left + textWidth + 8, y), QPointF(left + textWidth + 30, y));
}

// "密码：" + the password in a pill, at most two lines; answers its height.
qreal qrDrawPassword(QPainter *painter, const QString &password, qreal y, int width, bool dark)
{
    // Measuring and drawing share these lines, so the height that size() reserves is the height
    // that paint() uses. Both go through this function, the measuring one with a null painter.
    const QFont font = qrFont(12);
    const QStringList lines = qrLines(QStringLiteral("密码：") + password, font, width - 2 * kQrPad - 2 * kQrPillPadX, 2);
    const QFontMetrics metrics(font);
    qreal textWidth = 0;
    for (const QString &line : lines)
        textWidth = std::max<qreal>(textWidth, metrics.horizontalAdvance(line));
    const qreal h = lines.size() * metrics.height() + 2 * kQrPillPadY;
    if (!painter)
        return h;
    const qreal w = textWidth + 2 * kQrPillPadX;
    const QRectF pill((width - w) / 2, y, w, h);
    painter->setPen(Qt::NoPen);
    painter->setBrush(dark ? Theme::blackAt(0.51) : Theme::blackAt(0.07));
    // One line gives a full pill, more lines a box with smaller corners: a height of 24 has a
    // radius of 12, while at 40 the half is 20, more than 14, and the radius becomes 10.
    painter->drawRoundedRect(pill, h / 2 > 14 ? 10 : h / 2, h / 2 > 14 ? 10 : h / 2);
    painter->setFont(font);
    painter->setPen(dark ? QColor(Qt::white) : QColor(0x33, 0x33, 0x33));
    for (int i = 0; i < lines.size(); ++i)
        painter->drawText(QRectF(pill.left(), y + kQrPillPadY + i * metrics.height(), w, metrics.height()),
                          Qt::AlignCenter, lines[i]);
    return h;
}

qreal qrTitleTop(const QrCard::Content &content)
{
    // Used by both size() and paint(), so the title is measured and drawn from the same top.
    // Without tiles it is 22 + 58 + 12 = 92.
    return kQrPad + (content.tileColumns > 0 ? QrCard::kTileBox : kQrAvatar) + 12;
}

// The members' covers, `columns` a row, in the rectangle; round ones with
// `gap` between them, else edge to edge.
void qrDrawTiles(QPainter &painter, const QRectF &box, const QrCard::Content &content, qreal gap, bool round)
{
    // Must be at least 1, as it divides below; callers come here only with tileColumns above 0.
    // The grid is square, so 3 columns make 9 tiles, and in a box 100 wide with a gap of 4 each is
    // (100 - 8) / 3, about 30.7 wide.
    const int columns = content.tileColumns;
    const qreal w = (box.width() - gap * (columns - 1)) / columns;
    const qreal h = (box.height() - gap * (columns - 1)) / columns;
    for (int i = 0; i < columns * columns; ++i) {
        const QRectF tile(box.left() + (i % columns) * (w + gap), box.top() + (i / columns) * (h + gap), w, h);
        // value() gives a null image past the end of the list, so a grid with fewer pictures than
        // places is still drawn in full.
        const QImage image = content.tiles.value(i);
        painter.save();
        if (round) {
            QPainterPath circle;
            circle.addEllipse(tile);
            // Intersecting keeps the card's rounded outline in force as well; the save and restore
            // around each tile undo the circle before the next one.
            painter.setClipPath(circle, Qt::IntersectClip);
            painter.fillRect(tile, Qt::white);
        }
        // A round tile with no picture stays a white disc. A square one goes on to qrDrawCovering
        // and gets its grey field, so no hole is left in the cover.
        if (!image.isNull() || !round)
            qrDrawCovering(painter, tile, image);
        painter.restore();
    }
}

} // namespace

QSize QrCard::size(int style, const Content &content)
{
    // The cover style has a fixed size. The plain one grows with the title's font and the
    // password, and its sum has to follow the steps of paint() one for one: a change to a gap or a
    // font there needs the same change here.
    if (style == withCover)
        return {kWidth, kCoverHeight};
    const QFontMetrics title(qrFont(15, true));
    qreal h = qrTitleTop(content) + title.height();
    if (!content.password.isEmpty())
        h += 8 + qrDrawPassword(nullptr, content.password, 0, kWidth, false);
    // Below the password come a gap of 16, the white square, another 16, a band of 20 for the
    // studio's name and the bottom padding: 16 + 167 + 16 + 20 + 22 = 241.
    h += 16 + kQrSquare + 16 + 20 + kQrPad;
    return {kWidth, int(std::ceil(h))};
}

void QrCard::paint(QPainter &painter, int style, const Content &content)
{
    // Works in logical pixels from the origin and leaves its clip, pen, brush and font set on the
    // painter. Both callers hand over a painter made just for this call.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QSize card = size(style, content);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(QPointF(0, 0), card), 12, 12);
    painter.setClipPath(outline);

    if (style == withCover) {
        if (content.tileColumns > 0)
            qrDrawTiles(painter, QRectF(QPointF(0, 0), card), content, 0, false);
        else
            qrDrawCovering(painter, QRectF(QPointF(0, 0), card), content.cover);
        // Darkens the lowest 170 pixels from clear to 60 percent black, so the white title and
        // password stay readable on a bright cover.
        QLinearGradient shade(0, card.height() - kQrShade, 0, card.height());
        shade.setColorAt(0, Theme::blackAt(0));
        shade.setColorAt(1, Theme::blackAt(0.6));
        painter.fillRect(QRectF(0, card.height() - kQrShade, card.width(), kQrShade), shade);
        qrDrawNickname(painter, content.nickname, kQrPad + 8, card.width(), Qt::white);

        // The code in a white circle at the lower right.
        const QRectF circle(card.width() - kQrPad + 6 - kQrCoverCircle, card.height() - kQrPad + 6 - kQrCoverCircle,
                            kQrCoverCircle, kQrCoverCircle);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawEllipse(circle);
        const qreal inset = (kQrCoverCircle - kQrCoverCode) / 2.0;
        painter.drawImage(circle.adjusted(inset, inset, -inset, -inset), content.code);

        // Title (two lines at most) and password at the lower left.
        const int textWidth = int(circle.left()) - kQrPad - 10;
        const QFont titleFont = qrFont(16, true);
        const QStringList title = qrLines(content.title, titleFont, textWidth, 2);
        const QFontMetrics metrics(titleFont);
        qreal passwordHeight = 0;
        const QFont small = qrFont(11);
        QStringList password;
        if (!content.password.isEmpty()) {
            password = qrLines(QStringLiteral("密码：") + content.password, small, textWidth - 2 * kQrPillPadX, 2);
            // Holds the pill and the gap of 8 above it. Two lines of 14 give 28 + 8 + 8 = 44, and
            // the pill itself is drawn 44 - 8 = 36 high. Without a password it stays 0 and the
            // title moves down.
            passwordHeight = password.size() * QFontMetrics(small).height() + 2 * kQrPillPadY + 8;
        }
        // The block is built up from the bottom. On a card 400 high, with a title of two lines of
        // 20 and 44 for the password, it starts at 400 - 22 - 44 - 40 = 294; the title ends at 334
        // and the pill runs from 342 to 378, which leaves the padding of 22.
        qreal y = card.height() - kQrPad - passwordHeight - title.size() * metrics.height();
        painter.setFont(titleFont);
        painter.setPen(Qt::white);
        for (const QString &line : title) {
            painter.drawText(QRectF(kQrPad, y, textWidth, metrics.height()), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += metrics.height();
        }
        if (!password.isEmpty()) {
            y += 8;
            const QFontMetrics sm(small);
            qreal w = 0;
            for (const QString &line : password)
                w = std::max<qreal>(w, sm.horizontalAdvance(line));
            const QRectF pill(kQrPad, y, w + 2 * kQrPillPadX, passwordHeight - 8);
            painter.setPen(Qt::NoPen);
            painter.setBrush(Theme::blackAt(0.55));
            painter.drawRoundedRect(pill, 9, 9);
            painter.setFont(small);
            painter.setPen(Qt::white);
            for (int i = 0; i < password.size(); ++i)
                painter.drawText(QRectF(pill.left(), pill.top() + kQrPillPadY + i * sm.height(), pill.width(), sm.height()),
                                 Qt::AlignCenter, password[i]);
        }
        return;
    }

    painter.fillRect(QRectF(QPointF(0, 0), card), QColor(0xF5, 0xF6, 0xF8));
    // The cover in a circle, or a group's tiles.
    const QRectF avatar((card.width() - kQrAvatar) / 2.0, kQrPad, kQrAvatar, kQrAvatar);
    // tileColumns above 0 is what marks a group throughout the painting; for a single project it
    // stays out of the way and the cover is used.
    if (content.tileColumns > 0) {
        qrDrawTiles(painter, QRectF((card.width() - kTileBox) / 2.0, kQrPad, kTileBox, kTileBox), content, 4, true);
    } else {
        painter.save();
        QPainterPath circle;
        circle.addEllipse(avatar);
        painter.setClipPath(circle, Qt::IntersectClip);
        qrDrawCovering(painter, avatar, content.cover);
        painter.restore();
    }
    const QFont titleFont = qrFont(15, true);
    const QFontMetrics metrics(titleFont);
    qreal y = qrTitleTop(content);
    painter.setFont(titleFont);
    painter.setPen(QColor(0x22, 0x22, 0x22));
    painter.drawText(QRectF(kQrPad, y, card.width() - 2 * kQrPad, metrics.height()), Qt::AlignCenter,
                     metrics.elidedText(content.title, Qt::ElideRight, card.width() - 2 * kQrPad));
    y += metrics.height();
    // The pill is drawn 8 below the title, and y then moves on by that gap and the height drawn,
    // the same amount that size() added.
    if (!content.password.isEmpty())
        y += 8 + qrDrawPassword(&painter, content.password, y + 8, card.width(), false);
    y += 16;
    const QRectF square((card.width() - kQrSquare) / 2.0, y, kQrSquare, kQrSquare);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawRoundedRect(square, 8, 8);
    const qreal inset = (kQrSquare - kQrCode) / 2.0;
    // Bytes that could not be decoded leave a null image; the text in the square then tells the
    // user that there is no code.
    if (content.code.isNull()) {
        painter.setPen(QColor(0x99, 0x99, 0x99));
        painter.setFont(qrFont(13));
        painter.drawText(square, Qt::AlignCenter, QStringLiteral("二维码生成失败"));
    } else {
        painter.drawImage(square.adjusted(inset, inset, -inset, -inset), content.code);
    }
    // The name is centred on y, so this goes 16 past the square and then to the middle of the 20
    // high band that size() keeps for it.
    y += kQrSquare + 16 + 10;
    qrDrawNickname(painter, content.nickname, y, card.width(), QColor(0x66, 0x66, 0x66));
}

QString QrCard::studioNickname()
{
    // The home controller's account comes first, the session's stands in when there is no home
    // controller or it has no account. With neither, the name is a null string.
    const HomeController *home = HomeController::find();
    const std::shared_ptr<Photog> account = home && home->photog() ? home->photog() : ApiSession::shared().account();
    return account ? account->nickname : QString();
}

int QrCard::tileColumnsFor(qint64 memberCount)
{
    // The thresholds are the squares of the column counts, so there are members enough for every
    // place: 3 members give one tile, 5 give 2 by 2, 12 give 3 by 3.
    return memberCount < 4 ? 1 : memberCount < 9 ? 2 : 3;
}

QImage QrCard::render(int style, const Content &content, qreal ratio)
{
    // Rounded up so that no part of a pixel is cut off: 300 by 401 at a ratio of 1.5 becomes 450
    // by 602.
    const QSize logical = size(style, content);
    QImage image(QSize(int(std::ceil(logical.width() * ratio)), int(std::ceil(logical.height() * ratio))),
                 QImage::Format_ARGB32_Premultiplied);
    // Has to be set before the painter is opened. The painter then takes logical coordinates, and
    // paint() needs no scaling of its own.
    image.setDevicePixelRatio(ratio);
    // A new QImage holds undefined pixels, and the corners outside the rounded outline are never
    // painted, so they have to be cleared here.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, style, content);
    return image;
}

QByteArray QrCard::encodePng(const QImage &image)
{
    return CodeCardExport::encodePng(image);
}

namespace {

// The card on screen: the painter at the screen's ratio; a click switches
// its style.
class QrCardView : public QWidget
{
public:
    QrCardView(QrDialog *dialog) : QWidget(dialog), _dialog(dialog)
    {
        setObjectName(QStringLiteral("qrCard"));
        setCursor(Qt::PointingHandCursor);
        setToolTip(QStringLiteral("点击切换样式"));
    }
    // The two styles differ in height, so this must follow a change of style; it reads the style
    // and the content from the dialog at that moment.
    void refit() { setFixedSize(QrCard::size(_dialog->cardStyle(), _dialog->content())); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QrCard::paint(painter, _dialog->cardStyle(), _dialog->content());
    }
    void mouseReleaseEvent(QMouseEvent *event) override
    {
        // Counts only a release inside the card, so a press can be taken back by dragging off it.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            _dialog->toggleStyle();
    }

private:
    // A plain pointer is enough: the card lives inside the dialog's own widgets and is destroyed
    // with it.
    QrDialog *_dialog;
};

// Two links of a chain: the web link's icon.
class QrLinkGlyph : public QWidget
{
public:
    QrLinkGlyph() { setFixedSize(16, 16); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Theme::secondaryText(), 1.6));
        // The origin moves to the middle of the 16 by 16 field and is turned by 45 degrees. The
        // links then run from -7.5 to 0.5 and from -0.5 to 7.5, overlapping by 1 in the middle.
        painter.translate(8, 8);
        painter.rotate(-45);
        painter.drawRoundedRect(QRectF(-7.5, -3, 8, 6), 3, 3);
        painter.drawRoundedRect(QRectF(-0.5, -3, 8, 6), 3, 3);
    }
};

std::shared_ptr<Photog> qrAccount()
{
    const HomeController *home = HomeController::find();
    return home && home->photog() ? home->photog() : ApiSession::shared().account();
}

} // namespace

QString QrDialog::objectName()
{
    return QStringLiteral("qrDialog");
}

QString QrDialog::fileNameFor(const QString &title)
{
    QString kept = title;
    // The pattern is applied to the title alone, before the fixed prefix is put in front. The
    // extension goes to fit() as a separate argument.
    kept.remove(MyStrings::nameReplacePattern());
    return FileNames::fit(QStringLiteral("选片小程序码-") + kept, QStringLiteral(".png"));
}

QString QrDialog::linkText(const QString &title, const QString &link, const QString &password)
{
    QStringList lines{QStringLiteral("项目名称：") + title, QStringLiteral("选片链接：") + link};
    // The password line is left out when there is none, so the text copied never ends in an empty
    // label.
    if (!password.isEmpty())
        lines << QStringLiteral("选片密码：") + password;
    return lines.join(QLatin1Char('\n'));
}

QrDialog::QrDialog(QByteArray code, QString link, const Project &project, QWidget *parent)
    : QWidget(parent), _title(project.title), _link(std::move(link)), _password(project.password.value_or(QString())),
      _coverUrls{project.cover}
{
    // The title, link, password and cover address were copied from the project above, so the
    // dialog does not depend on the project afterwards. Bytes that are not a PNG leave the code
    // null.
    _content.code = QImage::fromData(code, "PNG");
    _build(false);
}

QrDialog::QrDialog(QByteArray code, const ProjectGroup &group, GroupOptions options, QWidget *parent)
    : QWidget(parent), _title(group.title), _password(group.password.value_or(QString())),
      _coverUrls(options.tileUrls), _needMultiple(std::move(options.needMultiple))
{
    _content.code = QImage::fromData(code, "PNG");
    // Kept between 1 and 3: a 0 would make the painting treat the group as a single project. _link
    // stays empty here, as a group has no web page to show.
    _content.tileColumns = std::clamp(options.tileColumns, 1, 3);
    _build(true);
}

void QrDialog::_build(bool group)
{
    setObjectName(QStringLiteral("qrDialogBody"));
    // The content has to be complete before the card is made, because the sizes of the card and of
    // its holder are measured from the title and the password.
    const std::shared_ptr<Photog> account = qrAccount();
    _content.title = _title;
    _content.password = _password;
    _content.nickname = account ? account->nickname : QString();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 18, 24, 22);
    column->setSpacing(14);

    auto *tabs = new QHBoxLayout;
    tabs->setSpacing(36);
    tabs->addStretch(1);
    const QStringList names{QStringLiteral("小程序选片"), QStringLiteral("网页选片")};
    for (int i = 0; i < names.size(); ++i) {
        auto *box = new QWidget;
        auto *stack = new QVBoxLayout(box);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(4);
        auto *label = new QLabel(names[i]);
        label->setFont(Theme::font(15));
        label->setAlignment(Qt::AlignCenter);
        label->setCursor(Qt::PointingHandCursor);
        label->setObjectName(QStringLiteral("qrTabLabel"));
        auto *bar = new QWidget;
        bar->setFixedSize(20, 3);
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setStyleSheet(QStringLiteral("background: %1; border-radius: 1px;").arg(Theme::accent().name()));
        stack->addWidget(label);
        stack->addWidget(bar, 0, Qt::AlignHCenter);
        // A QLabel has no clicked signal. The dialog filters its events instead, and the tabIndex
        // property tells eventFilter which tab the label stands for.
        label->installEventFilter(this);
        label->setProperty("tabIndex", i);
        _tabLabels << label;
        _tabBars << bar;
        tabs->addWidget(box);
    }
    tabs->addStretch(1);
    column->addLayout(tabs);

    // The band about payments appears when there is no account, no subMchid, or an empty one.
    if (!account || !account->wallet.subMchid || account->wallet.subMchid->isEmpty()) {
        _band = new QWidget;
        _band->setObjectName(QStringLiteral("qrWalletBand"));
        _band->setAttribute(Qt::WA_StyledBackground);
        _band->setStyleSheet(QStringLiteral("#qrWalletBand { background: rgba(255,170,0,30); border-radius: 4px; }"));
        auto *row = new QHBoxLayout(_band);
        row->setContentsMargins(10, 6, 10, 6);
        QLabel *note = Theme::label(QStringLiteral("您尚未开通微信收款，当前仅支持支付宝收款（如：加片费等）"), 12, Theme::warning());
        note->setWordWrap(true);
        row->addWidget(note, 1);
        QPointer<QrDialog> self(this);
        row->addWidget(ProjectDrawer::link(QStringLiteral("免费开通"), this, [self] {
            if (!self)
                return;
            // The dialog is closed before the home controller is asked for the wallet; nothing
            // after this line touches the dialog.
            ViewUtil::hostFor(self)->closeDialog(self);
            if (HomeController *home = HomeController::find())
                home->toWallet();
        }));
        column->addWidget(_band);
    }

    _pages = new QStackedWidget;
    // The mini-program page: the card and its two buttons.
    auto *mini = new QWidget;
    auto *miniColumn = new QVBoxLayout(mini);
    miniColumn->setContentsMargins(0, 0, 0, 0);
    miniColumn->setSpacing(16);
    auto *cardView = new QrCardView(this);
    _card = cardView;
    cardView->refit();
    // Room for the taller style, so that switching never moves the buttons.
    auto *holder = new QWidget;
    holder->setFixedHeight(std::max(QrCard::size(QrCard::plain, _content).height(),
                                    QrCard::size(QrCard::withCover, _content).height()));
    auto *holderColumn = new QVBoxLayout(holder);
    holderColumn->setContentsMargins(0, 0, 0, 0);
    holderColumn->addWidget(cardView, 0, Qt::AlignHCenter | Qt::AlignVCenter);
    miniColumn->addWidget(holder);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _saveButton = MessageDialog::makeButton(QStringLiteral("保存到本地"), false, 36);
    _saveButton->setObjectName(QStringLiteral("qrSave"));
    _copyButton = MessageDialog::makeButton(QStringLiteral("复制"), true, 36);
    _copyButton->setObjectName(QStringLiteral("qrCopy"));
    buttons->addWidget(_saveButton, 1);
    buttons->addWidget(_copyButton, 1);
    miniColumn->addLayout(buttons);
    if (group) {
        QPointer<QrDialog> self(this);
        _multiple = ProjectDrawer::link(QStringLiteral("需要独立二维码？"), this, [self] {
            if (self)
                self->askMultiple();
        });
        _multiple->setObjectName(QStringLiteral("qrNeedMultiple"));
        miniColumn->addWidget(_multiple, 0, Qt::AlignHCenter);
    }
    miniColumn->addStretch(1);
    // The pages go in by the order of the tab names, since setTab uses one index for both: the
    // card is 0, and the web page, or the note that takes its place for a group, is 1.
    _pages->addWidget(mini);
    if (group) {
        // Picking on the web is not offered for groups yet.
        QLabel *later = Theme::label(QStringLiteral("暂未开放"), 14, Theme::secondaryText());
        later->setWordWrap(true);
        later->setObjectName(QStringLiteral("qrWebLater"));
        later->setAlignment(Qt::AlignCenter);
        later->setFixedHeight(400);
        _pages->addWidget(later);
    }

    // The web page: the link, the note, the password and the warning.
    auto *web = new QWidget;
    auto *webColumn = new QVBoxLayout(web);
    webColumn->setContentsMargins(0, 0, 0, 0);
    webColumn->setSpacing(12);
    auto *linkRow = new QWidget;
    linkRow->setObjectName(QStringLiteral("qrLinkRow"));
    linkRow->setAttribute(Qt::WA_StyledBackground);
    linkRow->setStyleSheet(QStringLiteral("#qrLinkRow { background: %1; border-radius: 4px; }").arg(Theme::surfaceRaised().name()));
    auto *linkLayout = new QHBoxLayout(linkRow);
    linkLayout->setContentsMargins(10, 4, 10, 4);
    linkLayout->addWidget(new QrLinkGlyph);
    auto *linkBox = new QLineEdit(_link);
    linkBox->setObjectName(QStringLiteral("qrLinkBox"));
    linkBox->setReadOnly(true);
    linkBox->setFrame(false);
    linkBox->setFont(Theme::font(13));
    linkBox->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
    // A line edit puts its cursor at the end of the text it is given; going back to 0 shows a long
    // link from its beginning.
    linkBox->setCursorPosition(0);
    linkLayout->addWidget(linkBox, 1);
    webColumn->addWidget(linkRow);
    QLabel *shareNote = Theme::label(QStringLiteral("您可以将链接分享给客户进行选片、下载照片。"), 13, Theme::secondaryText());
    shareNote->setWordWrap(true);
    webColumn->addWidget(shareNote);
    if (!_password.isEmpty()) {
        // The label reads this as rich text, so the password is escaped: "a<b" would otherwise be
        // taken for the start of a tag and not shown as typed.
        auto *password = new QLabel(QStringLiteral("选片密码：<b>%1</b>").arg(_password.toHtmlEscaped()));
        password->setObjectName(QStringLiteral("qrPasswordLine"));
        password->setFont(Theme::font(13));
        webColumn->addWidget(password);
    }
    QLabel *riskNote = Theme::label(QStringLiteral("*网页端无法防止截图，可能有盗图风险，谨慎使用！"), 12, Theme::error());
    riskNote->setWordWrap(true);
    webColumn->addWidget(riskNote);
    webColumn->addStretch(1);
    _copyLinkButton = MessageDialog::makeButton(
        _password.isEmpty() ? QStringLiteral("复制链接") : QStringLiteral("复制链接和密码"), true, 36);
    _copyLinkButton->setObjectName(QStringLiteral("qrCopyLink"));
    webColumn->addWidget(_copyLinkButton);
    if (!group) {
        _pages->addWidget(web);
    } else {
        // For a group the web page is built but kept out of the stack. Giving it to the dialog
        // makes sure it is deleted, and _copyLinkButton stays a valid pointer for the connections
        // below.
        web->setParent(this);
        web->hide();
    }
    column->addWidget(_pages, 1);

    connect(_saveButton, &QPushButton::clicked, this, &QrDialog::save);
    connect(_copyButton, &QPushButton::clicked, this, &QrDialog::copy);
    connect(_copyLinkButton, &QPushButton::clicked, this, &QrDialog::copyLink);
    // Connected before the first _coverArrived below, so a picture that becomes ready after that
    // request is not missed. The cache is shared, hence the test that the address is one of this
    // dialog's.
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, [this](const QString &url) {
        if (_coverUrls.contains(url))
            _coverArrived();
    });
    _coverArrived();
    // Needs the labels, the bars and the pages, so it comes at the end.
    setTab(0);
}

QrDialog::~QrDialog() = default;

DialogHandle QrDialog::open(QWidget *context, QByteArray code, QString link, const Project &project)
{
    auto *body = new QrDialog(std::move(code), std::move(link), project);
    CommonDialogOptions options;
    options.showTitleBar = false;
    options.showCloseButton = true;
    options.maxWidth = 380;
    options.maxHeight = 720;
    auto *dialog = new CommonDialog(body, options);
    // objectName() here is the static name of QrDialog, which hides the one of QObject. It goes on
    // the frame; the body inside is named qrDialogBody.
    dialog->setObjectName(objectName());
    dialog->setFixedWidth(380);
    MyDialogOptions route;
    route.barrierDismissible = true;
    return ViewUtil::showMyDialog(context, dialog, std::move(route));
}

DialogHandle QrDialog::openGroup(QWidget *context, QByteArray code, const ProjectGroup &group, GroupOptions options)
{
    auto *body = new QrDialog(std::move(code), group, std::move(options));
    CommonDialogOptions frame;
    frame.showTitleBar = false;
    frame.showCloseButton = true;
    frame.border = true;
    frame.maxWidth = 480;
    frame.maxHeight = 800;
    auto *dialog = new CommonDialog(body, frame);
    // A name of its own tells the group's dialog from a project's. The width is fixed at 380 for
    // both, below the 480 allowed here.
    dialog->setObjectName(QStringLiteral("groupQrDialog"));
    dialog->setFixedWidth(380);
    MyDialogOptions route;
    route.barrierDismissible = true;
    return ViewUtil::showMyDialog(context, dialog, std::move(route));
}

void QrDialog::askMultiple()
{
    ConfirmDialogOptions options;
    options.content = QStringLiteral("将批量生成每个子项目单独的二维码");
    QPointer<QrDialog> self(this);
    options.callback = [self] {
        if (!self)
            return;
        // Copied out first, because closing may delete the dialog and _needMultiple with it. The
        // callback then runs with the dialog already closed, and an empty one is passed over.
        std::function<void()> next = self->_needMultiple;
        ViewUtil::hostFor(self)->closeDialog(self);
        if (next)
            next();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("是否确定生成独立二维码？"), std::move(options));
}

bool QrDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // The property is set on the tab labels alone, so an object without it gives an invalid
        // value and is ignored. The event is not swallowed.
        const QVariant index = watched->property("tabIndex");
        if (index.isValid())
            setTab(index.toInt());
    }
    return QWidget::eventFilter(watched, event);
}

void QrDialog::setTab(int tab)
{
    // Held to the two tabs there are: 5 becomes 1 and -1 becomes 0.
    _tab = qBound(0, tab, 1);
    for (int i = 0; i < _tabLabels.size(); ++i) {
        // The secondary colour is written with its alpha, which the plain name() would drop.
        _tabLabels[i]->setStyleSheet(QStringLiteral("color: %1;")
                                         .arg(i == _tab ? Theme::accent().name() : Theme::secondaryText().name(QColor::HexArgb)));
        _tabBars[i]->setVisible(i == _tab);
        // The bar's room stays, so the labels do not move.
        QSizePolicy keep = _tabBars[i]->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        _tabBars[i]->setSizePolicy(keep);
    }
    _pages->setCurrentIndex(_tab);
}

void QrDialog::toggleStyle()
{
    // The style changes first, because both steps after it read it: _coverArrived asks for covers
    // in the size of the new style, and refit takes the new height.
    _style = _style == QrCard::plain ? QrCard::withCover : QrCard::plain;
    _coverArrived();
    static_cast<QrCardView *>(_card)->refit();
    _card->update();

}

qreal QrDialog::exportRatio() const
{
    return CodeCardExport::exportRatio(this);
}

void QrDialog::_coverArrived()
{
    // The covers at the size the export needs (the screen draws them smaller).
    const qreal ratio = exportRatio();
    const int columns = std::max(1, _content.tileColumns);
    // One cover in the plain style at a ratio of 2 asks for 58 * 2 = 116 pixels a side. The cover
    // style needs the whole card, and a group's area is divided by its columns, so each tile is
    // fetched no larger than it is drawn.
    QSize place = _style == QrCard::withCover ? QSize(QrCard::kWidth, QrCard::kCoverHeight) : QSize(kQrAvatar, kQrAvatar);
    if (_content.tileColumns > 0 && _style != QrCard::withCover)
        place = QSize(QrCard::kTileBox, QrCard::kTileBox);
    place /= columns;
    const QSize pixels(int(std::ceil(place.width() * ratio)), int(std::ceil(place.height() * ratio)));
    bool changed = false;
    for (int i = 0; i < _coverUrls.size(); ++i) {
        // An empty address is passed over but keeps its index, so the covers after it stay in
        // their own places.
        if (_coverUrls.at(i).isEmpty())
            continue;
        const QPixmap cover = ProjectCoverCache::shared().picture(_coverUrls.at(i), pixels, pixels.width());
        // Not at hand in this size yet. What the card already holds stays, so after a change of
        // style an earlier picture may be shown until a ready signal brings another run.
        if (cover.isNull())
            continue;
        if (_content.tileColumns > 0) {
            // Covers arrive in no fixed order. If the third comes first, null images are put in
            // for the first two, and each picture still lands at the index of its address.
            while (_content.tiles.size() <= i)
                _content.tiles.append(QImage());
            _content.tiles[i] = cover.toImage();
        } else {
            _content.cover = cover.toImage();
        }
        changed = true;
    }
    if (changed && _card)
        _card->update();
}

QImage QrDialog::cardImage() const
{
    // Painted afresh from the content at the export ratio instead of being grabbed from the
    // screen, in whichever style is showing.
    return QrCard::render(_style, _content, exportRatio());
}

void QrDialog::_busy(bool busy)
{
    // Both buttons are held together, so a copy cannot be started while a save is reported busy,
    // or the other way round.
    _saveButton->setEnabled(!busy);
    _copyButton->setEnabled(!busy);
}

void QrDialog::save()
{
    CodeCardExport::save(this, cardImage(), fileNameFor(_title), [this](bool busy) { _busy(busy); });
}

void QrDialog::copy()
{
    CodeCardExport::copy(this, cardImage(), [this](bool busy) { _busy(busy); });
}

void QrDialog::copyLink()
{
    Clipboard *clipboard = platform::clipboard();
    // On a platform without a clipboard nothing is copied, and the notice of success is not shown
    // either.
    if (!clipboard)
        return;
    clipboard->setText(linkText(_title, _link, _password));
    ViewUtil::showInfoBar(this, QStringLiteral("已复制"), {}, InfoBarSeverity::success);
}

} // namespace vantrel
