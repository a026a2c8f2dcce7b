/*
 * Builds the photo-picking page over a SelectController kept in the registry, so the photos and
 * picks outlast the page. The user picks a source on the start screen or from the source menu: a
 * folder hands its files to loadPhotos(), while the camera goes through the FTP dialog and its
 * receiver. State flows back one way, through refreshPieces(), which reads the controllers afresh
 * and rewrites the widgets. The constructor restarts the receiver on a reopened page and the
 * destructor stops it, so the receiver's life in FTP mode follows the page's. Actions that replace
 * or export the picks ask for confirmation first.
 */
#include "page/tools/pick/select_page.h"

#include "controller/tools/ftp_tool_controller.h"
#include "controller/tools/pick/select_controller.h"
#include "page/tools/filter_tool_dialog.h"
#include "page/tools/pick/photo_remark_dialog.h"
#include "page/tools/ftp_dialog.h"
#include "platform/file_opener.h"
#include "platform/platform_services.h"
#include "platform/registry.h"
#include "platform/router.h"
#include "widget/common_dialog.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/message_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

namespace {

// Whether the page that is being built found the controller registered.
bool pickControllerExisted = false;

// Runs as an argument of the base class constructor, before SelectPage's own members are
// initialised. The answer therefore goes into the file-level flag: a value written to _reopened
// this early would be overwritten by that member's default of false.
SelectController *pickController()
{
    SelectController *controller = Registry::shared().find<SelectController>();
    // Must be noted before put() below, since afterwards the pointer is set in both cases and a
    // first opening would look like a return.
    pickControllerExisted = controller != nullptr;
    if (!controller)
        controller = Registry::shared().put(std::make_unique<SelectController>());
    return controller;
}

} // namespace

// The lambda reads _setting, which is constructed only after the LocalToolPage constructor has
// returned. The base may store the lambda while constructing but must not call it yet.
SelectPage::SelectPage(QWidget *parent)
    : LocalToolPage(pickController(), QStringLiteral("本地选片工具"),
                    {LocalPhotoGrid::Ribbon::fiveOnly, true, [this] { return _setting.markingOn(); }}, parent)
{
    setObjectName(QStringLiteral("selectPage"));
    // Copied at once, because building another page would overwrite the shared flag.
    _reopened = pickControllerExisted;
    // At this point virtual calls reach this class's overrides, such as startScreen(); during the
    // base constructor they would not.
    build();
    // Back on the page: the receiver of the FTP mode starts again, once the
    // page's pieces exist to follow it.
    if (_reopened)
        _initFtp();
    connect(grid(), &LocalPhotoGrid::remarkRequested, this,
            [this](const LocalPhotoPtr &photo) { PhotoRemarkDialog::open(this, photo); });
}

// The cast is not checked at run time. It holds because the constructor hands the base the result
// of pickController(), which is a SelectController.
SelectController *SelectPage::controller() const
{
    return static_cast<SelectController *>(_controller);
}

SelectPage::~SelectPage()
{
    // Comes before the receiver is stopped below, so that a changed signal raised by the stop
    // cannot call refresh() on a page that is half destroyed. The QPointer is null if the FTP
    // controller has already gone.
    if (_ftpFollowed)
        disconnect(_ftpFollowed, nullptr, this, nullptr);
    // The registry is asked again because the controller may have been removed or replaced while
    // the page was open. In that case neither the open flag nor the receiver is touched.
    SelectController *c = Registry::shared().find<SelectController>();
    if (c != _controller || !c)
        return;
    c->setPageOpen(false);
    if (c->sourceType() == SelectController::sourceFtp) {
        // Leaving the page in FTP mode stops the receiver.
        if (FtpToolController *ftp = Registry::shared().find<FtpToolController>()) {
            // Only the receiver forgets the folder. The SelectController keeps its source type and
            // folder path, and _initFtp() needs both to start the receiver again on the next
            // opening.
            ftp->setSaveDirectory(QString());
            ftp->stopServer();
        }
    }
}

QWidget *SelectPage::startScreen()
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setSpacing(40);
    row->addStretch(1);
    row->addWidget(startPanel(std::nullopt, QStringLiteral("点击选择照片所在文件夹"), false, [this] {
        chooseFolder([this](const QString &folder, const QStringList &files) {
            // The source type is set before the photos are loaded, the same order as in
            // changeDir().
            controller()->setSourceType(SelectController::sourceFolder);
            controller()->loadPhotos(folder, files);
        });
    }));
    row->addWidget(Theme::label(QStringLiteral("或"), 16, Theme::faintText()));
    row->addWidget(startPanel(IconNames::xiangji, QStringLiteral("点击开启FTP边拍边选"), false, [this] {
        // A receiver that is already running is stopped before the dialog opens. It is only looked
        // up here; _openFtpDialog() registers one if there is none. Unlike switchToFtp(), this
        // path leaves the source type alone.
        if (FtpToolController *ftp = Registry::shared().find<FtpToolController>())
            ftp->stopServer();
        _openFtpDialog();
    }));
    row->addStretch(1);
    return centred(box);
}

// Stacks three alternatives in one column: the empty-folder text, the FTP guide and the camera
// hint. All are created here, and refreshPieces() then shows exactly one of them, so a new
// alternative needs its own condition there.
QWidget *SelectPage::noDataScreen()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->addStretch(1);
    _noPhotoText = Theme::label(QStringLiteral("该路径下还没有任何照片"), 14, Theme::faintText());
    column->addWidget(_noPhotoText, 0, Qt::AlignHCenter);

    _ftpGuide = new QWidget;
    _ftpGuide->setObjectName(QStringLiteral("ftpGuide"));
    _ftpGuide->setFixedSize(300, 204);
    _ftpGuide->setAttribute(Qt::WA_StyledBackground);
    // The rule is tied to the object name so that the border does not cascade to the labels inside
    // the guide.
    _ftpGuide->setStyleSheet(
        QStringLiteral("#ftpGuide { border: 1px solid %1; border-radius: 6px; }").arg(Theme::css(Theme::whiteAt(0.15))));
    auto *guide = new QVBoxLayout(_ftpGuide);
    guide->setContentsMargins(20, 16, 20, 16);
    guide->setSpacing(4);
    const QColor half(255, 255, 255, 128);
    // Each step: a status dot and its heading; the computer's turns green
    // once the receiver knows its address.
    const auto step = [&](const QString &heading) {
        auto *row = new QHBoxLayout;
        row->setSpacing(6);
        QLabel *dot = Theme::label(QStringLiteral("●"), 12, Theme::whiteAt(0.47));
        row->addWidget(dot, 0, Qt::AlignVCenter);
        row->addWidget(Theme::label(heading, 16, Theme::text()), 1);
        guide->addLayout(row);
        return dot;
    };
    _guideStatus = step(QStringLiteral("电脑设置"));
    guide->addWidget(Theme::label(QStringLiteral("请确保电脑已连接网络"), 12, half));
    guide->addSpacing(8);
    // The returned dot is dropped, so this step keeps its grey colour; only the first step's dot
    // is recoloured later.
    step(QStringLiteral("相机设置"));
    // These four lines start empty and get their text in refreshPieces(), which rewrites them on
    // each run.
    _guideAddress = Theme::label(QString(), 12, half);
    _guidePort = Theme::label(QString(), 12, half);
    _guideUser = Theme::label(QString(), 12, half);
    _guidePassword = Theme::label(QString(), 12, half);
    for (QLabel *line : {_guideAddress, _guidePort, _guideUser, _guidePassword})
        guide->addWidget(line);
    guide->addStretch(1);
    column->addWidget(_ftpGuide, 0, Qt::AlignHCenter);

    _cameraHint = new QWidget;
    auto *camera = new QVBoxLayout(_cameraHint);
    auto *icon = new IconFont(IconNames::xiangji, 60, QStringLiteral("#80FFFFFF"));
    camera->addWidget(icon, 0, Qt::AlignHCenter);
    QLabel *hint = Theme::label(QStringLiteral("尝试在相机中拍一张照片"), 14, half);
    hint->setObjectName(QStringLiteral("cameraHint"));
    camera->addWidget(hint, 0, Qt::AlignHCenter);
    column->addWidget(_cameraHint, 0, Qt::AlignHCenter);
    column->addStretch(1);
    return box;
}

void SelectPage::addSourceWidgets(QHBoxLayout *row)
{
    _source = new QPushButton;
    _source->setObjectName(QStringLiteral("sourceBox"));
    _source->setFixedHeight(34);
    _source->setFixedWidth(170);
    _source->setCursor(Qt::PointingHandCursor);
    _source->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; %2 padding: 0 10px; text-align: left; }")
                               .arg(Theme::fillStyle(Theme::whiteAt(0.06), 4), Theme::textStyle(Theme::faintText(), 12)));
    // The folder's path, or the camera's state with a red or green dot.
    auto *sourceRow = new QHBoxLayout(_source);
    sourceRow->setContentsMargins(10, 0, 10, 0);
    _sourceText = Theme::label(QString(), 12, Theme::faintText());
    _sourceText->setObjectName(QStringLiteral("sourceText"));
    // The label lies on top of the button, so without this it would be the target of the mouse
    // instead of _source.
    _sourceText->setAttribute(Qt::WA_TransparentForMouseEvents);
    // Rich text is needed for the coloured dot of the camera state. It also means that a plain
    // folder path has to be HTML-escaped before it is set, which refreshPieces() does.
    _sourceText->setTextFormat(Qt::RichText);
    sourceRow->addWidget(_sourceText, 1);
    connect(_source, &QPushButton::clicked, this, [this] {
        SelectController *c = controller();
        // In folder mode a click opens the folder, or does nothing if the platform offers no file
        // opener. In FTP mode it brings the dialog back. With no source the button is hidden.
        if (c->sourceType() == SelectController::sourceFolder && c->folderPath()) {
            if (platform::fileOpener())
                platform::fileOpener()->openPath(*c->folderPath());
        } else if (c->sourceType() == SelectController::sourceFtp) {
            _openFtpDialog();
        }
    });
    row->addWidget(_source);
    // The source menu: switching between a folder and the camera.
    _menu = new QPushButton;
    _menu->setObjectName(QStringLiteral("sourceMenu"));
    _menu->setIcon(IconFont::icon(IconNames::luanxu, 18, Theme::text().name()));
    _menu->setIconSize(QSize(18, 18));
    _menu->setFixedSize(40, 34);
    _menu->setCursor(Qt::PointingHandCursor);
    _menu->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; %2 } QPushButton:hover { %3 }")
                             .arg(Theme::fillStyle(Theme::whiteAt(0.06), 4), Theme::textStyle(Theme::text(), 16),
                                  Theme::fillStyle(Theme::whiteAt(0.12))));
    connect(_menu, &QPushButton::clicked, this, [this] { _openMenu(); });
    row->addWidget(_menu);

    // The settings are read once the page's pieces exist.
    LocalSelectSetting::load(this, [this](std::optional<LocalSelectSetting> setting, const CallStatus &status) {
        // Unread settings mark nothing; the bar tells, and each remark
        // dialog reads them again.
        if (!setting)
            return ReadFailedView::showErrorBar(status);
        // Until this answer arrives the page works with a default LocalSelectSetting. The grid is
        // repainted because its marking lambda reads _setting, and nothing else here would tell it
        // of the change.
        _setting = *setting;
        if (grid())
            grid()->viewport()->update();
    });
    connect(controller(), &SelectController::ftpTookOver, this, [this] { _ftpDialog.close(); });
}

void SelectPage::addActionWidgets(QHBoxLayout *row)
{
    _checkAll = button(QStringLiteral("全部勾选"), false, 80, 30);
    _checkAll->setObjectName(QStringLiteral("checkAll"));
    connect(_checkAll, &QPushButton::clicked, this, [this] { confirmCheckAll(); });
    row->addWidget(_checkAll);
    _export = button(QStringLiteral("导出选片"), true, 110, 30);
    _export->setObjectName(QStringLiteral("exportPicks"));
    connect(_export, &QPushButton::clicked, this, [this] { confirmExport(); });
    row->addWidget(_export);
}

// Holds no state of its own, so it can run after any change and as often as needed. It uses the
// widgets made by noDataScreen(), addSourceWidgets() and addActionWidgets() without null checks,
// so those must have run before it.
void SelectPage::refreshPieces()
{
    SelectController *c = controller();
    const bool anySelected = c->getSelectedCount() > 0;
    // Both buttons disappear at zero picks, so checking all photos is offered only once at least
    // one is picked.
    _checkAll->setVisible(anySelected);
    _export->setVisible(anySelected);
    _source->setVisible(c->sourceType() != SelectController::sourceNone);
    // The FTP controller is registered only in FTP mode. In the other modes it is merely looked up
    // and may be null, hence the checks on ftp further down.
    FtpToolController *ftp = _ftpTool(c->sourceType() == SelectController::sourceFtp);
    const int cameras = ftp ? int(ftp->connectedCameras().size()) : 0;
    if (c->sourceType() == SelectController::sourceFtp) {
        const QString state = cameras == 0 ? QStringLiteral("<span style=\"color:#F5483B;\">●</span> 相机已断开")
                                           : QStringLiteral("<span style=\"color:#00E64B;\">●</span> 相机已连接 %1")
                                                 .arg(cameras);
        _sourceText->setText(QStringLiteral("FTP&nbsp;&nbsp;|&nbsp;&nbsp;") + state);
        _source->setFixedWidth(170);
    } else if (c->folderPath()) {
        // As wide as the path, up to 300 with the path cut in its middle.
        const QString shown = _sourceText->fontMetrics().elidedText(*c->folderPath(), Qt::ElideMiddle, 270);
        // Escaped only after measuring and cutting: entities such as &amp; would distort the
        // width, and the cut could fall inside one.
        _sourceText->setText(shown.toHtmlEscaped());
        // The 26 covers the layout's two margins of 10 and 6 to spare. A path 200 pixels wide
        // gives 226, one of 100 gives 126 and is raised to 170, and one cut to 270 gives 296.
        _source->setFixedWidth(qBound(170, _sourceText->fontMetrics().horizontalAdvance(shown) + 26, 300));
    }
    // Having no source counts as not being in folder mode, so the guide or the hint is chosen
    // then, not the folder text.
    const bool folderMode = c->sourceType() == SelectController::sourceFolder;
    _noPhotoText->setVisible(folderMode);
    _ftpGuide->setVisible(!folderMode && cameras == 0);
    _cameraHint->setVisible(!folderMode && cameras > 0);
    const QString address = ftp ? ftp->ipAddress() : QString();
    _guideStatus->setStyleSheet(Theme::textStyle(address.isEmpty() ? Theme::whiteAt(0.47) : Theme::accent())
                                + QStringLiteral(" background: transparent;"));
    _guideAddress->setText(QStringLiteral("FTP服务器地址：")
                           + (address.isEmpty() ? QStringLiteral("请先完成电脑设置") : address));
    _guidePort->setText(QStringLiteral("FTP端口：") + (ftp ? QString::number(ftp->port()) : QString()));
    _guideUser->setText(QStringLiteral("FTP用户名：") + (ftp ? ftp->username() : QString()));
    _guidePassword->setText(QStringLiteral("FTP密码：") + (ftp ? ftp->password() : QString()));
    // Photos the camera put in sub-folders are not in the grid: the page
    // says how many and where.
    const QMap<QString, int> below = c->subfolderPhotos();
    QString notice;
    if (!below.isEmpty()) {
        // The count runs over every sub-folder, while only the first three in the map's key order
        // are named.
        int count = 0;
        QStringList where;
        for (auto it = below.cbegin(); it != below.cend(); ++it) {
            count += it.value();
            if (where.size() < 3)
                where << QStringLiteral("%1（%2 张）").arg(it.key()).arg(it.value());
        }
        // Gives the number of all folders, not of the unnamed rest. With five folders holding 2,
        // 1, 4, 3 and 5 photos the notice says 15 photos, names three folders and ends with 5.
        if (below.size() > where.size())
            where << QStringLiteral("等 %1 个文件夹").arg(below.size());
        notice = QStringLiteral("保存文件夹的子文件夹中另有 %1 张照片，不在此列出：%2。"
                                "这里只列出直接存入保存文件夹的照片")
                     .arg(count)
                     .arg(where.join(QStringLiteral("、")));
    }
    noticeLine()->setText(notice);
    noticeLine()->setVisible(!notice.isEmpty());
    if (grid())
        grid()->viewport()->update();
}

// Called by the constructor when the controller was already registered. The page is marked open
// for any source, but the receiver is touched only in FTP mode with a known folder.
void SelectPage::_initFtp()
{
    SelectController *c = controller();
    c->setPageOpen(true);
    if (c->sourceType() != SelectController::sourceFtp || !c->folderPath())
        return;
    // Back on the page in FTP mode: the receiver starts again on the same
    // folder, and its start re-imports it keeping the picks.
    FtpToolController *ftp = _ftpTool(true);
    // The destructor cleared this directory, so it has to be set again before the server starts.
    ftp->setSaveDirectory(*c->folderPath());
    // A receiver still running is stopped first, so that startServer() below makes a real new
    // start and not a call on a running server.
    if (ftp->isRunning())
        ftp->stopServer();
    ftp->startServer();
}

// Connects once per controller object. Without the comparison with _ftpFollowed each refresh would
// add another connection, and one change would then run refresh() many times. If the controller is
// destroyed the QPointer turns null, so a successor is followed in its turn.
FtpToolController *SelectPage::_ftpTool(bool create)
{
    FtpToolController *ftp = create ? FtpToolController::findOrPut() : Registry::shared().find<FtpToolController>();
    if (ftp && ftp != _ftpFollowed) {
        // Cameras coming and going show in the source box and the guide.
        _ftpFollowed = ftp;
        connect(ftp, &FtpToolController::changed, this, &SelectPage::refresh);
    }
    return ftp;
}

// The controller is registered and followed before the dialog appears, so changes made from the
// dialog reach the page. Closing the earlier handle first keeps this page to one FTP dialog; on
// the first call that handle is still a default one.
void SelectPage::_openFtpDialog()
{
    _ftpTool(true);
    _ftpDialog.close();
    _ftpDialog = ViewUtil::showMyDialog(this, new FtpDialog);
}

void SelectPage::_openMenu()
{
    QList<MenuFlyoutItem> items;
    if (controller()->sourceType() == SelectController::sourceFolder) {
        items.append(MenuFlyoutItem::entry(QStringLiteral("重新选择文件夹"), [this] { changeDir(); }));
        items.append(MenuFlyoutItem::entry(QStringLiteral("切换为FTP边拍边选"), [this] { switchToFtp(); }));
    } else {
        items.append(MenuFlyoutItem::entry(QStringLiteral("切换为本地文件夹选片"), [this] { changeDir(); }));
    }
    MenuFlyout::open(_menu, items);
}

// Confirming only opens the folder chooser. The source type, the receiver and the photos change in
// the chooser's callback, not before.
void SelectPage::changeDir()
{
    ConfirmDialogOptions options;
    options.content = QStringLiteral("重选之后，当前选片数据将被清除。\n请确认已经导出选片记录。");
    options.callback = [this] {
        chooseFolder([this](const QString &folder, const QStringList &files) {
            SelectController *c = controller();
            if (c->sourceType() == SelectController::sourceFtp) {
                // Set before the receiver stops: a changed signal from the stop leads to
                // refresh(), which then already sees folder mode and does not report a
                // disconnected camera.
                c->setSourceType(SelectController::sourceFolder);
                if (FtpToolController *ftp = Registry::shared().find<FtpToolController>()) {
                    ftp->setSaveDirectory(QString());
                    ftp->stopServer();
                }
            }
            c->setSourceType(SelectController::sourceFolder);
            c->loadPhotos(folder, files);
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定重新选择文件夹吗？"), options);
}

// The source type changes on confirmation, before the dialog opens. If the dialog is then closed,
// the page stays in FTP mode, and a click on the source box opens the dialog again.
void SelectPage::switchToFtp()
{
    ConfirmDialogOptions options;
    options.content = QStringLiteral("切换之后，当前选片数据将被清除。\n请确认已经导出选片记录。");
    options.callback = [this] {
        controller()->setSourceType(SelectController::sourceFtp);
        _openFtpDialog();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定切换为FTP吗？"), options);
}

void SelectPage::confirmCheckAll()
{
    ConfirmDialogOptions options;
    options.content = QStringLiteral("将所有照片设为已选");
    options.callback = [this] { controller()->checkAll(); };
    ViewUtil::showConfirmDialog(this, QStringLiteral("是否确定勾选所有照片？"), options);
}

// The count in the text is fixed when the dialog is built, whereas the list of picks is read when
// the export is confirmed. The returned handle lets the caller close the dialog as well.
DialogHandle SelectPage::confirmExport()
{
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(28, 28, 28, 24);
    column->setSpacing(12);
    QLabel *title = Theme::label(QStringLiteral("是否确认导出？"), 18, Theme::text());
    QFont bold = title->font();
    bold.setWeight(QFont::DemiBold);
    title->setFont(bold);
    column->addWidget(title);
    QLabel *count = Theme::label(QStringLiteral("当前已选 <span style=\"color:#00E64B;\"> %1 </span>张；")
                             .arg(controller()->getSelectedCount()), 14, Theme::secondaryText());
    count->setTextFormat(Qt::RichText);
    column->addWidget(count);
    column->addWidget(Theme::label(QStringLiteral("需要加片请点击继续选片"), 14, Theme::secondaryText()));
    column->addSpacing(12);
    auto *buttons = new QHBoxLayout;
    QPushButton *more = MessageDialog::makeButton(QStringLiteral("继续选片"), false, 38);
    QPushButton *ok = MessageDialog::makeButton(QStringLiteral("确认导出"), true, 38);
    ok->setObjectName(QStringLiteral("exportConfirm"));
    buttons->addWidget(more);
    buttons->addWidget(ok);
    column->addLayout(buttons);
    CommonDialogOptions options;
    options.maxWidth = 356;
    options.showTitleBar = false;
    auto *dialog = new CommonDialog(body, options);
    dialog->setObjectName(QStringLiteral("exportConfirmDialog"));
    dialog->setFixedWidth(356);
    // Shared because both click handlers outlive this function and close the dialog through the
    // same handle.
    auto handle = std::make_shared<DialogHandle>(ViewUtil::showMyDialog(this, dialog));
    connect(more, &QPushButton::clicked, body, [handle] { handle->close(); });
    connect(ok, &QPushButton::clicked, this, [this, handle] {
        // The confirmation is closed first so that it does not stay open beside the extraction
        // dialog. A missing folder path is passed on as an empty string.
        handle->close();
        const SelectController *c = controller();
        FilterToolDialog::openForPicks(this, c->selectedPhotoList(), c->folderPath().value_or(QString()));
    });
    return *handle;
}

void SelectPage::closeRequested()
{
    // The question depends on loaded photos, not on picks: with photos but nothing selected it is
    // still asked, and with no photos the page closes at once.
    if (controller()->photoList().isEmpty()) {
        closePage();
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("数据已缓存，再次进入可继续选片。\n若彻底退出Vantrel，选片数据将会被清除。");
    options.cancelText = QStringLiteral("继续选片");
    options.confirmText = QStringLiteral("确认退出");
    options.callback = [this] { closePage(); };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确认退出选片吗？"), options);
}

void SelectPage::openViewer(bool selectedOnly, int position)
{
    // Without a shared router the request is dropped silently.
    if (Router *router = Router::shared())
        router->push(selectedOnly ? selectedGalleryRoute() : galleryRoute(), {{QStringLiteral("index"), position}});
}

} // namespace vantrel
