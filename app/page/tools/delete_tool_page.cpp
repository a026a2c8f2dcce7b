/*
 * Builds a page that lists the photos of a chosen folder, lets the user mark rejects and has the
 * controller delete the marked ones after a confirmation. The shared page layout and grid come
 * from LocalToolPage; the overrides here supply the screens, the folder box, the delete button and
 * the counts. Choosing a folder runs from _choose() into the controller's loadPhotos(), and
 * deleting runs from confirmDelete() into deleteSelected(). refreshPieces() uses widgets made by
 * addSourceWidgets() and addActionWidgets(), so both must have run before it.
 */
#include "page/tools/delete_tool_page.h"

#include "platform/file_opener.h"
#include "platform/platform_services.h"
#include "platform/router.h"
#include "widget/common_dialog.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

namespace {

// The lease of the page being built, taken over by its constructor.
Lease<DeleteToolController> &pendingDeleteLease()
{
    static Lease<DeleteToolController> lease;
    return lease;
}

DeleteToolController *leaseDeleteController()
{
    // The base constructor wants the controller before the member _lease exists, as bases are
    // built before members. The new lease is therefore parked in a static, and its raw pointer
    // goes to the base.
    pendingDeleteLease() = Registry::shared().leaseNew<DeleteToolController>();
    return pendingDeleteLease().get();
}

} // namespace

DeleteToolPage::DeleteToolPage(QWidget *parent)
    : LocalToolPage(leaseDeleteController(), QStringLiteral("删废片工具"), {LocalPhotoGrid::Ribbon::anyStars, false, {}},
                    parent)
{
    setObjectName(QStringLiteral("deleteToolPage"));
    // controller() reads _lease, so the lease has to be moved in before build() sets up the page.
    // build() is called here and not left to the base constructor because this class's overrides
    // can be reached only once the base part is complete.
    _lease = std::move(pendingDeleteLease());
    build();
}

DeleteToolPage::~DeleteToolPage() = default;

QWidget *DeleteToolPage::startScreen()
{
    return centred(startPanel(IconNames::dakaiwenjianjia, QStringLiteral("点击选择照片所在文件夹"), true,
                              [this] { _choose(); }));
}

QWidget *DeleteToolPage::noDataScreen()
{
    return centred(Theme::label(QStringLiteral("该路径下还没有任何照片"), 14, Theme::faintText()));
}

void DeleteToolPage::addSourceWidgets(QHBoxLayout *row)
{
    auto *box = new QWidget;
    box->setObjectName(QStringLiteral("folderBox"));
    box->setFixedSize(300, 34);
    box->setAttribute(Qt::WA_StyledBackground);
    box->setStyleSheet(QStringLiteral("#folderBox { %1 }").arg(Theme::fillStyle(Theme::whiteAt(0.06), 4)));
    auto *inner = new QHBoxLayout(box);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    _folder = new QPushButton;
    _folder->setObjectName(QStringLiteral("folderPath"));
    _folder->setCursor(Qt::PointingHandCursor);
    _folder->setFixedHeight(34);
    _folder->setStyleSheet(QStringLiteral("QPushButton { border: none; background: transparent; text-align: left;"
                                          " padding: 0 10px; %1 }")
                               .arg(Theme::textStyle(Theme::faintText(), 12)));
    // Does nothing until a folder is loaded, or where the platform offers no file opener.
    connect(_folder, &QPushButton::clicked, this, [this] {
        if (controller()->folderPath() && platform::fileOpener())
            platform::fileOpener()->openPath(*controller()->folderPath());
    });
    inner->addWidget(_folder, 1);
    auto *again = new QPushButton;
    again->setObjectName(QStringLiteral("reselectFolder"));
    again->setIcon(IconFont::icon(IconNames::dakaiwenjianjia, 16, Theme::text().name()));
    again->setFixedSize(34, 34);
    again->setCursor(Qt::PointingHandCursor);
    again->setStyleSheet(Theme::hoverFillStyle(Theme::whiteAt(0.08)));
    connect(again, &QPushButton::clicked, this, [this] { reselectFolder(); });
    inner->addWidget(again);
    row->addWidget(box);
}

void DeleteToolPage::addActionWidgets(QHBoxLayout *row)
{
    _delete = button(QStringLiteral("一键删除"), true, 110, 30);
    _delete->setObjectName(QStringLiteral("deleteSelected"));
    connect(_delete, &QPushButton::clicked, this, [this] { confirmDelete(); });
    row->addWidget(_delete);
}

void DeleteToolPage::refreshPieces()
{
    // The button shows only while something is selected, so confirmDelete() is not offered for an
    // empty selection.
    _delete->setVisible(controller()->getSelectedCount() > 0);
    // The path is shortened in the middle, which keeps the drive and the last folder readable.
    // Without a folder the text stays as it was.
    if (controller()->folderPath())
        _folder->setText(_folder->fontMetrics().elidedText(*controller()->folderPath(), Qt::ElideMiddle, 250));
}

int DeleteToolPage::allPhotosCount() const
{
    return int(controller()->photoList().size());
}

void DeleteToolPage::_choose()
{
    // Loading starts in the callback, so the current list stays until a folder and its files are
    // handed over.
    chooseFolder([this](const QString &folder, const QStringList &files) { controller()->loadPhotos(folder, files); });
}

void DeleteToolPage::reselectFolder()
{
    ConfirmDialogOptions options;
    options.content = QStringLiteral("重选之后，已选记录不再保存。");
    // The folder chooser opens only once the question is confirmed; declining leaves the photos
    // and the marks untouched.
    options.callback = [this] { _choose(); };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定重新选择文件夹吗？"), options);
}

DialogHandle DeleteToolPage::confirmDelete()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(12);
    QLabel *title = Theme::label(QStringLiteral("是否确认删除已选照片？"), 18, Theme::text());
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    QLabel *warning = Theme::label(QStringLiteral("谨慎！该操作将会彻底删除已选的照片（包括JPG和RAW），且不可恢复，请谨慎操作！"), 14, Theme::secondaryText());
    warning->setWordWrap(true);
    column->addWidget(warning);
    // The count is read once, when the dialog is built, and does not follow later changes of the
    // selection.
    QLabel *count = Theme::label(QStringLiteral("当前已选 <span style=\"color:#00E64B;\"> %1 </span>张；")
                             .arg(controller()->getSelectedCount()), 14, Theme::secondaryText());
    count->setTextFormat(Qt::RichText);
    column->addWidget(count);
    column->addStretch(1);
    auto *buttons = new QHBoxLayout;
    QPushButton *back = MessageDialog::makeButton(QStringLiteral("再想想"), false, 38);
    QPushButton *ok = MessageDialog::makeButton(QStringLiteral("确认删除"), true, 38);
    ok->setObjectName(QStringLiteral("deleteConfirm"));
    buttons->addWidget(back);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    CommonDialogOptions options;
    options.maxWidth = 356;
    options.maxHeight = 300;
    options.showTitleBar = false;
    options.backgroundColor = QColor(0x27, 0x27, 0x29);
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("deleteConfirmDialog"));
    dialog->setFixedSize(356, 300);
    // Both buttons need the handle, which exists only after the dialog is shown. The shared
    // pointer gives the two handlers one handle that lives as long as they do.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(this, dialog));
    connect(back, &QPushButton::clicked, body, [handle] { handle->close(); });
    connect(ok, &QPushButton::clicked, this, [this, handle] {
        // The question is closed first, so it is no longer in front while the controller deletes.
        handle->close();
        controller()->deleteSelected();
    });
    return *handle;
}

void DeleteToolPage::closeRequested()
{
    // With nothing selected no marks can be lost, so the page closes without asking.
    if (controller()->getSelectedCount() == 0) {
        closePage();
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("退出之后，已选记录不再保存。");
    options.confirmText = QStringLiteral("确认退出");
    options.callback = [this] { closePage(); };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确认退出删废片工具吗？"), options);
}

void DeleteToolPage::openViewer(bool selectedOnly, int position)
{
    // The flag picks the viewer's route: the one for the selected photos or the one for all of
    // them. Without a router the call has no effect.
    if (Router *router = Router::shared())
        router->push(selectedOnly ? selectedGalleryRoute() : galleryRoute(), {{QStringLiteral("index"), position}});
}

} // namespace vantrel
