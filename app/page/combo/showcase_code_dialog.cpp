/*
 * Shows a poster for one combo or portfolio and lets the user copy it to the clipboard or save it
 * as a PNG. The two open functions flatten either model into a Record; the constructor then lays
 * out the cover, the foot and the buttons, and finally starts the code read. The foot has to come
 * before the failed view and the buttons, because it creates the reader they use. Copying and
 * saving test hasCode() and then capture the poster widget alone, so the rest of the dialog stays
 * out of the picture. The cover and the avatar come from the shared picture cache, whose ready
 * signal makes their labels ask again.
 */
#include "page/combo/showcase_code_dialog.h"

#include "constants/my_strings.h"
#include "controller/home/home_controller.h"
#include "model/combo.h"
#include "model/photog.h"
#include "model/portfolio.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/combo_share_dialogs.h"
#include "page/combo/mini_code_read.h"
#include "page/combo/showcase_gallery_page.h"
#include "page/project/project_cover_cache.h"
#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "service/combo_service.h"
#include "service/portfolio_service.h"
#include "utils/common_util.h"
#include "widget/progress_ring.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/window_buttons/my_move_window.h"
#include "utils/file/file_names.h"

#include <QBuffer>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Clips to a circle on a transparent pixmap, so the poster's white shows at the corners. The
// source is stretched to side by side without keeping its ratio, so a picture that is not square
// comes out squeezed.
QPixmap codeCircle(const QPixmap &source, int side)
{
    QPixmap round(side, side);
    // A new QPixmap has undefined contents; without this the area outside the clip would show
    // them.
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath circle;
    circle.addEllipse(0, 0, side, side);
    painter.setClipPath(circle);
    painter.drawPixmap(0, 0, side, side, source);
    return round;
}

DialogHandle codeShow(QWidget *context, ShowcaseCodeDialog::Record record)
{
    MyDialogOptions options;
    options.barrierDismissible = true;
    return ViewUtil::showMyDialog(context, new ShowcaseCodeDialog(std::move(record)), std::move(options));
}

} // namespace

// The texts are copied into the record, so the dialog does not need the model after this call.
DialogHandle ShowcaseCodeDialog::openCombo(QWidget *context, const Combo &combo)
{
    return codeShow(context, {false, combo.id, combo.title, combo.desc.value_or(QString()), combo.firstCover()});
}

DialogHandle ShowcaseCodeDialog::openPortfolio(QWidget *context, const Portfolio &portfolio)
{
    return codeShow(context,
                    {true, portfolio.id, portfolio.title, portfolio.desc.value_or(QString()), portfolio.firstCover()});
}

// The pattern is removed from the title alone, before the prefix is added. A title made up only of
// matched characters still leaves the prefix to build a name from.
QString ShowcaseCodeDialog::fileName(bool portfolio, const QString &title)
{
    QString cleaned = title;
    cleaned.remove(MyStrings::nameReplacePattern());
    return FileNames::fit((portfolio ? QStringLiteral("作品-") : QStringLiteral("套系-")) + cleaned, QStringLiteral(".png"));
}

// Measures the part before the first comma. Only a strictly narrower picture counts as portrait:
// 600 by 800 gives 425, while 800 by 800 gives 240.
int ShowcaseCodeDialog::coverHeight(const QString &cover)
{
    const QSize size = ShowcaseGalleryPage::sizeOf(cover.section(QLatin1Char(','), 0, 0));
    return size.width() < size.height() ? 425 : 240;
}

ShowcaseCodeDialog::ShowcaseCodeDialog(Record record, QWidget *parent) : QWidget(parent), _record(std::move(record))
{
    setObjectName(QStringLiteral("showcaseCodeDialog"));
    setFixedWidth(360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(20);

    _poster = new QWidget;
    _poster->setObjectName(QStringLiteral("showcasePoster"));
    _poster->setAttribute(Qt::WA_StyledBackground);
    _poster->setStyleSheet(QStringLiteral("#showcasePoster { %1 }").arg(Theme::fillStyle(Qt::white, 8)));
    _poster->setFixedWidth(360);
    auto *card = new QVBoxLayout(_poster);
    card->setContentsMargins(20, 20, 20, 15);
    card->setSpacing(15);
    _addPosterCover(card);

    // Creates _codeRead, which the failed view and _addButtons() below dereference, so it cannot
    // move further down.
    _addPosterFoot(card);
    column->addWidget(_poster);
    // The code's failed state sits under the poster, never on it: a capture
    // holds the poster alone.
    column->addWidget(_codeRead->failedView());

    _addButtons(column);
    // The whole dialog drags the window.
    auto *drag = new MyMoveWindow(this);
    // As the newest child it would lie on top and take the presses meant for the buttons, so it
    // goes beneath its siblings.
    drag->lower();
    drag->setGeometry(rect());
    // Comes last so that the answer finds the failed view in place and both buttons already held.
    _codeRead->read();
}

void ShowcaseCodeDialog::_addPosterCover(QVBoxLayout *card)
{
    auto *cover = new QLabel;
    cover->setObjectName(QStringLiteral("showcasePosterCover"));
    const int height = coverHeight(_record.cover);
    cover->setFixedSize(320, height);
    cover->setStyleSheet(QStringLiteral("background: #eeeeee; border-radius: 6px;"));
    auto *shadow = new QGraphicsDropShadowEffect(cover);
    shadow->setColor(QColor(0, 0, 0, 87));
    shadow->setOffset(0, 8);
    shadow->setBlurRadius(16);
    cover->setGraphicsEffect(shadow);
    card->addWidget(cover);
    // Runs once now and again at each ready signal. While the cache has no picture, the label
    // keeps its grey background.
    const auto showCover = [this, cover, height] {
        // The product is cut to an int: a pixel ratio of 1.0 gives 1300, 1.5 gives 1800.
        const int ratio = int(1000 * (ViewUtil::getPxRatio(this) + 0.3));
        const QPixmap picture = ProjectCoverCache::shared().picture(_record.cover, QSize(320, height), ratio);
        // Scaled until it covers the frame, then cut from the top left, so the excess goes at the
        // right or the bottom. A 640 by 960 cover becomes 320 by 480 and loses its lowest 55 rows
        // in the 425 high frame.
        if (!picture.isNull())
            cover->setPixmap(picture.scaled(320, height, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation)
                                 .copy(0, 0, 320, height));
    };
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, showCover);
    showCover();
}

void ShowcaseCodeDialog::_addPosterFoot(QVBoxLayout *card)
{
    auto *row = new QHBoxLayout;
    row->setSpacing(20);
    auto *texts = new QVBoxLayout;
    texts->setSpacing(5);
    QLabel *title = Theme::label(_record.title, 18, Qt::black, true);
    texts->addWidget(title);
    QLabel *desc = Theme::label(_record.desc, 14, QColor(0, 0, 0, 153));
    desc->setWordWrap(true);
    // Wrapped text may take two lines of height; with a line spacing of 20 that is 40 pixels.
    desc->setMaximumHeight(desc->fontMetrics().lineSpacing() * 2);
    texts->addWidget(desc);
    texts->addSpacing(5);
    auto *studio = new QHBoxLayout;
    auto *avatar = new QLabel;
    avatar->setFixedSize(20, 20);
    // Stays empty when there is no home controller or no photog; the avatar label then keeps its
    // 20 by 20 place with nothing in it.
    QString nickname;
    if (HomeController *home = HomeController::find(); home && home->photog()) {
        nickname = home->photog()->nickname;
        // The studio's picture shows once it has arrived, not only when the
        // cache held it already.
        const auto showFace = [avatar, address = home->photog()->avatar] {
            // The ready signal also fires for the poster's cover, so once a face is set later
            // calls stop here.
            if (!avatar->pixmap().isNull())
                return;
            const QPixmap face = ProjectCoverCache::shared().picture(address, QSize(20, 20), 100);
            if (!face.isNull())
                avatar->setPixmap(codeCircle(face, 20));
        };
        showFace();
        // With the label as context the connection ends when the label does, which keeps the
        // captured raw pointer valid for every call.
        connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, avatar, showFace);
    }
    studio->addWidget(avatar);
    QLabel *name = Theme::label(nickname, 12, Theme::mutedText());
    name->setWordWrap(true);
    studio->addWidget(name, 1);
    texts->addLayout(studio);
    row->addLayout(texts, 1);
    auto *codeBox = new QWidget;
    codeBox->setObjectName(QStringLiteral("showcasePosterCode"));
    codeBox->setFixedSize(100, 100);
    // Copied into locals so that the fetch callback captures plain values and does not reach back
    // into the dialog.
    const bool portfolio = _record.portfolio;
    const qint64 id = _record.id;
    _codeRead = new MiniCodeRead(
        codeBox, 100, 20,
        [portfolio, id](QObject *context, Done<std::optional<QString>> done) {
            if (portfolio)
                PortfolioService().getMiniCode(id, context, std::move(done));
            else
                ComboService().getMiniCode(id, context, std::move(done));
        },
        [](const QImage &code) { return codeCircle(QPixmap::fromImage(code).scaled(100, 100), 100); }, true, this);
    row->addWidget(codeBox, 0, Qt::AlignTop);
    card->addLayout(row);
}

void ShowcaseCodeDialog::_addButtons(QVBoxLayout *column)
{
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(10);
    QPushButton *copyButton = TextEntryPanel::actionButton(QStringLiteral("复制"), false);
    copyButton->setObjectName(QStringLiteral("showcaseCodeCopy"));
    QPushButton *saveButton = TextEntryPanel::actionButton(QStringLiteral("保存到本地"), true);
    saveButton->setObjectName(QStringLiteral("showcaseCodeSave"));
    buttons->addWidget(copyButton, 1);
    buttons->addWidget(saveButton, 1);
    column->addLayout(buttons);
    // No poster goes out without its code.
    _codeRead->holdUntilRead(copyButton);
    _codeRead->holdUntilRead(saveButton);
    connect(copyButton, &QPushButton::clicked, this, &ShowcaseCodeDialog::copy);
    connect(saveButton, &QPushButton::clicked, this, &ShowcaseCodeDialog::save);
}

ShowcaseCodeDialog::~ShowcaseCodeDialog() = default;

// copy() and save() ask this themselves instead of relying on the held buttons, since both are
// public and can be called without a click.
bool ShowcaseCodeDialog::hasCode() const
{
    return _codeRead->png().has_value();
}

// Hands the reader an answer with a done status through take(), without a fetch.
void ShowcaseCodeDialog::setCode(const std::optional<QString> &dataUrl)
{
    _codeRead->take(dataUrl, CallStatus::done());
}

void ShowcaseCodeDialog::_report(const QString &text, bool good)
{
    const InfoBarSeverity severity = good ? InfoBarSeverity::success : InfoBarSeverity::error;
    if (_record.portfolio)
        ViewUtil::showInfoBar(this, {}, text, severity);
    else
        ViewUtil::showGlobalInfoBar({}, text, severity);
}

void ShowcaseCodeDialog::copy()
{
    // No poster with a ring is handed out.
    if (!hasCode()) {
        _report(QStringLiteral("小程序码加载失败"), false);
        return;
    }
    const QImage image = ComboShareDialogs::capture(_poster, devicePixelRatioF());
    Clipboard *clipboard = platform::clipboard();
    QByteArray png;
    QBuffer buffer(&png);
    // Tested from left to right: the buffer is opened only when there are both an image and a
    // clipboard, and a failure at any step returns before the clipboard is touched.
    if (image.isNull() || !clipboard || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG"))
        return;
    clipboard->setPng(png);
    _report(QStringLiteral("已复制"), true);
}

// Does not test for the code; save() does that before it asks for a path, and a direct caller has
// to do the same. The poster is captured here, after the path was chosen, not when the button was
// pressed.
void ShowcaseCodeDialog::saveTo(const QString &path)
{
    const QImage image = ComboShareDialogs::capture(_poster, devicePixelRatioF());
    if (ComboShareDialogs::writePng(image, path))
        _report(QStringLiteral("已保存"), true);
    else
        _report(QStringLiteral("保存失败"), false);
}

void ShowcaseCodeDialog::save()
{
    if (!hasCode()) {
        _report(QStringLiteral("小程序码加载失败"), false);
        return;
    }
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    SaveLocationOptions options;
    options.suggestedName = fileName(_record.portfolio, _record.title);
    options.filters = {{QStringLiteral("PNG"), {QStringLiteral("png")}}};
    QPointer<ShowcaseCodeDialog> self = this;
    // The answer can come after the dialog has closed, hence the guarded pointer. An empty path
    // means that no place was chosen, and nothing is written or reported.
    dialogs->saveLocation(options, this, [self](const QString &path) {
        if (self && !path.isEmpty())
            self->saveTo(path);
    });
}

} // namespace vantrel
