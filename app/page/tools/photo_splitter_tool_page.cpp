/*
 * Lets the user import photos, sort them into groups and save the groups as folders. Paths from a
 * drop or the folder picker pass through importPaths(), while picked photos go straight to the
 * model; either way the model's changed() signal makes the page choose between the empty, progress
 * and sorting screens. The sorting view's group action opens SplitterSaveDialog. That dialog works
 * on the same controller and moves one way through its states, from choosing a destination to
 * saving to the result, rebuilding its body each time.
 */
#include "page/tools/photo_splitter_tool_page.h"

#include "controller/splitter/splitter_model.h"
#include "iconfont/icon_font.h"
#include "page/splitter/splitter_view.h"
#include "platform/file_dialogs.h"
#include "platform/file_drop_target.h"
#include "platform/file_opener.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "platform/router.h"
#include "widget/common_dialog.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// The range is left to the caller, which knows the number of photos.
QProgressBar *splitterToolBar()
{
    auto *bar = new QProgressBar;
    bar->setFixedSize(300, 6);
    bar->setTextVisible(false);
    bar->setStyleSheet(Theme::progressStyle(Theme::whiteAt(0.12)));
    return bar;
}

// May be null when the platform offers no dialogs, so each caller checks the result before use.
FileDialogs *splitterToolDialogs()
{
    return platform::fileDialogs();
}

} // namespace

PhotoSplitterToolPage::PhotoSplitterToolPage(QWidget *parent)
    : QWidget(parent), _lease(Registry::shared().leaseNew<PhotoSplitterToolController>())
{
    SplitterView::preparePage(this, QStringLiteral("photoSplitterToolPage"));
    SplitterModel *model = controller()->model();

    SplitterView::Options options;
    options.groupsAction = QStringLiteral("批量创建文件夹");
    options.onGroupsAction = [this] { openSaveDialog(); };
    // Made before the column because it also supplies the title bar, which stays above the stack
    // on all three screens.
    _view = new SplitterView(model, options);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_view->titleBar(QStringLiteral("照片整理工具"), false, [this] { closePage(); }));

    // The order of adding fixes the indices used by _refresh() and returned by shownScreen(): 0
    // the empty screen, 1 the progress, 2 the sorting view.
    _stack = new QStackedWidget;
    // The empty screen: the square that offers a folder or photos.
    auto *empty = new QWidget;
    auto *emptyColumn = new QVBoxLayout(empty);
    emptyColumn->addStretch();
    auto *add = new QPushButton;
    add->setObjectName(QStringLiteral("importSquare"));
    add->setFixedSize(236, 236);
    add->setCursor(Qt::PointingHandCursor);
    add->setText(QStringLiteral("+"));
    add->setFont(Theme::font(64));
    add->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: 1px solid %3; padding-bottom: 8px; }"
                                      "QPushButton:hover { border-color: %4; }")
                           .arg(Theme::fillStyle(Theme::paneBackground(), 4), Theme::textStyle(Theme::accent()),
                                Theme::css(Theme::whiteAt(0.24)), Theme::css(Theme::accent())));
    connect(add, &QPushButton::clicked, this, [this, add] {
        // The menu opens at the middle of the square, converted to the window's coordinates.
        FlyoutOptions at;
        at.at = add->mapTo(window(), add->rect().center());
        MenuFlyout::open(this, {MenuFlyoutItem::entry(QStringLiteral("选择文件夹"), [this] { chooseFolder(); }),
                                MenuFlyoutItem::entry(QStringLiteral("选择照片"), [this] { choosePhotos(); })},
                         at);
    });
    emptyColumn->addWidget(add, 0, Qt::AlignHCenter);
    emptyColumn->addSpacing(16);
    emptyColumn->addWidget(Theme::label(QStringLiteral("点击选择或拖入文件夹/照片（JPG）"), 14, Theme::whiteAt(0.73)), 0,
                           Qt::AlignHCenter);
    emptyColumn->addStretch();
    _stack->addWidget(empty);

    QWidget *progress = SplitterView::importProgress(_progress, _progressText);
    _stack->addWidget(progress);
    _stack->addWidget(_view);
    column->addWidget(_stack, 1);

    // The drop target sits on the stack and not on the empty screen alone. Paths dropped during a
    // load are ignored by importPaths().
    auto *drops = new FileDropTarget(_stack);
    connect(drops, &FileDropTarget::dropped, this, [this](const QStringList &paths) { importPaths(paths, false); });
    connect(model, &SplitterModel::changed, this, &PhotoSplitterToolPage::_refresh);
    // Unreadable files do not stop a load; they are counted and reported once when it has ended.
    connect(model, &SplitterModel::loaded, this, [this, model] {
        if (!model->unreadable().isEmpty())
            ViewUtil::showGlobalInfoBar(QStringLiteral("%1张照片无法读取，未导入").arg(model->unreadable().size()), {},
                                        InfoBarSeverity::warning);
    });
    _refresh();
}

PhotoSplitterToolPage::~PhotoSplitterToolPage() = default;

int PhotoSplitterToolPage::shownScreen() const
{
    return _stack->currentIndex();
}

// Loading wins over content, so a new import shows its progress even when photos are already
// there. The empty screen needs both lists to be empty: with no loose photos left but 3 groups,
// the sorting view stays.
void PhotoSplitterToolPage::_refresh()
{
    SplitterModel *model = controller()->model();
    if (model->isLoading()) {
        _stack->setCurrentIndex(1);
        SplitterView::showProgress(_progress, _progressText, model->loadDone(), model->loadTotal());
        return;
    }
    _stack->setCurrentIndex(model->photos.isEmpty() && model->groups.isEmpty() ? 0 : 2);
}

// Does nothing for an empty list or while the model is loading. The paths are collected
// asynchronously, and folderChosen tells the collector whether they come from the folder picker or
// from a drop.
void PhotoSplitterToolPage::importPaths(const QStringList &paths, bool folderChosen)
{
    if (paths.isEmpty() || controller()->model()->isLoading())
        return;
    const DialogHandle loading = ViewUtil::showLoading();
    QPointer<PhotoSplitterToolPage> self = this;
    PhotoSplitterToolController::collectAsync(paths, folderChosen, this, [self, loading](PhotoSplitterToolController::Import found) {
        // Hidden before the page is checked, so the loading dialog goes away even if the page was
        // destroyed in the meantime.
        ViewUtil::hideLoading(loading);
        if (!self)
            return;
        // Finding nothing leaves the model as it was, with its photos and groups.
        if (found.files.isEmpty()) {
            ViewUtil::showGlobalInfoBar(QStringLiteral("未找到任何有效照片"), {}, InfoBarSeverity::warning);
            return;
        }
        self->controller()->model()->load(found.root, found.files);
    });
}

void PhotoSplitterToolPage::chooseFolder()
{
    FileDialogs *dialogs = splitterToolDialogs();
    if (!dialogs)
        return;
    QPointer<PhotoSplitterToolPage> self = this;
    dialogs->openFolder(QStringLiteral("选择文件夹"), {}, this, [self](const QString &folder) {
        // A cancelled picker gives an empty path. A chosen folder goes through importPaths() as a
        // list of one and so meets the same checks as a drop.
        if (self && !folder.isEmpty())
            self->importPaths({folder}, true);
    });
}

// Unlike a folder or a drop, picked files need no collecting: they are filtered by name here and
// loaded directly, with an empty root.
void PhotoSplitterToolPage::choosePhotos()
{
    FileDialogs *dialogs = splitterToolDialogs();
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.filters = {{QStringLiteral("JPEGs"), {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
    QPointer<PhotoSplitterToolPage> self = this;
    dialogs->openFiles(options, this, [self](const QStringList &files) {
        // The answer comes later, when the page may be gone or hidden; a hidden page does not
        // start a load.
        if (!self || files.isEmpty() || !self->isVisible())
            return;
        QStringList kept;
        // The picker's filter does not settle what is loaded; isImageName() has the last word. It
        // gets only the part after the last slash, "a.jpg" for "/x/a.jpg". If no file is left the
        // model is not touched.
        for (const QString &file : files)
            if (PhotoSplitterToolController::isImageName(file.section(QLatin1Char('/'), -1)))
                kept.append(file);
        if (!kept.isEmpty())
            self->controller()->model()->load(QString(), kept);
    });
}

// The body has a fixed size of 400 x 260, which fits within the frame's limits of 400 x 400. The
// frame's title bar is off, but its close button stays.
DialogHandle PhotoSplitterToolPage::openSaveDialog()
{
    auto *body = new SplitterSaveDialog(controller());
    CommonDialogOptions frame;
    frame.maxWidth = 400;
    frame.maxHeight = 400;
    frame.showTitleBar = false;
    frame.border = true;
    frame.showCloseButton = true;
    return ViewUtil::showMyDialog(this, new CommonDialog(body, frame));
}

void PhotoSplitterToolPage::closePage()
{
    SplitterView::closePage(this);
}

// SplitterSaveDialog ---------------------------------------------------------

SplitterSaveDialog::SplitterSaveDialog(PhotoSplitterToolController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller), _total(controller->model()->groupedPhotoCount())
{
    // _total was read once, when the dialog was created. It stays the fixed end of the progress
    // count even if the model's groups change during the save.
    setObjectName(QStringLiteral("splitterSaveDialog"));
    setFixedSize(400, 260);
    // This layout lasts as long as the dialog; _show() only puts a new body into it.
    new QVBoxLayout(this);
    layout()->setContentsMargins(0, 0, 0, 0);
    connect(controller, &PhotoSplitterToolController::saveProgress, this, [this] { _show(); });
    // Status 2 is final: chooseDestination() and confirm() both refuse to act unless the status is
    // 0.
    connect(controller, &PhotoSplitterToolController::saveFinished, this, [this] {
        _status = 2;
        _show();
    });
    _show();
}

// Rebuilds the body so that the field and its tooltip show the new path.
void SplitterSaveDialog::setDestination(const QString &path)
{
    _destination = path;
    _show();
}

// Works only before saving has begun. The picker gets the present destination to start from, and
// cancelling it keeps that choice.
void SplitterSaveDialog::chooseDestination()
{
    FileDialogs *dialogs = splitterToolDialogs();
    if (!dialogs || _status != 0)
        return;
    QPointer<SplitterSaveDialog> self = this;
    dialogs->openFolder(QStringLiteral("选择要保存位置"), _destination, this, [self](const QString &folder) {
        if (self && !folder.isEmpty())
            self->setDestination(folder);
    });
}

// A second click after the start is ignored, as the status is no longer 0. Without a destination a
// message is shown and the dialog stays as it is.
void SplitterSaveDialog::confirm()
{
    if (_status != 0)
        return;
    if (_destination.isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("请选择保存位置"));
        return;
    }
    // Set before save() is called: if the controller reported the end from within that call,
    // setting it afterwards would turn the final 2 back into 1.
    _status = 1;
    _controller->save(_destination);
    _show();
}

// Builds a new body for the current status on every call, including each progress notice, so the
// widgets in it keep no state of their own. Anything that must last belongs in the dialog's
// members.
void SplitterSaveDialog::_show()
{
    // The call can come from a click on a button inside the old body, through confirm() for
    // example. Deleting it at once would destroy the sender while its signal is still being
    // handled, so that waits for the event loop.
    if (_body)
        _body->deleteLater();
    _body = new QWidget;
    layout()->addWidget(_body);
    auto *column = new QVBoxLayout(_body);
    column->setContentsMargins(28, 40, 28, 28);
    column->setSpacing(14);
    if (_status == 0) {
        column->addWidget(Theme::label(QStringLiteral("选择要保存位置："), 15));
        auto *field = new QPushButton;
        field->setObjectName(QStringLiteral("destinationField"));
        field->setFixedHeight(38);
        field->setCursor(Qt::PointingHandCursor);
        field->setToolTip(_destination.isEmpty() ? QStringLiteral("未选择") : _destination);
        // Measured with the font the field is given below, so the 280 limit fits the drawn text.
        // Cutting in the middle keeps both the start of the path and its last folder readable; the
        // tooltip has the whole path.
        const QFontMetrics metrics(Theme::font(13));
        field->setText(_destination.isEmpty() ? QStringLiteral("将这些文件夹保存到哪里？")
                                              : metrics.elidedText(_destination, Qt::ElideMiddle, 280));
        field->setIcon(IconFont::icon(IconNames::dakaiwenjianjia, 16, Theme::text().name()));
        // Right-to-left order moves the icon to the right of the text.
        field->setLayoutDirection(Qt::RightToLeft);
        field->setFont(Theme::font(13));
        field->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: 1px solid %3; text-align: left; padding: 0 10px; }"
                                            "QPushButton:hover { border-color: %4; }")
                                 .arg(Theme::fillStyle(Theme::inputFill(), 4),
                                      Theme::textStyle(_destination.isEmpty() ? Theme::whiteAt(0.4) : Theme::text()),
                                      Theme::css(Theme::inputBorder()), Theme::css(Theme::accent())));
        connect(field, &QPushButton::clicked, this, &SplitterSaveDialog::chooseDestination);
        column->addWidget(field);
        column->addStretch();
        auto *row = new QHBoxLayout;
        QPushButton *cancel = TextEntryPanel::actionButton(QStringLiteral("取消"), false);
        QPushButton *ok = TextEntryPanel::actionButton(QStringLiteral("确定"), true);
        ok->setObjectName(QStringLiteral("saveConfirm"));
        connect(cancel, &QPushButton::clicked, this, [this] {
            // The host is looked up at the click; outside an overlay there is none and the button
            // does nothing.
            if (OverlayHost *host = OverlayHost::of(this))
                host->closeDialog(this);
        });
        connect(ok, &QPushButton::clicked, this, &SplitterSaveDialog::confirm);
        row->addWidget(cancel);
        row->addWidget(ok);
        column->addLayout(row);
        return;
    }
    column->addStretch();
    if (_status == 1) {
        QProgressBar *bar = splitterToolBar();
        bar->setFixedWidth(300);
        // With a maximum of 0 a QProgressBar shows its endless busy animation, so an empty job
        // gets a maximum of 1.
        bar->setMaximum(std::max(1, _total));
        bar->setValue(_controller->saveDone());
        column->addWidget(bar, 0, Qt::AlignHCenter);
        QLabel *text = Theme::label(QStringLiteral("正在整理...(%1/%2)").arg(_controller->saveDone()).arg(_total), 14);
        text->setObjectName(QStringLiteral("saveProgress"));
        column->addWidget(text, 0, Qt::AlignHCenter);
        column->addStretch();
        return;
    }
    const auto &failures = _controller->saveFailures();
    // A run that saved nothing is not "完成", and leaves nothing to look at.
    const bool savedAny = _controller->saveDone() > failures.size();
    QLabel *done = Theme::label(savedAny ? QStringLiteral("照片已整理完成") : QStringLiteral("照片整理失败"), 18);
    done->setObjectName(QStringLiteral("saveDone"));
    column->addWidget(done, 0, Qt::AlignHCenter);
    if (!failures.isEmpty()) {
        QStringList lines;
        // At most five failures are named, to fit the fixed height. Passing the three strings to
        // one arg() call fills them in a single pass, so a "%2" inside a group name is not
        // replaced.
        for (const auto &failure : failures.mid(0, 5))
            lines.append(QStringLiteral("%1 / %2：%3").arg(failure.group, failure.path.section(QLatin1Char('/'), -1), failure.reason));
        // With 8 failures the list shows five lines and the dots, while the heading still gives
        // the full 8.
        if (failures.size() > 5)
            lines.append(QStringLiteral("……"));
        QLabel *failed = Theme::label(QStringLiteral("%1张照片未能保存，其分组已保留：\n").arg(failures.size()) + lines.join(QLatin1Char('\n')), 12, Theme::failureText());
        failed->setObjectName(QStringLiteral("saveFailures"));
        failed->setWordWrap(true);
        column->addWidget(failed);
    }
    column->addStretch();
    if (!savedAny)
        return;
    QPushButton *open = TextEntryPanel::actionButton(QStringLiteral("前往查看"), true);
    open->setObjectName(QStringLiteral("openDestination"));
    connect(open, &QPushButton::clicked, this, [this] {
        // Opens the chosen destination itself, not one of the group folders. Without a file opener
        // service the click has no effect.
        if (auto *service = platform::fileOpener())
            service->openPath(_destination);
    });
    column->addWidget(open);
}

} // namespace vantrel
