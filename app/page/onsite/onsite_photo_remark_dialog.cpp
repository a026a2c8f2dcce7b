#include "page/onsite/onsite_photo_remark_dialog.h"

#include "controller/onsite/onsite_rules.h"
#include "service/photo_draft_service.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/common_dialog.h"
#include "widget/flow_layout.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

namespace {

const QColor kRemarkGround(0x27, 0x27, 0x29);

QLabel *remarkText(const QString &text, int size, const QString &colour)
{
    auto *label = new QLabel(text);
    label->setFont(Theme::font(size));
    label->setStyleSheet(QStringLiteral("color: %1;").arg(colour));
    return label;
}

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
    _remark = _photo->remark.value_or(QString());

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
    QLabel *name = remarkText(_photo->originalName, 12, QStringLiteral("rgba(255,255,255,0.7)"));
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);

    _tagsPart = new QWidget(this);
    auto *tags = new QVBoxLayout(_tagsPart);
    tags->setContentsMargins(0, 0, 0, 0);
    tags->setSpacing(8);
    tags->addWidget(remarkText(QStringLiteral("可标记："), 13, QStringLiteral("white")));
    auto *chipsBox = new QWidget(_tagsPart);
    _chips = new FlowLayout(5, 5, chipsBox);
    _chips->setContentsMargins(0, 0, 0, 0);
    tags->addWidget(chipsBox);
    column->addWidget(_tagsPart);
    _tagsPart->setVisible(_project.statusTags > 0 && !_project.tagsNew.isEmpty());

    _remarkPart = new QWidget(this);
    auto *remark = new QVBoxLayout(_remarkPart);
    remark->setContentsMargins(0, 0, 0, 0);
    remark->setSpacing(8);
    remark->addWidget(remarkText(QStringLiteral("可备注："), 13, QStringLiteral("white")));
    _remarkBox = new QPlainTextEdit(_remarkPart);
    _remarkBox->setObjectName(QStringLiteral("onsiteRemarkBox"));
    _remarkBox->setPlaceholderText(QStringLiteral("输入修片备注"));
    _remarkBox->setPlainText(_remark);
    _remarkBox->setFixedHeight(4 * 20 + 12);
    _remarkBox->setStyleSheet(QStringLiteral("QPlainTextEdit { background: #38383B; color: white; border: none;"
                                             " border-radius: 4px; font-size: 13px; padding: 4px; }"));
    connect(_remarkBox, &QPlainTextEdit::textChanged, this, [this] {
        QString text = _remarkBox->toPlainText();
        if (text.size() > kRemarkLength) {
            text.truncate(kRemarkLength);
            const QSignalBlocker block(_remarkBox);
            _remarkBox->setPlainText(text);
            _remarkBox->moveCursor(QTextCursor::End);
        }
        _remark = text;
    });
    remark->addWidget(_remarkBox);
    column->addWidget(_remarkPart);
    _remarkPart->setVisible(_project.statusRemark > 0);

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
    while (QLayoutItem *item = _chips->takeAt(0)) {
        if (QWidget *widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (const ProjectSettingTag &tag : std::as_const(_project.tagsNew)) {
        auto *chip = new QPushButton(tag.name);
        chip->setObjectName(QStringLiteral("onsiteRemarkTag"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFixedHeight(28);
        const bool on = _selected.contains(tag.name);
        chip->setProperty("selectedTag", on);
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { color: #00E64B; border: 1px solid #00E64B;"
                                                " border-radius: 4px; background: #38383B; padding: 0 12px; }")
                               : QStringLiteral("QPushButton { color: rgba(255,255,255,0.5); border: none;"
                                                " border-radius: 4px; background: #38383B; padding: 0 12px; }"));
        const QString name = tag.name;
        connect(chip, &QPushButton::clicked, this, [this, name] { checkTag(name); });
        _chips->addWidget(chip);
    }
}

void OnsitePhotoRemarkDialog::checkTag(const QString &name)
{
    if (_selected.removeOne(name)) {
        _showChips();
        return;
    }
    const ProjectLocalSelectController *select = ProjectLocalSelectController::find(_project.id);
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
        row->setStyleSheet(QStringLiteral("color: white;"));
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
    if (_saving)
        return;
    _saving = true;
    const QString tags = _selected.join(QLatin1Char(','));
    const QString remark = _remark;
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    QPointer<OnsitePhotoRemarkDialog> self(this);
    PhotoDraftService().remarkAndTag(*_photo, tags, remark, this, [self, loading, tags, remark](bool ok, const CallStatus &) {
        if (!self)
            return;
        if (!ok) {
            self->_saving = false;
            ViewUtil::hideLoadingDialog(loading);
            return;
        }
        ProjectLocalSelectController *select = ProjectLocalSelectController::find(self->_project.id);
        const bool pick = self->_photo->status == 0 && (!tags.isEmpty() || !remark.isEmpty());
        auto finish = [self, loading] {
            ViewUtil::hideLoadingDialog(loading);
            if (self)
                self->_saved();
        };
        if (pick && select && self->_opener && self->_opener->isVisible())
            select->check(*self->_photo, [finish](bool) { finish(); });
        else
            finish();
    });
}

void OnsitePhotoRemarkDialog::_saved()
{
    const QString tags = _selected.join(QLatin1Char(','));
    const auto written = [this, &tags](PhotoDraft &photo) {
        photo.tags = tags.isEmpty() ? std::nullopt : std::optional<QString>(tags);
        photo.remark = _remark.isEmpty() ? std::nullopt : std::optional<QString>(_remark);
    };
    written(*_photo);
    QPointer<ProjectLocalSelectController> select = ProjectLocalSelectController::find(_project.id);
    if (select) {
        select->notify();
        if (_fromPicked) {
            if (OnsitePhoto same = select->photoById(_photo->id); same && same != _photo) {
                written(*same);
                select->notify();
            }
        }
    }
    ViewUtil::showGlobalInfoBar(QStringLiteral("已保存"), {}, InfoBarSeverity::success);
    emit finished(true);
    if (select)
        select->groupAllSeleteTagsWithNecessary([select] {
            if (select)
                select->filterPhotoList();
        });
}

DialogHandle OnsitePhotoRemarkDialog::open(QWidget *opener, const OnsitePhoto &photo, const Project &project,
                                           bool fromPicked)
{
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
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(opener, dialog));
    connect(body, &OnsitePhotoRemarkDialog::finished, body, [handle](bool saved) { handle->close(saved); });
    return *handle;
}

} // namespace vantrel
