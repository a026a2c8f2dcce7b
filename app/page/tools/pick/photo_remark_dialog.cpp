#include "page/tools/pick/photo_remark_dialog.h"

#include "controller/tools/pick/select_controller.h"
#include "platform/registry.h"
#include "utils/image/local_thumb_loader.h"
#include "page/tools/local_tool_page.h"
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

PhotoRemarkDialog::PhotoRemarkDialog(LocalPhotoPtr photo, QWidget *context, bool fromSelected, QWidget *parent)
    : QWidget(parent), _photo(std::move(photo)), _context(context), _fromSelected(fromSelected)
{
    setObjectName(QStringLiteral("photoRemarkDialog"));
    if (_photo->tags && !_photo->tags->isEmpty())
        _selectedTags = _photo->tags->split(QLatin1Char(','));
    _remark = _photo->remark.value_or(QString());

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(24, 24, 24, 20);
    column->setSpacing(12);
    _preview = new QLabel;
    _preview->setFixedHeight(120);
    _preview->setAlignment(Qt::AlignCenter);
    column->addWidget(_preview);
    QLabel *name = LocalToolPage::text(_photo->name, 12, Theme::secondaryText());
    name->setAlignment(Qt::AlignCenter);
    column->addWidget(name);

    _tagsBox = new QWidget;
    auto *tagsColumn = new QVBoxLayout(_tagsBox);
    tagsColumn->setContentsMargins(0, 0, 0, 0);
    tagsColumn->addWidget(LocalToolPage::text(QStringLiteral("可标记："), 13, Theme::text()));
    auto *chipsBox = new QWidget;
    _chips = new FlowLayout(8, chipsBox);
    _chips->setContentsMargins(0, 0, 0, 0);
    tagsColumn->addWidget(chipsBox);
    column->addWidget(_tagsBox);

    _remarkPart = new QWidget;
    auto *remarkColumn = new QVBoxLayout(_remarkPart);
    remarkColumn->setContentsMargins(0, 0, 0, 0);
    remarkColumn->addWidget(LocalToolPage::text(QStringLiteral("可备注："), 13, Theme::text()));
    _remarkBox = new QPlainTextEdit;
    _remarkBox->setObjectName(QStringLiteral("remarkBox"));
    _remarkBox->setPlaceholderText(QStringLiteral("输入修片备注"));
    _remarkBox->setPlainText(_remark);
    _remarkBox->setFixedHeight(4 * 20 + 12);
    _remarkBox->setStyleSheet(QStringLiteral("QPlainTextEdit { background: rgba(255,255,255,0.06); color: white;"
                                             " border: 1px solid rgba(255,255,255,0.12); border-radius: 4px;"
                                             " font-size: 13px; }"));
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
    remarkColumn->addWidget(_remarkBox);
    column->addWidget(_remarkPart);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    QPushButton *cancel = MessageDialog::makeButton(QStringLiteral("取消"), false, 36);
    cancel->setObjectName(QStringLiteral("remarkCancel"));
    QPushButton *done = MessageDialog::makeButton(QStringLiteral("完成"), true, 36);
    done->setObjectName(QStringLiteral("remarkSave"));
    buttons->addWidget(cancel);
    buttons->addWidget(done);
    column->addLayout(buttons);
    connect(cancel, &QPushButton::clicked, this, [this] { emit finished(false); });
    connect(done, &QPushButton::clicked, this, [this] { save(); });

    const auto showPreview = [this] {
        const QImage image = LocalThumbLoader::shared().thumbnail(_photo->path);
        if (!image.isNull())
            _preview->setPixmap(QPixmap::fromImage(image.scaled(QSize(352, 120), Qt::KeepAspectRatio,
                                                                Qt::SmoothTransformation)));
    };
    connect(&LocalThumbLoader::shared(), &LocalThumbLoader::ready, this, [this, showPreview](const QString &path) {
        if (path == _photo->path)
            showPreview();
    });
    showPreview();

    _tagsBox->hide();
    _remarkPart->hide();
    LocalSelectSetting::load(this, [this](const LocalSelectSetting &setting) {
        _setting = setting;
        _show();
    });
}

void PhotoRemarkDialog::_show()
{
    while (QLayoutItem *item = _chips->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const QStringList offered = _setting.offeredTags();
    for (const QString &tag : offered) {
        auto *chip = new QPushButton(tag);
        chip->setObjectName(QStringLiteral("remarkTag"));
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFixedHeight(28);
        const bool on = _selectedTags.contains(tag);
        chip->setProperty("selectedTag", on);
        chip->setStyleSheet(on ? QStringLiteral("QPushButton { color: #00E64B; border: 1px solid #00E64B;"
                                                " border-radius: 4px; background: transparent; padding: 0 12px; }")
                               : QStringLiteral("QPushButton { color: rgba(255,255,255,0.5); border: none;"
                                                " border-radius: 4px; background: rgba(255,255,255,0.08);"
                                                " padding: 0 12px; }"));
        connect(chip, &QPushButton::clicked, this,
                [this, tag] { QTimer::singleShot(0, this, [this, tag] { checkTag(tag); }); });
        _chips->addWidget(chip);
    }
    _tagsBox->setVisible(!offered.isEmpty());
    _remarkPart->setVisible(_setting.remarkOffered());
    adjustSize();
}

void PhotoRemarkDialog::checkTag(const QString &tag)
{
    if (!_selectedTags.removeOne(tag))
        _selectedTags.append(tag);
    _show();
}

void PhotoRemarkDialog::save()
{
    _photo->tags = _selectedTags.isEmpty() ? std::nullopt : std::optional<QString>(_selectedTags.join(QLatin1Char(',')));
    _photo->remark = _remark.isEmpty() ? std::nullopt : std::optional<QString>(_remark);
    if (SelectController *controller = Registry::shared().find<SelectController>()) {
        controller->notify();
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
    QPointer<QWidget> context = _context;
    emit finished(true);
    if (context)
        ViewUtil::showInfoBar(context, QStringLiteral("已保存"), {}, InfoBarSeverity::success);
}

DialogHandle PhotoRemarkDialog::open(QWidget *context, const LocalPhotoPtr &photo, bool fromSelected)
{
    if (!photo)
        return {};
    auto *body = new PhotoRemarkDialog(photo, context, fromSelected);
    CommonDialogOptions options;
    options.maxWidth = 400;
    options.maxHeight = 800;
    options.showTitleBar = false;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("photoRemarkFrame"));
    dialog->setFixedWidth(400);
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(context, dialog));
    connect(body, &PhotoRemarkDialog::finished, body, [handle](bool saved) { handle->close(saved); });
    return *handle;
}

} // namespace vantrel
