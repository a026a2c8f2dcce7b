/*
 * Edits the tags and the remark of one photo in the pick tool. The constructor builds the form
 * with chips and remark hidden, then starts a read of the pick settings, whose answer either shows
 * the fields or the failed state. Changes stay in the dialog until save() writes them into the
 * photo record, which is shared with the page that passed it. open() is the way in for pages: it
 * wraps the form in a frame and closes that frame when the form emits finished.
 */
#include "page/tools/pick/photo_remark_dialog.h"

#include "controller/tools/pick/select_controller.h"
#include "platform/registry.h"
#include "utils/image/local_thumb_loader.h"
#include "page/tools/local_tool_page.h"
#include "widget/common_dialog.h"
#include "widget/elided_label.h"
#include "widget/message_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

PhotoRemarkDialog::PhotoRemarkDialog(LocalPhotoPtr photo, QWidget *context, bool fromSelected, QWidget *parent)
    : QWidget(parent), _photo(std::move(photo)), _context(context), _fromSelected(fromSelected)
{
    setObjectName(QStringLiteral("photoRemarkDialog"));
    // The record keeps its tags as one comma-joined string, so "a,b" becomes the list a, b here
    // and save() joins it again. A tag must hold no comma itself.
    if (_photo->tags && !_photo->tags->isEmpty())
        _selectedTags = _photo->tags->split(QLatin1Char(','));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    _preview = new QLabel;
    _preview->setFixedHeight(120);
    _preview->setAlignment(Qt::AlignCenter);
    column->addWidget(_preview);
    auto *name = new ElidedLabel(Qt::ElideMiddle);
    Theme::styleLabel(name, 12, Theme::secondaryText());
    name->setObjectName(QStringLiteral("remarkFileName"));
    name->setFullText(_photo->name);
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);

    _fields = new TagRemarkFields({.titleGap = 6, .chipGap = 8, .chipName = QStringLiteral("remarkTag"),
                                   .chipGround = Theme::css(Theme::whiteAt(0.08)),
                                   .selectedChipGround = QStringLiteral("transparent"),
                                   .boxName = QStringLiteral("remarkBox"),
                                   .boxStyle = QStringLiteral("QPlainTextEdit { %1 %2 border: 1px solid %3; }")
                                                   .arg(Theme::fillStyle(Theme::whiteAt(0.06), 4),
                                                        Theme::textStyle(Theme::text(), 13), Theme::css(Theme::whiteAt(0.12)))},
                                  _photo->remark.value_or(QString()), this);
    // The zero timer lets the chip's own signal return first, because checkTag() ends in setting
    // the chips anew. With this as its context the call is dropped if the dialog is gone by then.
    connect(_fields, &TagRemarkFields::tagClicked, this,
            [this](const QString &tag) { QTimer::singleShot(0, this, [this, tag] { checkTag(tag); }); });
    column->addWidget(_fields);
    _failed = new ReadFailedView([this] { _load(); }, this, true);
    _failed->setText(QStringLiteral("选片设置加载失败"));
    _failed->hide();
    column->addWidget(_failed);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton *cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 36);
    cancel->setObjectName(QStringLiteral("remarkCancel"));
    _done = MessageDialog::makeButton(QStringLiteral("完成"), true, 36);
    _done->setObjectName(QStringLiteral("remarkSave"));
    // The button's enabled state doubles as the mark that settings were read: _load() and save()
    // both ask it.
    _done->setEnabled(false);
    buttons->addWidget(cancel);
    buttons->addWidget(_done);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { emit finished(false); });
    connect(_done, &QPushButton::clicked, this, [this] { save(); });

    // A thumbnail may still be null at this point; the label then stays empty until ready names
    // this path. The width 352 is the dialog's 400 less the two side margins of 24, so a picture
    // of 600 by 400 is drawn at 180 by 120.
    const auto showPreview = [this] {
        const QImage image = LocalThumbLoader::shared().thumbnail(_photo->path);
        if (!image.isNull())
            _preview->setPixmap(QPixmap::fromImage(image.scaled(QSize(352, 120), Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation)));
    };
    // Connected before the first showPreview(), so a thumbnail reported during that call is not
    // missed.
    connect(&LocalThumbLoader::shared(), &LocalThumbLoader::ready, this, [this, showPreview](const QString &path) {
        if (path == _photo->path)
            showPreview();
    });
    showPreview();

    _fields->showParts(false, false);
    _load();
}

void PhotoRemarkDialog::_load()
{
    // Without a setting, the failed view is told the status and whether nothing was read before. A
    // failure after an earlier success leaves the button enabled and the former settings in use.
    LocalSelectSetting::load(this, [this](std::optional<LocalSelectSetting> setting, const CallStatus &status) {
        if (!setting) {
            _failed->tell(status, !_done->isEnabled());
            adjustSize();
            return;
        }
        // Stored before _show(), which reads the offered tags from it.
        _setting = *setting;
        _failed->hide();
        _done->setEnabled(true);
        _show();
    });
}

void PhotoRemarkDialog::_show()
{
    // Only offered tags are handed over as chips, while _selectedTags keeps the others too, so
    // save() writes them back unchanged.
    const QStringList offered = _setting.offeredTags();
    _fields->setTags(offered, _selectedTags);
    _fields->showParts(!offered.isEmpty(), _setting.remarkOffered());
    adjustSize();
}

// Toggles the tag: removeOne() tells whether it was there, and if not the tag goes to the end.
// From a,b a click on a leaves b, and a second click gives b,a.
void PhotoRemarkDialog::checkTag(const QString &tag)
{
    if (!_selectedTags.removeOne(tag))
        _selectedTags.append(tag);
    _show();
}

void PhotoRemarkDialog::save()
{
    // Nothing is written on settings not read.
    if (!_done->isEnabled())
        return;
    // Empty tags and an empty remark are stored as no value, not as an empty string.
    _photo->tags = _selectedTags.isEmpty() ? std::nullopt : std::optional<QString>(_selectedTags.join(QLatin1Char(',')));
    _photo->remark = _fields->remark().isEmpty() ? std::nullopt : std::optional<QString>(_fields->remark());
    if (SelectController *controller = Registry::shared().find<SelectController>()) {
        controller->notify();
        // A photo from the selected list may be another record than the one in photoList(), so the
        // two are matched by path and the values copied. The second notify() lets views see the
        // copied values.
        if (_fromSelected) {
            for (const LocalPhotoPtr &listed : controller->photoList()) {
                if (listed->path == _photo->path) {
                    listed->tags = _photo->tags;
                    listed->remark = _photo->remark;
                    controller->notify();
                    break;
                }
            }
        }
    }
    // Taken into a local before finished is emitted, since the handlers close the dialog and its
    // members should not be needed after that.
    QPointer<QWidget> context = _context;
    emit finished(true);
    if (context)
        ViewUtil::showInfoBar(context, QStringLiteral("已保存"), {}, InfoBarSeverity::success);
}

DialogHandle PhotoRemarkDialog::open(QWidget *context, const LocalPhotoPtr &photo, bool fromSelected)
{
    // One at a time: a second one would save over what the first saves.
    static QPointer<PhotoRemarkDialog> openOne;
    // The QPointer clears itself when the form is destroyed, which lets the next dialog open. A
    // null photo or a dialog still open gives an empty handle.
    if (!photo || openOne)
        return {};
    auto *body = new PhotoRemarkDialog(photo, context, fromSelected);
    CommonDialogOptions options;
    options.maxWidth = 400;
    options.maxHeight = 800;
    options.showTitleBar = false;
    auto *dialog = new CommonDialog(body, options);
    openOne = body;
    dialog->setObjectName(QStringLiteral("photoRemarkFrame"));
    dialog->setFixedWidth(400);
    // The handle exists only once the dialog is shown, and the handler must keep it beyond this
    // call, so it is shared between the lambda and the returned copy.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog));
    connect(body, &PhotoRemarkDialog::finished, body, [handle](bool saved) { handle->close(saved); });
    return *handle;
}

} // namespace vantrel
