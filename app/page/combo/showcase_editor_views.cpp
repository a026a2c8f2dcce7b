/*
 * Provides the widgets of the showcase editors: the page with its title bar and its close, save
 * and share flows, the pane that divides the width, the photo view, and the frame around the
 * settings form. The page gets its ShowcaseEditorController in _build(), while the two views ask
 * editor() for it when they need it and cope with getting none. User actions go to the controller,
 * and its signals bring the widgets up to date again. The settings tab and the pane talk over the
 * event bus: the tab emits the kind's expand event, and the pane flips its layout and tells both
 * views. Dialogs and file pickers answer later, so their callbacks hold guarded pointers and test
 * them first.
 */
#include "page/combo/showcase_editor_views.h"

#include "controller/combo/showcase_editor_controller.h"
#include "model/showcase_photo.h"
#include "page/combo/combo_dialogs.h"
#include "page/combo/combo_phone_view.h"
#include "page/combo/kept_widgets.h"
#include "page/combo/showcase_form.h"
#include "page/project/project_cover_cache.h"
#include "page/upload/upload_overlay.h"
#include "platform/file_dialogs.h"
#include "platform/file_drop_target.h"
#include "platform/platform_services.h"
#include "platform/router.h"
#include "utils/clock.h"
#include "utils/common_util.h"
#include "utils/file_util.h"
#include "widget/clear_layout.h"
#include "widget/common_button.h"
#include "widget/flow_layout.h"
#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/home_btn.h"
#include "widget/plain_scroll_area.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/rebuild_keeper.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/window_buttons/my_move_window.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel {

namespace {

// The radius is in the same pixels as the side: for a side of 25, a radius of 12.5 gives a full
// circle and 0 keeps square corners.
QPixmap showcaseRoundedCover(const QPixmap &source, int side, qreal radius)
{
    QPixmap round(side, side);
    round.fill(Qt::transparent);
    QPainter painter(&round);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(0, 0, side, side, radius, radius);
    painter.setClipPath(path);
    painter.drawPixmap(0, 0, side, side, source);
    return round;
}

// On macOS Qt reports Command as ControlModifier and Control as MetaModifier, so testing both bits
// accepts either key there.
bool showcaseHeldControl(Qt::KeyboardModifiers modifiers)
{
    // Either side's Control or Command counts.
    return modifiers & (Qt::ControlModifier | Qt::MetaModifier);
}

} // namespace

// --- page ------------------------------------------------------------------------

ShowcaseEditorPage::ShowcaseEditorPage(const ShowcaseEditorKind &kind, QWidget *parent) : QWidget(parent), _kind(kind)
{
    // The kind's name starts the object names throughout the page. No controls are made here;
    // _build() adds them once the controller and the pane exist.
    setObjectName(kind.name + QStringLiteral("Page"));
    setAutoFillBackground(true);
}

ShowcaseEditorPage::~ShowcaseEditorPage() = default;

// Meant to run once per page: it installs the page's layout and makes plain connections, which a
// second call would double. The pane passes to the stacked widget, which owns it from then on.
void ShowcaseEditorPage::_build(ShowcaseEditorController *editor, const QString &badgeText, qreal coverRadius,
                                QWidget *pane)
{
    _editor = editor;
    _coverRadius = coverRadius;
    const QString &name = _kind.name;
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QWidget;
    bar->setObjectName(name + QStringLiteral("TitleBar"));
    bar->setFixedHeight(44);
    // A plain QWidget paints a stylesheet background only with this attribute. The selector by
    // object name keeps the colour from spreading to the labels and buttons in the bar.
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(bar->objectName(), Theme::fillStyle(Theme::paneBackground())));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 40, 0);
    row->setSpacing(8);
    auto *home = new HomeBtn;
    home->setObjectName(name + QStringLiteral("Home"));
    home->closeWith([this] { requestClose(); });
    row->addWidget(home);
    _cover = new QLabel;
    _cover->setFixedSize(25, 25);
    row->addWidget(_cover);
    _title = Theme::label(QString(), 14, Qt::white);
    _title->setObjectName(name + QStringLiteral("PageTitle"));
    row->addWidget(_title);
    auto *badge = new QLabel(badgeText);
    badge->setFont(Theme::font(10));
    badge->setStyleSheet(QStringLiteral("QLabel { color: %1; border: 1px solid %1; border-radius: 3px; padding: 0 4px; }")
                             .arg(Theme::accent().name()));
    badge->setFixedHeight(16);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    // The only item with a stretch, so the drag area takes the width left between the badge and
    // the buttons and pushes the buttons to the right.
    row->addWidget(new MyMoveWindow(bar), 1);
    auto *share = new CommonButton(QStringLiteral("分享"), nullptr, [this] { requestShare(); }, 30);
    share->setObjectName(name + QStringLiteral("ShareButton"));
    row->addWidget(share);
    _save = new CommonButton(QStringLiteral("保存"), nullptr, [this] { requestSave(); }, 30);
    _save->setObjectName(name + QStringLiteral("SaveButton"));
    row->addWidget(_save);
    column->addWidget(bar);

    // _sync() picks the pages by number, so the order in which they are added is fixed: ring 0,
    // pane 1, failed view 2.
    _body = new QStackedWidget;
    auto *ringBox = new QWidget;
    (new QVBoxLayout(ringBox))->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    _body->addWidget(ringBox);
    _body->addWidget(pane);
    // A read that failed: its reason and "重新加载", in place of a form
    // that would show (and save) what was not read.
    _failed = new ReadFailedView([this] { _editor->reloadFailed(); });
    _failed->setObjectName(name + QStringLiteral("ReadFailed"));
    _body->addWidget(_failed);
    UploadOverlay::reserveRoom(_body);
    column->addWidget(_body, 1);

    // _sync() reads everything afresh from the editor and takes nothing from the signal, so one
    // slot serves record changes, the edited state and covers that arrive late.
    connect(_editor, &ShowcaseEditorController::changed, this, &ShowcaseEditorPage::_sync);
    connect(_editor, &ShowcaseEditorController::editedChanged, this, &ShowcaseEditorPage::_sync);
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, &ShowcaseEditorPage::_sync);
    // Called by hand because the editor may have finished loading before these connections were
    // made.
    _sync();
}

// Deletes the stack at once together with its pages, among them the pane and the failed view.
// _failed is left dangling, which is why _sync() tests _body before it touches either. Because the
// deletion is immediate, this must not run from a handler of a widget inside the body.
void ShowcaseEditorPage::_dropBody()
{
    delete _body;
    _body = nullptr;
}

void ShowcaseEditorPage::_sync()
{
    if (!_editor)
        return;
    _title->setText(_editor->recordTitle());
    // The button shows only while there are edits. After a failed read it is also disabled, so
    // that a record that was not read cannot be saved over.
    _save->setVisible(_editor->isEdited());
    _save->setEnabled(!_editor->readFailed());
    const qreal ratio = ViewUtil::getPxRatio(this);
    // The wanted pixel size is cut to an int: at a ratio of 1.5, 25 becomes 37.
    const QPixmap cover = ProjectCoverCache::shared().picture(_editor->recordCover(), QSize(25, 25), int(25 * ratio));
    // A cover that is not there yet clears the label, so the picture of an earlier state does not
    // stay behind.
    _cover->setPixmap(cover.isNull() ? QPixmap() : showcaseRoundedCover(cover, 25, _coverRadius));
    if (_body && _editor->readFailed())
        _failed->setStatus(_editor->readFailure());
    // The order of the tests matters: loading or reloading comes first, so a retry after a failure
    // shows the ring even while readFailed() is still true.
    if (_body)
        _body->setCurrentIndex(_editor->isLoading() || _editor->isReloading() ? 0
                               : _editor->readFailed()                       ? 2
                                                                             : 1);
}

// Pops only while this page is the current one. A save can end after the user has moved on, and
// popping then would take away a different page.
void ShowcaseEditorPage::_closePage()
{
    Router *router = Router::shared();
    if (router && router->currentPage() == this)
        router->pop();
}

// With unsaved edits the cancel button is an action of its own, not a way back: it closes the page
// and drops the edits. The confirm button saves first.
void ShowcaseEditorPage::requestClose()
{
    if (!_editor->isEdited()) {
        _closePage();
        return;
    }
    QPointer<ShowcaseEditorPage> self = this;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("你修改了%1但尚未保存").arg(_kind.noun);
    options.cancelText = QStringLiteral("仅关闭");
    options.confirmText = QStringLiteral("保存并关闭");
    options.cancelCallback = [self] {
        if (self)
            self->_closePage();
    };
    options.callback = [self] {
        if (!self)
            return;
        // The same checks as "保存" before anything is sent.
        self->_editor->save([self](WriteEnding ending) {
            // A save that was not carried out leaves the page open with its edits. The page is
            // tested again because the save ends later than the click that began it.
            if (self && carriedOut(ending))
                self->_closePage();
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定关闭该页面吗？"), std::move(options));
}

// No callback is needed: the button follows the editor through editedChanged and _sync().
void ShowcaseEditorPage::requestSave()
{
    _editor->save({});
}

void ShowcaseEditorPage::requestShare()
{
    // Tested first, so without the right to manage neither the confirm dialog nor the code is
    // opened.
    if (!_editor->mayManage())
        return;
    QPointer<ShowcaseEditorPage> self = this;
    // Shared by three ways in: nothing edited, sharing without saving, and a save that was carried
    // out. It holds the guarded pointer itself, so it can be passed on as a bare callback.
    const auto openCode = [self] {
        if (self)
            self->_openCode();
    };
    if (!_editor->isEdited()) {
        openCode();
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("你修改了%1但尚未保存").arg(_kind.noun);
    options.cancelText = QStringLiteral("仅分享");
    options.confirmText = QStringLiteral("保存并分享");
    options.cancelCallback = openCode;
    options.callback = [self, openCode] {
        if (!self)
            return;
        self->_editor->save([self, openCode](WriteEnding ending) {
            if (self && carriedOut(ending))
                openCode();
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定分享该%1吗？").arg(_kind.noun), std::move(options));
}

// --- pane ------------------------------------------------------------------------

ShowcaseDetailPane::ShowcaseDetailPane(const ShowcaseEditorKind &kind, ShowcasePhoneView *phone,
                                       ShowcaseSettingsView *settings, int settingsWidth, QWidget *parent)
    : QWidget(parent), _settingsWidth(settingsWidth), _phone(phone), _settings(settings)
{
    setObjectName(kind.name + QStringLiteral("DetailPane"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(_phone);
    row->addWidget(_settings);
    // The event carries no state; each one flips the pane. Two in a row therefore bring the old
    // layout back.
    _listener = bus().on(kind.expandEvent, [this](const QVariant &) {
        _expanded = !_expanded;
        _layout();
    }, this);
    _layout();
}

ShowcaseDetailPane::~ShowcaseDetailPane()
{
    // The handler captures this pane, so it has to leave the bus before the pane is gone.
    bus().off(_listener);
}

// One side gets a fixed width without stretch and the other takes the rest. Expanded, the photos
// grow and the settings keep _settingsWidth; otherwise the photos keep narrowWidth and the
// settings grow.
void ShowcaseDetailPane::_layout()
{
    // The cast is unchecked and relies on the constructor having installed a QHBoxLayout. The
    // stretch indexes below rely on its order as well: 0 is the phone view, 1 the settings.
    auto *row = static_cast<QHBoxLayout *>(layout());
    _phone->setExpanded(_expanded);
    _settings->setExpanded(_expanded);
    if (_expanded) {
        // setFixedWidth() sets both the minimum and the maximum, so both must be lifted here;
        // otherwise the view would stay at the narrow width of the other mode.
        _phone->setMinimumWidth(0);
        _phone->setMaximumWidth(QWIDGETSIZE_MAX);
        _settings->setFixedWidth(_settingsWidth);
        row->setStretch(0, 1);
        row->setStretch(1, 0);
    } else {
        _phone->setFixedWidth(ShowcasePhoneView::narrowWidth);
        _settings->setMinimumWidth(0);
        _settings->setMaximumWidth(QWIDGETSIZE_MAX);
        row->setStretch(0, 0);
        row->setStretch(1, 1);
    }
}

// --- phone view ------------------------------------------------------------------

ShowcasePhoneView::ShowcasePhoneView(const ShowcaseEditorKind &kind, const Look &look,
                                     std::function<ShowcaseEditorController *()> find, QWidget *parent)
    : QWidget(parent), _find(std::move(find)), _look(look)
{
    const QString &name = kind.name;
    setObjectName(name + QStringLiteral("PhoneView"));
    // Without a focus policy keyPressEvent() would not get the keys for selecting all, deleting
    // and previewing.
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#%1 { %2 }").arg(objectName(), Theme::fillStyle(Theme::canvasBackground())));
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    QScrollArea *scroll = plainScrollArea();
    outer->addWidget(scroll);
    auto *content = new QWidget;
    content->setObjectName(name + QStringLiteral("PhoneContent"));
    content->setStyleSheet(QStringLiteral("#%1 { background: transparent; }").arg(content->objectName()));
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(30, 20, 30, 30);
    column->setSpacing(12);
    scroll->setWidget(content);

    auto *coverHead = new QHBoxLayout;
    coverHead->addWidget(Theme::label(QStringLiteral("封面"), 15, Theme::text(), true));
    coverHead->addStretch(1);
    _coverToggle = Theme::label(QString(), 13, Theme::secondaryText());
    _coverToggle->setObjectName(name + QStringLiteral("CoverToggle"));
    _coverToggle->setCursor(Qt::PointingHandCursor);
    // A QLabel has no clicked signal; eventFilter() turns the mouse release on it into the toggle.
    _coverToggle->installEventFilter(this);
    coverHead->addWidget(_coverToggle);
    column->addLayout(coverHead);

    _coverBox = new QWidget;
    _coverColumn = new QVBoxLayout(_coverBox);
    _coverColumn->setContentsMargins(0, 0, 0, 0);
    column->addWidget(_coverBox);

    _addPhotoHead(column, name, look);

    _grid = new ComboPhotoGrid;
    _grid->setObjectName(name + QStringLiteral("PhotoGrid"));
    _grid->setAddTile(look.addGlyph, look.addText);
    // The connections are made only here, so the controller must be findable when the view is
    // constructed. A view built earlier would get no source and no updates.
    if (ShowcaseEditorController *c = editor()) {
        _grid->setSource(c, c);
        // Qt calls slots in the order of connection, so on photosChanged the grid has reloaded
        // before _sync() sets the count and repaints.
        connect(c, &ShowcaseEditorController::photosChanged, _grid, &ComboPhotoGrid::reload);
        connect(c, &ShowcaseEditorController::changed, this, &ShowcasePhoneView::_sync);
        connect(c, &ShowcaseEditorController::photosChanged, this, &ShowcasePhoneView::_sync);
    }
    column->addWidget(_grid);
    column->addStretch(1);

    connect(_grid, &ComboPhotoGrid::photoClicked, this, [this](int index, Qt::KeyboardModifiers modifiers) {
        // Takes the keyboard focus from wherever it was, a settings box for example, so that the
        // keys that follow act on the photos.
        setFocus();
        // The time is passed in, so the double click test depends only on its arguments and the
        // last tap.
        clickPhoto(index, modifiers, Clock::now().toMSecsSinceEpoch());
    });
    connect(_grid, &ComboPhotoGrid::moved, this, [this](int from, int to) {
        if (ShowcaseEditorController *c = editor())
            c->reorder(from, to);
    });
    connect(_grid, &ComboPhotoGrid::addClicked, this, [this](const QPoint &globalPos) { openAddMenu(globalPos); });
    connect(_grid, &ComboPhotoGrid::menuRequested, this, &ShowcasePhoneView::openPhotoMenu);

    auto *drops = new FileDropTarget(this);
    connect(drops, &FileDropTarget::dropped, this, [this](const QStringList &paths) {
        ShowcaseEditorController *c = editor();
        // The right is tested before any dropped folder is read.
        if (!c || !c->mayManage())
            return;
        const QStringList files = droppedImages(paths);
        if (!files.isEmpty())
            showUploadingDialog(files);
    });
    // An arrived picture only concerns the cover here, so the count and the toggle are left alone.
    connect(&ProjectCoverCache::shared(), &ProjectCoverCache::ready, this, [this] { _syncCover(); });
}

void ShowcasePhoneView::_addPhotoHead(QVBoxLayout *column, const QString &name, const Look &look)
{
    auto *photoHead = new QHBoxLayout;
    photoHead->addWidget(Theme::label(look.photoHeading, 15, Theme::text(), true));
    auto *sort = new QPushButton(look.sortText);
    sort->setObjectName(name + QStringLiteral("SortByName"));
    sort->setToolTip(QStringLiteral("按文件名排序"));
    sort->setFixedHeight(24);
    sort->setMinimumWidth(24);
    sort->setCursor(Qt::PointingHandCursor);
    sort->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                        " font-size: 13px; padding: 0 4px; min-width: 0; }"
                                        " QPushButton:hover { color: %2; }")
                            .arg(Theme::css(Theme::whiteAt(0.78)), Theme::css(Theme::accent())));
    connect(sort, &QPushButton::clicked, this, [this] {
        QPointer<ShowcasePhoneView> self = this;
        ConfirmDialogOptions options;
        options.content = QStringLiteral("将按文件名升序排列");
        options.callback = [self] {
            // The confirmation comes later, so both the view and its controller are looked up
            // again at that moment.
            ShowcaseEditorController *c = self ? self->editor() : nullptr;
            if (!c)
                return;
            c->reorderByName();
        };
        ViewUtil::showConfirmDialog(this, QStringLiteral("是否确定按文件名排序"), std::move(options));
    });
    photoHead->addWidget(sort);
    photoHead->addStretch(1);
    _count = Theme::label(QString(), 12, Theme::disabledText());
    _count->setObjectName(name + QStringLiteral("PhotoCount"));
    photoHead->addWidget(_count);
    column->addLayout(photoHead);
}

ShowcasePhoneView::~ShowcasePhoneView() = default;

// Expanded, each 140 pixels beyond the first 690 give a column, rounded down: a window of 1920
// gives 1230 / 140 = 8. A window of 800 gives 0, which is raised to 1, as is a negative result.
// Collapsed, the number is 2 whatever the width.
int ShowcasePhoneView::columnsFor(bool expanded, int windowWidth)
{
    return expanded ? std::max(1, (windowWidth - 690) / 140) : 2;
}

void ShowcasePhoneView::setExpanded(bool expanded)
{
    _expanded = expanded;
    // Goes by the window's width, not the view's own. Before the view sits in its final window,
    // window() returns the topmost parent so far; resizeEvent() works the number out again later.
    _grid->setColumns(columnsFor(_expanded, window()->width()));
}

void ShowcasePhoneView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _grid->setColumns(columnsFor(_expanded, window()->width()));
}

void ShowcasePhoneView::_sync()
{
    ShowcaseEditorController *c = editor();
    if (!c)
        return;
    // The stored count, not the number of photos listed.
    _count->setText(_look.countText.arg(c->storedPhotoCount()));
    // Whether the cover is open is kept in the controller, so the label and the box are both set
    // from there and cannot disagree.
    _coverToggle->setText(c->showCover ? QStringLiteral("收起 \u02C4") : QStringLiteral("展开 \u02C5"));
    _coverBox->setVisible(c->showCover);
    _syncCover();
    // The controller holds what the grid shows, so the grid is repainted even when no photo came
    // or went.
    _grid->viewport()->update();
}

// Returns true only when the click completed a double click and opened the viewer. The limit is
// inclusive: after a click at 1000, one at 1000 + doubleClickMs on the same photo still counts,
// and one a millisecond later does not.
bool ShowcasePhoneView::clickPhoto(int index, Qt::KeyboardModifiers modifiers, qint64 nowMs)
{
    ShowcaseEditorController *c = editor();
    const ShowcasePhoto *photo = c ? c->photoAt(index) : nullptr;
    if (!photo)
        return false;
    // Taps are compared by id, not by index, so two clicks on one place do not pair up when a
    // reorder has put another photo there.
    const qint64 id = photo->id;
    const bool twice = c->lastTapPhotoId == id && nowMs - c->lastTapTime <= doubleClickMs;
    // Stored before the branch, so a third quick click pairs with the second and opens the viewer
    // again.
    c->lastTapTime = nowMs;
    c->lastTapPhotoId = id;
    if (twice) {
        // The second click takes the plain selection whatever keys are held, since this branch
        // returns before the modifiers are read.
        c->select(index);
        openViewer(index);
        return true;
    }
    // With Control and Shift both held, Control wins.
    if (showcaseHeldControl(modifiers))
        c->selectMulti(index);
    else if (modifiers & Qt::ShiftModifier)
        c->selectContinuously(index);
    else
        c->select(index);
    return false;
}

// Collects the images from a drop in the order of the paths. A dropped folder is read one level
// deep and gives its files sorted by name; its subfolders are not entered. Files are judged by
// name alone, and a path that is neither a folder nor a file is passed over.
QStringList ShowcasePhoneView::droppedImages(const QStringList &paths)
{
    QStringList files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            const QFileInfoList entries = QDir(path).entryInfoList(QDir::Files, QDir::Name);
            for (const QFileInfo &entry : entries)
                if (CommonUtil::isValidJpgFile(entry.fileName()))
                    files << entry.absoluteFilePath();
        } else if (info.isFile() && CommonUtil::isValidJpgFile(info.fileName())) {
            files << info.absoluteFilePath();
        }
    }
    return files;
}

void ShowcasePhoneView::showUploadingDialog(const QStringList &files)
{
    ShowcaseEditorController *c = editor();
    if (!c)
        return;
    // Gathers the names of the photos already listed, so that withoutDuplicates() can test each
    // new file against a set.
    QSet<QString> names;
    for (int i = 0, n = c->photoCount(); i < n; ++i)
        names.insert(c->photoAt(i)->originalName);
    const QStringList kept = withoutDuplicates(this, files, names);
    // When every file was filtered out no dialog opens; the bar shown by withoutDuplicates() is
    // the only answer.
    if (!kept.isEmpty())
        _openUploadDialog(kept);
}

// Drops each file whose name is already in `names` and tells the user how many went. Files are
// compared with that set, not with one another.
QStringList ShowcasePhoneView::withoutDuplicates(QWidget *view, const QStringList &files, const QSet<QString> &names)
{
    QStringList kept;
    int duplicates = 0;
    for (const QString &file : files) {
        // Compares the part after the last slash, with case: "a/b/IMG_1.jpg" is looked up as
        // "IMG_1.jpg". Without a slash lastIndexOf() gives -1, so mid(0) takes the whole string.
        if (names.contains(file.mid(file.lastIndexOf(QLatin1Char('/')) + 1)))
            ++duplicates;
        else
            kept << file;
    }
    if (duplicates > 0)
        ViewUtil::showInfoBar(view, {}, QStringLiteral("已为你过滤掉%1张重复照片").arg(duplicates),
                              InfoBarSeverity::warning);
    return kept;
}

void ShowcasePhoneView::openAddMenu(const QPoint &globalPos)
{
    ShowcaseEditorController *c = editor();
    if (!c || !c->mayManage())
        return;
    QPointer<ShowcasePhoneView> self = this;
    // The overload does the choosing; this one adds the right to manage and sends the files on
    // through the duplicate test.
    openAddMenu(this, globalPos, _look.addFilterName, [self](const QStringList &files) {
        if (self)
            self->showUploadingDialog(files);
    });
}

// Works with any widget and needs no editor. Both entries call `chosen` only with files in the
// list, so the callback does not have to handle an empty one.
void ShowcasePhoneView::openAddMenu(QWidget *view, const QPoint &globalPos, const QString &filterName,
                                    std::function<void(const QStringList &files)> chosen)
{
    QPointer<QWidget> self = view;
    QList<MenuFlyoutItem> items;
    items << MenuFlyoutItem::entry(QStringLiteral("选择文件夹"), [self, chosen] {
        FileDialogs *dialogs = platform::fileDialogs();
        if (!self || !dialogs)
            return;
        dialogs->openFolder(QStringLiteral("选择文件夹"), {}, self, [self, chosen](const QString &folder) {
            // An empty folder means nothing was picked; it ends here, before the loading notice is
            // shown.
            if (!self || folder.isEmpty())
                return;
            const DialogHandle loading =
                ViewUtil::showLoading(QStringLiteral("正在从 ") + folder + QStringLiteral(" 中加载图片..."));
            FileUtil::getAllJpegFiles(folder, self, [self, chosen, loading](const FileUtil::Scan &scan) {
                // Comes before the test for the view, so that a view that has gone in the meantime
                // does not leave the loading notice open.
                ViewUtil::hideLoading(loading);
                if (!self)
                    return;
                if (scan.files.isEmpty())
                    ViewUtil::showInfoBar(self, {}, QStringLiteral("未找到任何JPG或PNG格式的图片文件"),
                                          InfoBarSeverity::warning);
                else
                    chosen(scan.files);
            });
        });
    });
    items << MenuFlyoutItem::entry(QStringLiteral("选择照片"), [self, chosen, filterName] {
        FileDialogs *dialogs = platform::fileDialogs();
        if (!self || !dialogs)
            return;
        OpenFilesOptions options;
        options.filters = {{filterName, {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png")}}};
        dialogs->openFiles(options, self, [self, chosen](const QStringList &paths) {
            // Checked before `chosen` runs: the view may have gone while the picker was open, and
            // an empty list means that nothing was picked.
            if (self && !paths.isEmpty())
                chosen(paths);
        });
    });
    openMenuAt(view, globalPos, items);
}

void ShowcasePhoneView::openMenuAt(QWidget *view, const QPoint &globalPos, const QList<MenuFlyoutItem> &items)
{
    FlyoutOptions options;
    // The flyout is placed in window coordinates, so the global point is mapped to the window and
    // not to the view. A distance of 0 puts the menu right at that point.
    options.at = view->window()->mapFromGlobal(globalPos);
    options.distance = 0;
    options.barrierColor = QColor(0, 0, 0, 26);
    MenuFlyout::open(view, items, options);
}

// Empty here. Whatever is added to the list at this point lands between "置顶" and "删除" in the photo
// menu.
void ShowcasePhoneView::_addMenuItems(int, QList<MenuFlyoutItem> &) {}

void ShowcasePhoneView::openPhotoMenu(int index, const QPoint &globalPos)
{
    ShowcaseEditorController *c = editor();
    const ShowcasePhoto *photo = c ? c->photoAt(index) : nullptr;
    if (!photo)
        return;
    // Kept as a value for the "置顶" entry: the id still names this photo if the order has changed
    // by the time the entry is chosen.
    const qint64 id = photo->id;
    // A photo that is already selected leaves the selection as it is, so the menu's delete covers
    // the whole group. Any other photo is selected first, so that delete does not act on photos
    // the menu was not opened on.
    if (!c->isSelected(index))
        c->select(index);
    QPointer<ShowcasePhoneView> self = this;
    QList<MenuFlyoutItem> items;
    items << MenuFlyoutItem::entry(QStringLiteral("预览"), [self, index] {
        if (self)
            self->openViewer(index);
    });
    items << MenuFlyoutItem::entry(QStringLiteral("置顶"), [self, id] {
        if (ShowcaseEditorController *c = self ? self->editor() : nullptr)
            c->reorderToTop(id);
    });
    _addMenuItems(index, items);
    items << MenuFlyoutItem::entry(QStringLiteral("删除"), [self] {
        if (self)
            self->_confirmDelete();
    });
    openMenuAt(this, globalPos, items);
}

// Used by the menu and by the Delete key. The selection is read when the user confirms, not when
// the dialog opens.
void ShowcasePhoneView::_confirmDelete()
{
    QPointer<ShowcasePhoneView> self = this;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("注意：删除后无法找回！");
    options.callback = [self] {
        if (ShowcaseEditorController *c = self ? self->editor() : nullptr)
            c->deleteSelected();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定删除吗？"), std::move(options));
}

bool ShowcasePhoneView::eventFilter(QObject *watched, QEvent *event)
{
    ShowcaseEditorController *c = editor();
    if (c && watched == _coverToggle && event->type() == QEvent::MouseButtonRelease) {
        c->showCover = !c->showCover;
        // showCover is a plain field and setting it tells nobody, so refresh() has to follow for
        // the label and the box to change.
        c->refresh();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ShowcasePhoneView::keyPressEvent(QKeyEvent *event)
{
    ShowcaseEditorController *c = editor();
    if (!c) {
        // The base class ignores keys it does not use, which lets them travel on to the parent
        // widget.
        QWidget::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_A && showcaseHeldControl(event->modifiers())) {
        c->selectAll();
    } else if (event->key() == Qt::Key_Delete) {
        _confirmDelete();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Opens the first selected photo in list order, even when several are selected; with none
        // selected the loop ends without opening anything.
        for (int i = 0, n = c->photoCount(); i < n; ++i)
            if (c->isSelected(i)) {
                openViewer(i);
                break;
            }
    } else {
        QWidget::keyPressEvent(event);
        return;
    }
    // Reached only by the keys handled above; the last branch has already returned.
    c->refresh();
}

// --- settings frame ----------------------------------------------------------------

ShowcaseSettingsView::ShowcaseSettingsView(const ShowcaseEditorKind &kind,
                                           std::function<ShowcaseEditorController *()> find, QWidget *parent)
    : QWidget(parent), _kind(kind), _find(std::move(find))
{
    setObjectName(kind.name + QStringLiteral("SettingsView"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _scroll = plainScrollArea();
    column->addWidget(_scroll);
    // A child of the view but in no layout, so it can float over the scroll area's left edge. For
    // the same reason setExpanded() and resizeEvent() have to place and raise it by hand.
    _tab = new QPushButton(this);
    _tab->setObjectName(kind.name + QStringLiteral("ExpandTab"));
    _tab->setFixedSize(15, 40);
    _tab->setCursor(Qt::PointingHandCursor);
    _tab->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none;"
                                       " border-top-right-radius: 4px; border-bottom-right-radius: 4px; font-size: 11px; }"
                                       " QPushButton:hover { color: %3; background: %4; }")
                            .arg(Theme::css(Theme::surfaceRaised()), Theme::css(Theme::whiteAt(0.78)),
                                 Theme::css(Theme::text()), Theme::css(Theme::raisedHover())));
    const EventName expand = kind.expandEvent;
    // The tab changes nothing itself. The pane hears the event, flips the layout and calls
    // setExpanded() back, so the arrow and the widths stay in step.
    connect(_tab, &QPushButton::clicked, this, [expand] { bus().emitEvent(expand); });
    setExpanded(false);
}

ShowcaseSettingsView::~ShowcaseSettingsView() = default;

// The constructor does not call this. It has to run once, when editor() can return the controller;
// without it nothing connects the view and no form is built. A second call would double the
// connections.
void ShowcaseSettingsView::_followEditor()
{
    ShowcaseEditorController *c = editor();
    if (!c)
        return;
    // A reload replaces the whole form, while a plain change only updates the widgets in place, so
    // the boxes the user is working in stay.
    connect(c, &ShowcaseEditorController::formReloaded, this, [this] { _build(); });
    connect(c, &ShowcaseEditorController::changed, this, [this] {
        _syncCats();
        _syncTags();
        _editorChanged();
    });
    // When the load has already ended, its signal may have passed before the connection was made,
    // so the form is built now. During a load it waits for formReloaded.
    if (!c->isLoading())
        _build();
}

// Stacks the cards in the given order, puts the finished form into the scroll area and returns it
// already shown. The cards become children of the form and are deleted with it.
QWidget *ShowcaseSettingsView::_formOf(const QString &name, int bottomMargin, std::initializer_list<QWidget *> cards)
{
    auto *form = new QWidget;
    form->setObjectName(name);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(30, 20, 30, bottomMargin);
    column->setSpacing(16);
    for (QWidget *card : cards)
        column->addWidget(card);
    // Takes the spare height, so that few cards stay at the top instead of spreading out.
    column->addStretch(1);
    _showForm(form);
    return form;
}

QWidget *ShowcaseSettingsView::_makeMarkBlock(MarkBlockSetup setup)
{
    // The setup is a copy, so the caller's own is untouched, and a `custom` already set in it is
    // replaced. A chosen file goes on to useWatermarkFile().
    setup.custom = [this] { chooseMarkFile(this, [this](const QString &file) { useWatermarkFile(file); }); };
    return markBlock(setup);
}

void ShowcaseSettingsView::_showForm(QWidget *form)
{
    // The rebuilt form stays where it was scrolled, with the focused box.
    const RebuildKeeper keep(_scroll, {_scroll->widget()}, this);
    // setWidget() deletes the form shown before, so the keeper has to be made before this line and
    // asked to restore after it.
    _scroll->setWidget(form);
    keep.restore(_scroll, {form});
}

void ShowcaseSettingsView::setExpanded(bool expanded)
{
    _expanded = expanded;
    _tab->setText(expanded ? QStringLiteral("\u276F") : QStringLiteral("\u276E"));
    // Centres the tab: in a height of 600, a tab of 40 starts at 280. While the view is lower than
    // the tab the difference is negative and 0 is used.
    _tab->move(0, std::max(0, (height() - _tab->height()) / 2));
    _tab->raise();
}

void ShowcaseSettingsView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _tab->move(0, std::max(0, (height() - _tab->height()) / 2));
    _tab->raise();
}

QPushButton *ShowcaseSettingsView::_makeCatButton()
{
    // Each rebuilt form gets a new button, and the member moves on to it before the old one is
    // deleted with its form.
    _catButton = new QPushButton;
    _catButton->setObjectName(_kind.name + QStringLiteral("CatButton"));
    _catButton->setFixedSize(300, 32);
    _catButton->setCursor(Qt::PointingHandCursor);
    // Muted while no category is ticked ("chosen" set by the refresh).
    _catButton->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: 1px solid %3;"
                                             " border-radius: 4px; text-align: left; padding: 0 10px; }"
                                             " QPushButton[chosen=\"true\"] { color: %4; }")
                                  .arg(Theme::css(Theme::surfaceRaised()), Theme::css(Theme::mutedText()),
                                       Theme::css(Theme::inputBorder()), Theme::css(Theme::text())));
    connect(_catButton, &QPushButton::clicked, this, [this] { openCategoryMenu(); });
    // Gives the new button its text and its "chosen" state, so it has to come after _catButton is
    // set.
    _syncCats();
    return _catButton;
}

void ShowcaseSettingsView::_setTagRow(QWidget *row, FlowLayout *tags)
{
    _tagRow = row;
    _tags = tags;
    // The boxes of the form before went with it.
    _tagBoxes.clear();
    // Fills the new row at once; otherwise it would have no boxes until the editor's next change.
    _syncTags();
}

// Returns the opened menu, or null when there is no editor or no button to hang it on. The entries
// are the categories as they stand at opening; a later change of the list does not reach an open
// menu.
QWidget *ShowcaseSettingsView::openCategoryMenu()
{
    ShowcaseEditorController *c = editor();
    if (!c || !_catButton)
        return nullptr;
    auto *menu = new QFrame;
    menu->setObjectName(_kind.name + QStringLiteral("CatMenu"));
    menu->setMinimumWidth(245);
    menu->setStyleSheet(QStringLiteral("#%1 { %2 }").arg(menu->objectName(), Theme::fillStyle(Theme::surfaceRaised(), 6)));
    auto *list = new QVBoxLayout(menu);
    list->setContentsMargins(12, 10, 12, 10);
    const QList<ShowcaseEditorController::Choice> cats = c->catChoices();
    if (cats.isEmpty())
        list->addWidget(Theme::label(QStringLiteral("你尚未创建任何分类~"), 13, Theme::secondaryText()));
    for (const ShowcaseEditorController::Choice &cat : cats) {
        auto *box = new QCheckBox(cat.title);
        box->setFont(Theme::font(14));
        box->setChecked(c->catIds().contains(cat.id));
        const qint64 id = cat.id;
        // The menu stays open: several categories are toggled in a row.
        connect(box, &QCheckBox::clicked, menu, [this, id] {
            // changeCategory() flips the category by its id. The tick in the menu is already
            // changed by the click itself, and the button's text follows through the editor's
            // changed signal.
            if (ShowcaseEditorController *c = editor())
                c->changeCategory(id);
        });
        list->addWidget(box);
    }
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomCenter;
    Flyout::show(_catButton, menu, options);
    return menu;
}

void ShowcaseSettingsView::_syncCats()
{
    ShowcaseEditorController *c = editor();
    // An editor change can arrive before any form has made the button, so a missing button is no
    // error.
    if (!c || !_catButton)
        return;
    QStringList chosen;
    // Goes through the choices and not through the ticked ids, so the titles keep the order of the
    // choices whatever the order of ticking. Two of them read like "A  ·  B".
    for (const ShowcaseEditorController::Choice &cat : c->catChoices())
        if (c->catIds().contains(cat.id))
            chosen << cat.title;
    _catButton->setText(chosen.isEmpty() ? QStringLiteral("选择%1分类").arg(_kind.noun)
                                         : chosen.join(QStringLiteral("  ·  ")));
    setStyleProperty(_catButton, "chosen", !chosen.isEmpty());
}

void ShowcaseSettingsView::_syncTags()
{
    ShowcaseEditorController *c = editor();
    if (!c || !_tags)
        return;
    // Boxes and tags are matched by position: box i shows tag i. A change of the list therefore
    // relabels the boxes that are kept, and only the difference in number is created or removed.
    const QList<ShowcaseEditorController::Choice> tags = c->tagChoices();
    // Later: the box may be the one whose click got here.
    keepWidgets(_tags, _tagBoxes, tags.size(), WidgetLifetime::endsLater, [this](qsizetype i) {
        auto *box = new QCheckBox;
        box->setFont(Theme::font(14));
        connect(box, &QCheckBox::clicked, this, [this, i] {
            ShowcaseEditorController *c = editor();
            if (!c)
                return;
            // The box knows its position, not its tag, because a refresh may have given it another
            // one. The id is therefore read at the click, and the range test covers a box beyond
            // the end of a list that has become shorter.
            const QList<ShowcaseEditorController::Choice> now = c->tagChoices();
            if (i < now.size())
                c->changeTag(now[i].id);
        });
        return box;
    });
    for (qsizetype i = 0; i < tags.size(); ++i) {
        // setChecked() does not emit clicked, so ticking a box below does not call changeTag()
        // again.
        _tagBoxes[i]->setText(tags[i].title);
        // What the editor holds, also when it kept a click from changing it.
        _tagBoxes[i]->setChecked(c->tagIds().contains(tags[i].id));
    }
    const bool shown = !tags.isEmpty();
    _tagRow->setVisible(shown);
    // The row's label is a separate widget, found through a property on the row. A row without
    // that property gives null here, and only the row itself is hidden or shown.
    if (auto *label = qobject_cast<QWidget *>(_tagRow->property("rowLabel").value<QObject *>()))
        label->setVisible(shown);
}

bool ShowcaseSettingsView::_markFileFits(const QString &file)
{
    // Counts 1000 bytes as one K and divides in whole numbers: 199,999 bytes give 199 and pass,
    // 200,000 give 200 and are refused with the bar.
    if (QFileInfo(file).size() / 1000 < 200)
        return true;
    ViewUtil::showInfoBar(this, {}, QStringLiteral("水印大小不能超过200K"), InfoBarSeverity::error);
    return false;
}

} // namespace vantrel
