/*
 * Shows the upload queue in three tabs, uploading, complete and failed, and passes the user's
 * actions on to the shared upload controller. Tab buttons, pages and stack entries use the same
 * index from 0 to 2, which also tells _onAction whose row was used. The controller's changed
 * signal runs refresh, which reloads the counts and lists. Removing uploading or failed photos
 * goes through _confirm first, and tellKept reports the photos that could not be removed any more.
 */
#include "page/upload/upload_dialog.h"

#include "controller/upload/upload_controller.h"
#include "widget/theme.h"
#include "page/upload/upload_row_delegate.h"
#include "page/upload/upload_tab_item.h"
#include "page/upload/upload_tab_page.h"
#include "widget/dialog_panel.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel {

namespace {

CommonDialogOptions uploadDialogOptions()
{
    CommonDialogOptions options;
    options.maxWidth = 1200;
    options.maxHeight = 800;
    options.showTitleBar = false;
    options.showCloseButton = true;
    return options;
}

const QString kRemoveContent = QStringLiteral("移除后将不再上传");

// A removal confirmed once the photos were in the project, or on their way
// into it: they stay listed as the backend holds them, and the dialog says so.
void tellKept(QWidget *dialog, UploadController::Removal removal, int count = 1)
{
    // removeAllUploading returns a number that is passed on as the count, so 0 means that nothing
    // was kept and no notice is shown.
    if (count <= 0 || !dialog || removal == UploadController::Removal::removed)
        return;
    // One photo reads "该照片" and three read "3张照片".
    const QString photos = count == 1 ? QStringLiteral("该照片") : QStringLiteral("%1张照片").arg(count);
    if (removal == UploadController::Removal::done)
        ViewUtil::showInfoBar(dialog, photos + QStringLiteral("已上传完成，未移除"),
                              QStringLiteral("照片已在项目中，列在「已完成」里；如需删除，请在项目中删除"),
                              InfoBarSeverity::warning, 4);
    else
        ViewUtil::showInfoBar(dialog, photos + QStringLiteral("正在加入项目，未移除"),
                              QStringLiteral("加入后列在「已完成」里；如需删除，请在项目中删除"), InfoBarSeverity::warning, 4);
}

} // namespace

// The body has to exist before the base class is constructed and is needed again afterwards to be
// filled, so it is made here and handed on as an argument.
UploadDialog::UploadDialog(QWidget *parent) : UploadDialog(new QWidget, parent) {}

UploadDialog::UploadDialog(QWidget *body, QWidget *parent)
    : CommonDialog(body, uploadDialogOptions(), parent), _controller(UploadController::find())
{
    body->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // At most 1200 x 800, and never beyond the window it opens over.
    const QWidget *page = parent ? parent : ViewUtil::globalContext();
    const QSize area = page ? page->size() : QSize(1318, 720);
    // Keeps a margin of 80 across and 60 down. The fallback area of 1318 × 720 gives 1200 × 660:
    // the width meets its limit, the height follows the area.
    const QSize size(std::min(1200, area.width() - 80), std::min(800, area.height() - 60));
    panel()->setFixedSize(size);
    body->setFixedHeight(size.height());
    auto *row = new QHBoxLayout(body);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *navigation = new QWidget;
    navigation->setFixedWidth(160);
    navigation->setAttribute(Qt::WA_StyledBackground);
    navigation->setStyleSheet(Theme::fillStyle(Theme::paneBackground())
                              + QStringLiteral(" border-top-left-radius: 8px; border-bottom-left-radius: 8px;"));
    auto *tabColumn = new QVBoxLayout(navigation);
    tabColumn->setContentsMargins(8, 48, 8, 12);
    tabColumn->setSpacing(4);
    const std::pair<const char *, std::optional<QColor>> tabs[] = {
        {"正在上传", std::nullopt}, {"已完成", std::nullopt}, {"上传失败", QColor(0xFF, 0x50, 0x50)}};
    for (int i = 0; i < 3; ++i) {
        auto *item = new UploadTabItem(QString::fromUtf8(tabs[i].first), tabs[i].second);
        connect(item, &QAbstractButton::clicked, this, [this, i] { setSelectedIndex(i); });
        tabColumn->addWidget(item);
        _tabs[std::size_t(i)] = item;
    }
    tabColumn->addStretch();
    row->addWidget(navigation);

    QPointer<UploadController> controller = _controller;
    // Wraps a controller method without arguments as a button callback that does nothing once the
    // controller is gone.
    const auto call = [controller](void (UploadController::*method)()) {
        return [controller, method] {
            if (controller)
                (controller.data()->*method)();
        };
    };
    _stack = new QStackedWidget;
    _pages[0] = new UploadTabPage(UploadTableModel::Uploading, QStringLiteral("当前没有正在上传的任务哦"),
                                  {{QStringLiteral("全部移除"), [this, controller] {
                                        // The outer function runs on the click, when the dialog is
                                        // there, and may use this. The inner one runs after the
                                        // answer, so it holds guarded pointers to the dialog and
                                        // the controller.
                                        _confirm(QStringLiteral("确定全部移除吗？"), [self = QPointer<QWidget>(this), controller] {
                                            if (controller)
                                                tellKept(self, UploadController::Removal::registering,
                                                         controller->removeAllUploading());
                                        });
                                    }}});
    _pages[1] = new UploadTabPage(UploadTableModel::Complete, QStringLiteral("当前没有已完成的任务哦"),
                                  {{QStringLiteral("清除全部记录"), call(&UploadController::removeAllComplete)}});
    // Only the removal asks first; retrying and exporting the list start at once.
    _pages[2] = new UploadTabPage(
        UploadTableModel::Error, QStringLiteral("当前没有上传失败的任务哦"),
        {{QStringLiteral("全部移除"),
          [this, call] { _confirm(QStringLiteral("确定全部移除吗？"), call(&UploadController::removeAllError)); }},
         {QStringLiteral("全部重试"), call(&UploadController::retryAll)},
         {QStringLiteral("导出TXT"), [controller] {
              if (controller)
                  controller->exportErrorTxt();
          }}});
    for (int i = 0; i < 3; ++i) {
        connect(_pages[std::size_t(i)]->delegate(), &UploadRowDelegate::actionTriggered, this,
                [this, i](int row, const QString &action) { _onAction(i, row, action); });
        _stack->addWidget(_pages[std::size_t(i)]);
    }
    auto *content = new QWidget;
    auto *contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(24, 48, 24, 20);
    contentColumn->addWidget(_stack);
    row->addWidget(content, 1);

    // Needs the tabs and the stack to be filled, as it selects an entry in both.
    setSelectedIndex(0);
    if (_controller)
        connect(_controller, &UploadController::changed, this, &UploadDialog::refresh);
    refresh();
}

UploadDialog::~UploadDialog()
{
    if (_controller)
        _controller->setDialogOpen(false);
}

void UploadDialog::setSelectedIndex(int index)
{
    // An index outside the three tabs is ignored and the present tab stays selected.
    if (index < 0 || index > 2)
        return;
    _selectedIndex = index;
    _tabs.at(std::size_t(index))->setChecked(true);
    _stack->setCurrentIndex(index);
}

void UploadDialog::refresh()
{
    if (!_controller)
        return;
    _tabs[0]->setCount(_controller->getCount());
    _tabs[1]->setCount(_controller->getCompleteCount());
    _tabs[2]->setCount(_controller->getErrorCount());
    _pages[0]->setItems(_controller->getUploadingList());
    _pages[1]->setItems(_controller->getCompleteList());
    _pages[2]->setItems(_controller->getErrorList());
}

// The action runs only if the user confirms. The text under the title is the same for single and
// bulk removals.
void UploadDialog::_confirm(const QString &title, std::function<void()> action)
{
    ConfirmDialogOptions options;
    options.content = kRemoveContent;
    options.callback = std::move(action);
    ViewUtil::showConfirmDialog(this, title, std::move(options));
}

void UploadDialog::_onAction(int tab, int row, const QString &action)
{
    // The row number comes from the view and may no longer have an item; then nothing is done.
    const UploadItemPtr item = _pages.at(std::size_t(tab))->model()->itemAt(row);
    if (!item || !_controller)
        return;
    QPointer<UploadController> controller = _controller;
    // The action is recognised by its button text, so these strings must match those the row
    // delegate sends. Any other text is treated as a removal, which asks before it acts.
    if (action == QStringLiteral("清除")) {
        controller->clearItem(item);
    } else if (action == QStringLiteral("重试")) {
        controller->retryItem(item);
    } else {
        // Captures the item and not the row: the list can be refreshed while the question is open,
        // and the same row might then hold another photo.
        _confirm(QStringLiteral("确定移除该任务吗？"), [self = QPointer<QWidget>(this), controller, item] {
            if (controller)
                tellKept(self, controller->removeItem(item));
        });
    }
}

} // namespace vantrel
