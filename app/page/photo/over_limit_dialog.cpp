/*
 * Shows a list of files that will not be uploaded, in two variants that share one builder: files
 * over the size limit, with a button to go on without them, and files that match no pick, with the
 * export alone. The constructor lays out one row per file with its name at once, then a worker
 * reads sizes and thumbnails, and a callback puts them into the rows by position. The order of the
 * file list must therefore stay the same from the rows through the worker's result. The caller's
 * upload callback runs only from uploadRest(), after the dialog has been told to close.
 */
#include "page/photo/over_limit_dialog.h"

#include "platform/background_work.h"
#include "platform/file_dialogs.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "utils/common_util.h"
#include "utils/file_util.h"
#include "widget/cached_image/cached_image_reader.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QtConcurrent/QtConcurrentRun>

namespace vantrel {

namespace {

// What the worker hands back for one file. A length of -1 means there is no such regular file, and
// a null thumb means no image could be read; both leave the row's label as it was built.
struct OverLimitRow
{
    qint64 length = -1;
    QImage thumb;
};

// Sizes and rounded thumbnails, read in a worker.
QList<OverLimitRow> overLimitRead(const QStringList &files, qreal ratio)
{
    QList<OverLimitRow> rows;
    // Side in device pixels: 38 at a ratio of 1.5 gives 57.
    const int side = int(OverLimitDialog::kThumbSide * ratio);
    for (const QString &path : files) {
        OverLimitRow row;
        const QFileInfo info(path);
        row.length = info.isFile() ? info.size() : -1;
        // The callback picks the decoding size from the image's own size. The height bound is so
        // large that the width decides: 6000 x 4000 asks for 200 x 133. An image at most 200 wide
        // gets an empty size, so none is ever asked to grow.
        const QImage image = readCachedImage(path, {}, [](QSize own) {
            return own.width() > OverLimitDialog::kDecodeWidth ? own.scaled(OverLimitDialog::kDecodeWidth, 1 << 20, Qt::KeepAspectRatio)
                                                               : QSize();
        });
        if (!image.isNull()) {
            // Expanding covers the whole square and the overhang is cropped evenly. A 200 x 133
            // image for a side of 57 becomes 85 x 57 and is drawn at x = -14.
            const QImage filled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
            QImage thumb(side, side, QImage::Format_ARGB32_Premultiplied);
            thumb.fill(Qt::transparent);
            QPainter p(&thumb);
            p.setRenderHint(QPainter::Antialiasing);
            QPainterPath clip;
            clip.addRoundedRect(QRectF(0, 0, side, side), 4 * ratio, 4 * ratio);
            p.setClipPath(clip);
            p.drawImage(QPoint((side - filled.width()) / 2, (side - filled.height()) / 2), filled);
            p.end();
            // Set only after painting, since a painter on an image with a pixel ratio scales its
            // coordinates, and the drawing above already counts in device pixels.
            thumb.setDevicePixelRatio(ratio);
            row.thumb = thumb;
        }
        // Added even when nothing could be read, so that entry i still belongs to file i; _fill()
        // relies on this.
        rows << row;
    }
    return rows;
}

QString overLimitName(const QString &path)
{
    // Without a slash lastIndexOf() gives -1, so the cut starts at 0 and the whole string is the
    // name.
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

} // namespace

OverLimitDialog::OverLimitDialog(QStringList files, std::function<void()> uploadRest, QWidget *parent)
    : QWidget(parent), _files(std::move(files)), _uploadRest(std::move(uploadRest))
{
    _build(false);
}

OverLimitDialog::OverLimitDialog(QStringList files, NotMatched, QWidget *parent)
    : QWidget(parent), _files(std::move(files)), _notMatched(true)
{
    // No upload callback is set in this variant, so _uploadRest stays empty.
    _build(true);
}

NotMatchPhotosDialog::NotMatchPhotosDialog(QStringList files, QWidget *parent)
    : OverLimitDialog(std::move(files), NotMatched{}, parent)
{
}

DialogHandle NotMatchPhotosDialog::open(QWidget *context, const QStringList &files)
{
    MyDialogOptions options;
    options.barrierDismissible = true;
    return ViewUtil::showMyDialog(context, new NotMatchPhotosDialog(files), std::move(options));
}

// Called once, from a constructor. Both variants end in _fill(), which has to come after the rows
// exist because it looks them up by object name.
void OverLimitDialog::_build(bool notMatched)
{
    setObjectName(QStringLiteral("overLimitDialog"));
    // A subclass of QWidget paints no style sheet background unless this attribute is set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#overLimitDialog { background: %1; border-radius: 10px; }"
                                 "#overLimitList { background: %2; border-radius: 6px; }")
                      .arg(Theme::surface().name(), Theme::pageBackground().name()));
    setFixedWidth(348);
    setMaximumHeight(notMatched ? 460 : 360);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(32, 20, 32, 24);
    column->setSpacing(0);

    auto *head = new QHBoxLayout;
    head->setContentsMargins(0, 0, 0, 0);
    _title = new QLabel(QString::number(_files.size())
                            + (notMatched ? QStringLiteral("张照片将不会上传") : QStringLiteral("张照片无法上传")),
                        this);
    _title->setObjectName(QStringLiteral("overLimitTitle"));
    _title->setFont(Theme::font(18));
    head->addWidget(_title, 1);
    auto *close = new QPushButton(QStringLiteral("\u2715"), this);
    close->setObjectName(QStringLiteral("overLimitClose"));
    close->setFlat(true);
    close->setFixedSize(24, 24);
    close->setCursor(Qt::PointingHandCursor);
    connect(close, &QPushButton::clicked, this, &OverLimitDialog::closeDialog);
    head->addWidget(close, 0, Qt::AlignTop);
    column->addLayout(head);
    auto *note = new QLabel(notMatched ? QStringLiteral("未匹配到同名已选照片") : QStringLiteral("单张照片超20M无法上传原图"),
                            this);
    Theme::styleLabel(note, 12, Theme::secondaryText());
    column->addSpacing(4);
    column->addWidget(note);
    column->addSpacing(14);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("overLimitList"));
    // The width is what the margins leave: 348 - 2 * 32 = 284.
    scroll->setFixedSize(284, notMatched ? 300 : 200);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto *list = new QWidget;
    list->setObjectName(QStringLiteral("overLimitRows"));
    list->setStyleSheet(QStringLiteral("#overLimitRows { background: %1; }").arg(Theme::pageBackground().name()));
    _rows = new QVBoxLayout(list);
    _rows->setContentsMargins(12, 12, 12, 12);
    _rows->setSpacing(10);
    for (const QString &path : std::as_const(_files)) {
        auto *row = new QWidget(list);
        row->setObjectName(QStringLiteral("overLimitRow"));
        auto *line = new QHBoxLayout(row);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(8);
        auto *thumb = new QLabel(row);
        thumb->setObjectName(QStringLiteral("overLimitThumb"));
        thumb->setFixedSize(kThumbSide, kThumbSide);
        thumb->setStyleSheet(QStringLiteral("background: %1; border-radius: 4px;").arg(Theme::surfaceRaised().name()));
        line->addWidget(thumb);
        auto *name = new QLabel(row);
        name->setObjectName(QStringLiteral("overLimitName"));
        name->setFont(Theme::font(13));
        const QString text = overLimitName(path);
        name->setText(QFontMetrics(name->font()).elidedText(text, Qt::ElideRight, 120));
        // With the policy Ignored the label's text does not set a width for the row, so the size
        // label keeps its place; the tooltip carries the full name.
        name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        name->setToolTip(text);
        line->addWidget(name, 1);
        auto *size = new QLabel(row);
        size->setObjectName(QStringLiteral("overLimitSize"));
        Theme::styleLabel(size, 13, Theme::warning());
        line->addWidget(size);
        _rows->addWidget(row);
    }
    // Takes up the spare height, so a short list stays at the top instead of spreading out.
    _rows->addStretch(1);
    scroll->setWidget(list);
    column->addWidget(scroll, 0, Qt::AlignHCenter);
    column->addSpacing(20);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    _export = new QPushButton(QStringLiteral("导出TXT"), this);
    _export->setObjectName(QStringLiteral("overLimitExport"));
    _export->setFixedHeight(38);
    _export->setCursor(Qt::PointingHandCursor);
    connect(_export, &QPushButton::clicked, this, &OverLimitDialog::exportTxt);
    // This variant returns before the continue button is made, so continueButton() is null for it.
    if (notMatched) {
        _export->setFixedWidth(140);
        buttons->addStretch(1);
        buttons->addWidget(_export);
        buttons->addStretch(1);
        column->addLayout(buttons);
        _fill();
        return;
    }
    buttons->addWidget(_export);
    _continue = new QPushButton(QStringLiteral("移除它们，继续上传"), this);
    _continue->setObjectName(QStringLiteral("overLimitContinue"));
    _continue->setProperty("primary", true);
    _continue->setFixedHeight(38);
    _continue->setCursor(Qt::PointingHandCursor);
    connect(_continue, &QPushButton::clicked, this, &OverLimitDialog::uploadRest);
    buttons->addWidget(_continue, 1);
    column->addLayout(buttons);
    _fill();
}

void OverLimitDialog::_fill()
{
    // The worker gets its own copy of the list and the ratio, and touches no widget. It returns
    // QImage because QPixmap belongs to the GUI thread; the callback converts.
    BackgroundWork::whenReady(this, QtConcurrent::run(overLimitRead, _files, devicePixelRatioF()),
                              [this](const QList<OverLimitRow> &read) {
        // The rows are siblings created in the order of _files, and findChildren() returns them in
        // that order, so an index fits both lists.
        const QList<QWidget *> rows = findChildren<QWidget *>(QStringLiteral("overLimitRow"));
        for (int i = 0; i < rows.size() && i < read.size(); ++i) {
            if (!read.at(i).thumb.isNull())
                rows.at(i)->findChild<QLabel *>(QStringLiteral("overLimitThumb"))->setPixmap(QPixmap::fromImage(read.at(i).thumb));
            // A length of 0 is shown as a size; only the -1 of an unreadable entry leaves the
            // label blank.
            if (read.at(i).length >= 0)
                rows.at(i)->findChild<QLabel *>(QStringLiteral("overLimitSize"))
                    ->setText(QStringLiteral("(%1)").arg(_notMatched ? CommonUtil::getFileSize(read.at(i).length)
                                                                     : CommonUtil::getFileSizeRoundedUp(read.at(i).length)));
        }
        _filled = true;
    });
}

int OverLimitDialog::rowCount() const
{
    return int(findChildren<QWidget *>(QStringLiteral("overLimitRow")).size());
}

QString OverLimitDialog::exportText(const QStringList &files)
{
    QStringList names;
    for (const QString &path : files)
        names << overLimitName(path);
    return names.join(QLatin1Char('\n'));
}

QString OverLimitDialog::suggestedName(qint64 nowMs, bool notMatched)
{
    return (notMatched ? QStringLiteral("未匹配精修片_%1.txt") : QStringLiteral("超过20M_%1.txt")).arg(nowMs);
}

void OverLimitDialog::exportTxt()
{
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs)
        return;
    SaveLocationOptions options;
    options.title = QStringLiteral("导出TXT");
    options.suggestedName = suggestedName(QDateTime::currentMSecsSinceEpoch(), _notMatched);
    options.filters = {FileFilter{QStringLiteral("文本"), {QStringLiteral("txt")}}};
    dialogs->saveLocation(options, this, [this](const QString &path) {
        // An empty path ends the export without writing or a message.
        if (path.isEmpty())
            return;
        // Only a failure is reported; a successful export changes nothing on screen.
        if (!FileUtil::writeText(path, exportText(_files)))
            ViewUtil::showInfoBar(this, QStringLiteral("失败："), QStringLiteral("无法写入文件 %1").arg(path));
    });
}

void OverLimitDialog::uploadRest()
{
    // The callback is copied to a local and no member is used after closeDialog(), so the call
    // still works if closing destroys the dialog. Closing first also keeps this dialog from
    // covering whatever the upload shows.
    std::function<void()> rest = _uploadRest;
    closeDialog();
    if (rest)
        rest();
}

void OverLimitDialog::closeDialog()
{
    // Does nothing when the widget lies in no overlay host.
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, QVariant());
}

DialogHandle OverLimitDialog::open(QWidget *context, const QStringList &files, std::function<void()> uploadRest)
{
    return ViewUtil::showMyDialog(context, new OverLimitDialog(files, std::move(uploadRest)));
}

} // namespace vantrel
