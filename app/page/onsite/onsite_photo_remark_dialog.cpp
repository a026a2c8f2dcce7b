/*
 * Builds the body of a dialog that edits one photo's tags and remark, and saves them through the
 * project's selection controller. checkTag changes _selected and _showChips redraws the chips from
 * it; the photo itself stays untouched until the save has succeeded. save sends the values to
 * remarkAndTag, may then check the photo, and ends in _saved, which writes them into the photo,
 * emits finished and has the lists regrouped. open puts the body in a frame that closes on
 * finished.
 */
#include "page/onsite/onsite_photo_remark_dialog.h"

#include "controller/onsite/onsite_rules.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/tag_remark_fields.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

namespace {

const QColor kRemarkGround(0x27, 0x27, 0x29);

// Absent or empty text is caught before the split, which would turn an empty string into a list of
// one empty name.
QStringList remarkNames(const std::optional<QString> &tags)
{
    return tags && !tags->isEmpty() ? tags->split(QLatin1Char(',')) : QStringList();
}

} // namespace

OnsitePhotoRemarkDialog::OnsitePhotoRemarkDialog(OnsitePhoto photo, Project project, QWidget *opener, bool fromPicked,
                                                 QWidget *parent)
    : QWidget(parent), _photo(std::move(photo)), _project(std::move(project)), _opener(opener), _fromPicked(fromPicked)
{
    setObjectName(QStringLiteral("onsiteRemarkDialog"));
    _selected = remarkNames(_photo->tags);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 0, 40, 30);
    column->setSpacing(12);
    CachedImageOptions image;
    image.url = _photo->url;
    image.requestWidth = 120;
    image.width = 120;
    image.height = 120;
    image.fit = BoxFit::cover;
    auto *picture = new CustomCachedNetworkImage(image, this);
    picture->setFixedSize(120, 120);
    column->addWidget(picture, 0, Qt::AlignHCenter);
    auto *name = new QLabel(_photo->originalName);
    Theme::styleLabel(name, 12, Theme::secondaryText());
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);

    _fields = new TagRemarkFields({.titleGap = 8, .chipGap = 5, .chipName = QStringLiteral("onsiteRemarkTag"),
                                   .chipGround = Theme::css(Theme::fieldFill()),
                                   .selectedChipGround = Theme::css(Theme::fieldFill()),
                                   .boxName = QStringLiteral("onsiteRemarkBox"),
                                   .boxStyle = QStringLiteral("QPlainTextEdit { %1 %2 border: none; padding: 4px; }")
                                                   .arg(Theme::fillStyle(Theme::fieldFill(), 4), Theme::textStyle(Theme::text(), 13))},
                                  _photo->remark.value_or(QString()), this);
    connect(_fields, &TagRemarkFields::tagClicked, this, &OnsitePhotoRemarkDialog::checkTag);
    column->addWidget(_fields);
    // The tags need both statusTags above 0 and at least one project tag; the remark box depends
    // on statusRemark alone.
    _fields->showParts(_project.statusTags > 0 && !_project.tagsNew.isEmpty(), _project.statusRemark > 0);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton *cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 36);
    cancel->setObjectName(QStringLiteral("onsiteRemarkCancel"));
    QPushButton *done = MessageDialog::makeButton(QStringLiteral("完成"), true, 36);
    done->setObjectName(QStringLiteral("onsiteRemarkSave"));
    buttons->addWidget(cancel, 1);
    buttons->addWidget(done, 1);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { emit finished(false); });
    connect(done, &QPushButton::clicked, this, &OnsitePhotoRemarkDialog::save);
    _showChips();
}

void OnsitePhotoRemarkDialog::_showChips()
{
    QStringList names;
    for (const ProjectSettingTag &tag : std::as_const(_project.tagsNew))
        names << tag.name;
    _fields->setTags(names, _selected);
}

// Unticking returns before the limit check, so a tag can be taken off even when its limit is
// reached.
void OnsitePhotoRemarkDialog::checkTag(const QString &name)
{
    if (_selected.removeOne(name)) {
        _showChips();
        return;
    }
    const ProjectLocalSelectController *select = ProjectLocalSelectController::find(_project.id);
    // The check is given the tags stored on the photo, not those ticked here. A result means the
    // tag is full, and _selected stays as it was. Without a controller the counts are empty.
    const auto full = OnsiteRules::verifyTagLimit(select ? select->tagCounts() : QList<SelectedProjectSettingTag>(),
                                                  name, remarkNames(_photo->tags));
    if (full) {
        auto *row = new QLabel(QStringLiteral("“%1”已选&nbsp;&nbsp;<span style='color:#00E64B'>%2</span>/%3&nbsp;&nbsp;张")
                                   .arg(name.toHtmlEscaped())
                                   .arg(full->selectedCount)
                                   .arg(full->count.value_or(0)));
        row->setTextFormat(Qt::RichText);
        row->setFont(Theme::font(14));
        row->setAlignment(Qt::AlignCenter);
        row->setStyleSheet(Theme::textStyle(Theme::text()));
        AlertDialogOptions alert;
        alert.contentWidget = row;
        ViewUtil::showAlertDialog(this, QStringLiteral("标签选择数量超标"), alert);
        return;
    }
    _selected.append(name);
    _showChips();
}

void OnsitePhotoRemarkDialog::save()
{
    ProjectLocalSelectController *select = ProjectLocalSelectController::find(_project.id);
    // Without a controller nothing is sent and the dialog stays open.
    if (!select)
        return;
    const QString tags = _selected.join(QLatin1Char(','));
    const QString remark = _fields->remark();
    // The answer may come after the dialog is destroyed; the pointer is then null and the callback
    // stops.
    QPointer<OnsitePhotoRemarkDialog> self(this);
    // The save waits behind the shared loading dialog; not saved, the dialog
    // stays as typed (the bar has told).
    select->remarkAndTag(*_photo, tags, remark, [self, tags, remark](bool saved) {
        if (!self || !saved)
            return;
        // Looked up anew, as the controller that took the request need not exist any more.
        ProjectLocalSelectController *select = ProjectLocalSelectController::find(self->_project.id);
        // A photo of status 0 that was given a tag or a remark is also checked, provided the
        // opener is still visible; with both empty it is not. The outcome of check is ignored,
        // since the text is already saved, so _saved runs either way.
        const bool pick = self->_photo->status == 0 && (!tags.isEmpty() || !remark.isEmpty());
        if (pick && select && self->_opener && self->_opener->isVisible())
            select->check(*self->_photo, [self](bool) {
                if (self)
                    self->_saved();
            });
        else
            self->_saved();
    });
}

void OnsitePhotoRemarkDialog::_saved()
{
    const QString tags = _selected.join(QLatin1Char(','));
    const QString remark = _fields->remark();
    // Empty text is stored as an absent value, not as an empty string.
    const auto written = [&tags, &remark](PhotoDraft &photo) {
        photo.tags = tags.isEmpty() ? std::nullopt : std::optional<QString>(tags);
        photo.remark = remark.isEmpty() ? std::nullopt : std::optional<QString>(remark);
    };
    written(*_photo);
    QPointer<ProjectLocalSelectController> select = ProjectLocalSelectController::find(_project.id);
    if (select) {
        select->notify();
        if (_fromPicked) {
            // The controller may hold a different object under the same photo id; it is written
            // too, or the two would disagree.
            if (OnsitePhoto same = select->photoById(_photo->id); same && same != _photo) {
                written(*same);
                select->notify();
            }
        }
    }
    ViewUtil::showGlobalInfoBar(QStringLiteral("已保存"), {}, InfoBarSeverity::success);
    // Closing may destroy this widget, so what follows uses the local select and no member.
    emit finished(true);
    // Filtering waits for the grouping to finish, by which time the controller may be gone.
    if (select)
        select->groupAllSeleteTagsWithNecessary([select] {
            if (select)
                select->filterPhotoList();
        });
}

DialogHandle OnsitePhotoRemarkDialog::open(QWidget *opener, const OnsitePhoto &photo, const Project &project,
                                           bool fromPicked)
{
    // A null photo or opener gives an empty handle and no dialog.
    if (!photo || !opener)
        return {};
    auto *body = new OnsitePhotoRemarkDialog(photo, project, opener, fromPicked);
    CommonDialogOptions options;
    options.maxWidth = 400;
    options.maxHeight = 800;
    options.showTitleBar = true;
    options.titleBarColor = kRemarkGround;
    options.backgroundColor = kRemarkGround;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("onsiteRemarkFrame"));
    dialog->setFixedWidth(400);
    // The handle exists only once the dialog is shown, so finished is connected afterwards. The
    // lambda shares ownership, which keeps the handle alive as long as body's connection.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(opener, dialog));
    connect(body, &OnsitePhotoRemarkDialog::finished, body, [handle](bool saved) { handle->close(saved); });
    return *handle;
}

} // namespace vantrel
