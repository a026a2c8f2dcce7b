/*
 * Takes a group's photos through sorting and into the creation of subprojects. The page holds a
 * leased controller whose model feeds both the progress view and the splitter view, and the
 * model's change signal decides which of the two is shown. From the groups action, control runs
 * through an optional question about folder names, then the upload settings dialog, then the
 * controller's creation call. The dialog works on that same controller and passes quality and size
 * back as the result it closes with. Callbacks that come back later hold the page or dialog
 * through a QPointer, since it may be gone by then.
 */
#include "page/project_group/photo_splitter_page.h"

#include "controller/splitter/splitter_model.h"
#include "iconfont/icon_font.h"
#include "constants/home_links.h"
#include "page/splitter/splitter_dialogs.h"
#include "page/splitter/splitter_view.h"
#include "platform/stored_settings.h"
#include "platform/overlay_host.h"
#include "platform/router.h"
#include "widget/common_button.h"
#include "widget/flow_layout.h"
#include "widget/number_box/photo_size_box.h"
#include "widget/text_entry_panel.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <memory>

namespace vantrel {

namespace {

// The member creation's qualities: the draft upload's.
const QList<QPair<QString, int>> &splitPageQualities()
{
    // Filled on the first call and kept for the rest of the run. The combo box entries and the
    // lookup in chooseQuality read this same list, so an entry's index in the box is also its
    // index here.
    static const QList<QPair<QString, int>> options = StoredSettings::draftQuality().options();
    return options;
}

} // namespace

// The controller is leased under a tag built from the group's id. The lease is set up before the
// body runs, which matters because the body reaches the model through controller().
PhotoSplitterPage::PhotoSplitterPage(const ProjectGroup &group, const QString &rootPath, const QStringList &files,
                                     QWidget *parent)
    : QWidget(parent),
      _lease(Registry::shared().leaseTagged<PhotoSplitterController>(Registry::tagFor(QString::number(group.id)), group,
                                                                     rootPath, files))
{
    SplitterView::preparePage(this, QStringLiteral("photoSplitterPage"));
    SplitterModel *model = controller()->model();
    SplitterView::Options options;
    options.groupsAction = QStringLiteral("批量创建子项目");
    options.onGroupsAction = [this] { openUploadDialog(); };
    _view = new SplitterView(model, options);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The help on sorting opens in the system's browser.
    auto *tutorial = new CommonButton(QStringLiteral("使用教程"),
                                      new IconFont(IconNames::icon_question, 14, Theme::text().name()),
                                      [] { HomeLinks::open(HomeLinks::shared().photoSortingHelp()); }, 30);
    tutorial->setObjectName(QStringLiteral("splitPageTutorial"));
    column->addWidget(_view->titleBar(QStringLiteral("照片整理"), true, [this] { closePage(); }, tutorial));
    _stack = new QStackedWidget;
    QWidget *progress = SplitterView::importProgress(_progress, _progressText);
    // The order fixes the indexes: progress is 0 and the splitter view is 1. _refresh and
    // isLoadingShown use these numbers, so a page inserted before them would break both.
    _stack->addWidget(progress);
    _stack->addWidget(_view);
    column->addWidget(_stack, 1);
    connect(model, &SplitterModel::changed, this, &PhotoSplitterPage::_refresh);
    // Passing the page as context ends the connection with the page. The warning appears only when
    // some files could not be read; three such files give “3张照片无法读取，未导入”.
    connect(model, &SplitterModel::loaded, this, [model] {
        if (!model->unreadable().isEmpty())
            ViewUtil::showGlobalInfoBar(QStringLiteral("%1张照片无法读取，未导入").arg(model->unreadable().size()), {},
                                        InfoBarSeverity::warning);
    });
    // Sets the first state by hand, because a change signalled before the connection above would
    // not have reached the page.
    _refresh();
}

PhotoSplitterPage::~PhotoSplitterPage() = default;

// Returns false when there is no router, otherwise the result of the push. The keys come from the
// static argument functions, so whoever reads the route's arguments should use the same functions
// rather than literal strings.
bool PhotoSplitterPage::open(const ProjectGroup &group, const QString &rootPath, const QStringList &files)
{
    Router *router = Router::shared();
    return router && router->push(routeName(), {{groupArgument(), QVariant::fromValue(group)},
                                                {rootArgument(), rootPath},
                                                {filesArgument(), files}});
}

bool PhotoSplitterPage::isLoadingShown() const
{
    return _stack->currentIndex() == 0;
}

// Runs once at construction and then on each change of the model. The total is the number of the
// controller's files while the done count comes from the model, so 30 done of 120 files shows as
// 30 against 120.
void PhotoSplitterPage::_refresh()
{
    SplitterModel *model = controller()->model();
    const int total = int(controller()->files().size());
    _stack->setCurrentIndex(model->isLoading() ? 0 : 1);
    SplitterView::showProgress(_progress, _progressText, model->loadDone(), total);
}

// May run twice for one request. With changed folder names and no confirmation yet, it returns the
// handle of the question; confirming calls it again, and that second pass opens the settings. The
// confirmation is not reset, so later requests on this page go straight to the settings.
DialogHandle PhotoSplitterPage::openUploadDialog()
{
    QPointer<PhotoSplitterPage> self = this;
    const QList<SplitterModel::FolderChange> changes = controller()->model()->folderChanges();
    if (!changes.isEmpty() && !_foldersConfirmed) {
        // The member names come from the folders: the user sees which were
        // cleaned or merged, and goes on or renames the groups first.
        // Folders whose names became one: the user chooses one member for
        // them all, or one each with a number added.
        ConfirmDialogOptions ask;
        ask.confirmText = QStringLiteral("继续创建");
        ask.cancelText = QStringLiteral("返回修改");
        // The box goes with the dialog: the choice is kept as it is made.
        auto keepApart = std::make_shared<bool>(false);
        // A choice is offered only when several folders ended up under one name. If names were
        // merely changed, the list of changes is shown as plain text and keepApart stays false.
        if (controller()->model()->hasMergedFolders()) {
            auto *box = new QWidget;
            auto *column = new QVBoxLayout(box);
            column->setContentsMargins(0, 0, 0, 0);
            column->setSpacing(10);
            QLabel *text = Theme::label(folderChangesText(changes), 14, Theme::secondaryText());
            text->setWordWrap(true);
            column->addWidget(text);
            auto *merge = new QRadioButton(QStringLiteral("同名文件夹合并为一个子项目"));
            merge->setObjectName(QStringLiteral("mergeFolders"));
            auto *apart = new QRadioButton(QStringLiteral("分别保留，名称后加序号（如“张三2”）"));
            apart->setObjectName(QStringLiteral("keepFoldersApart"));
            // The two radio buttons share a parent, so Qt makes them exclude each other. Going
            // back to merging switches this one off, and the same signal then sets the value to
            // false again.
            connect(apart, &QRadioButton::toggled, apart, [keepApart](bool on) { *keepApart = on; });
            for (QRadioButton *choice : {merge, apart}) {
                choice->setStyleSheet(Theme::textStyle(Theme::text(), 14));
                column->addWidget(choice);
            }
            // Merging is preselected, which agrees with the initial false in keepApart; changing
            // one default means changing the other.
            merge->setChecked(true);
            ask.contentWidget = box;
        } else {
            ask.content = folderChangesText(changes);
        }
        // The order counts here. Folders are split first, because the settings dialog builds its
        // boxes from the model's groups as it opens. The flag is set before the second call, or
        // that call would ask the same question again.
        ask.callback = [self, keepApart] {
            if (!self)
                return;
            if (*keepApart)
                self->controller()->model()->keepFoldersApart();
            self->_foldersConfirmed = true;
            self->openUploadDialog();
        };
        return ViewUtil::showConfirmDialog(this, QStringLiteral("以下文件夹名称已整理"), std::move(ask));
    }
    return SplitterUploadingDialog::open(this, controller(), [self](int quality, int size) {
        if (self)
            self->create(quality, size);
    });
}

// Writes one line per change, with the quoted folders before the arrow and the resulting name
// after it: folders A and B that became A give “A”、“B” → A. A closing line explains what the names
// are for.
QString PhotoSplitterPage::folderChangesText(const QList<SplitterModel::FolderChange> &changes)
{
    QStringList lines;
    for (const SplitterModel::FolderChange &change : changes) {
        QStringList folders;
        for (const QString &folder : change.folders)
            folders.append(QStringLiteral("“") + folder + QStringLiteral("”"));
        lines.append(folders.join(QStringLiteral("、")) + QStringLiteral(" → ") + change.name);
    }
    return lines.join(QLatin1Char('\n')) + QStringLiteral("\n子项目将以箭头后的名称创建，可返回修改分组名称");
}

void PhotoSplitterPage::create(int quality, int size)
{
    // The wait covers the read of the names in use; the create then waits
    // behind its own.
    const DialogHandle loading = ViewUtil::showLoading();
    QPointer<PhotoSplitterPage> self = this;
    const auto checked = [loading] { ViewUtil::hideLoading(loading); };
    // The size counts millions of pixels, so 2 becomes 2,000,000. The cast comes before the
    // multiplication, which makes the product 64-bit.
    controller()->createProjects(quality, qint64(size) * 1'000'000, [self, loading](PhotoSplitterController::Outcome outcome) {
        // Hidden before the check on the page, so the wait also goes away when the page was
        // destroyed in the meantime.
        ViewUtil::hideLoading(loading);
        // The page closes only if something was created, the main list holds no photos and the
        // page is visible; with five photos still unsorted it stays open. closePage counts the
        // groups itself, so groups still in the model bring up its question.
        if (!self)
            return;
        // The page closes first: its notices go on the page shown then.
        if (outcome.created && self->controller()->model()->photos.isEmpty() && self->isVisible())
            self->closePage();
        // From here on self is not used, because closePage may have taken the page away. The
        // notices need only the outcome.
        if (!outcome.message.isEmpty())
            ViewUtil::showGlobalInfoBar(outcome.message);
        if (!outcome.unreadable.isEmpty())
            ViewUtil::showGlobalInfoBar(QStringLiteral("%1张照片已无法读取，未上传").arg(outcome.unreadable.size()), {},
                                        InfoBarSeverity::warning);
    }, checked);
}

// Groups decide whether to ask, not photos: a page with unsorted photos but no group closes at
// once.
void PhotoSplitterPage::closePage()
{
    const int groups = int(controller()->model()->groups.size());
    if (groups == 0) {
        SplitterView::closePage(this);
        return;
    }
    // Sorting a hundred people takes an afternoon: never thrown away
    // without a word.
    QPointer<PhotoSplitterPage> self = this;
    ConfirmDialogOptions ask;
    ask.content = QStringLiteral("已整理的%1个分组尚未创建子项目，关闭后将不再保留").arg(groups);
    ask.callback = [self] {
        if (self)
            SplitterView::closePage(self);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定关闭照片整理吗？"), std::move(ask));
}

// SplitterUploadingDialog ----------------------------------------------------

SplitterUploadingDialog::SplitterUploadingDialog(PhotoSplitterController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("splitterUploadingDialog"));
    // The stored settings are read before any widget is built, since the combo box, slider and
    // size box below all start from them.
    const PhotoSplitterController::UploadSettings stored = PhotoSplitterController::storedSettings();
    _quality = stored.quality;
    _size = stored.size;
    SplitterModel *model = controller->model();
    setFixedSize(1000, 660);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setStyleSheet(QStringLiteral("QScrollArea { %1 }").arg(Theme::fillStyle(Theme::canvasBackground())));
    auto *boxes = new QWidget;
    boxes->setStyleSheet(Theme::fillStyle(Theme::canvasBackground()));
    auto *flow = new FlowLayout(15, boxes);
    flow->setContentsMargins(20, 20, 20, 20);
    for (const PhotoGroupPtr &group : model->groups)
        flow->addWidget(SplitterView::groupBox(model, group, nullptr));
    scroll->setWidget(boxes);
    // The scroll area takes what the panel leaves: 1000 less 260 gives 740, with no margins or
    // spacing between them.
    row->addWidget(scroll, 1);

    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("uploadPanel"));
    panel->setFixedWidth(260);
    panel->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps this background on the panel itself; a rule without a selector would
    // also apply to its child widgets.
    panel->setStyleSheet(QStringLiteral("#uploadPanel { background: #232326; }"));
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(20, 12, 20, 20);
    column->setSpacing(12);
    auto *close = new QPushButton(QStringLiteral("✕"));
    close->setObjectName(QStringLiteral("closeButton"));
    close->setFixedSize(28, 28);
    close->setCursor(Qt::PointingHandCursor);
    close->setStyleSheet(QStringLiteral("QPushButton { background: transparent; %1 border: none; } QPushButton:hover { %2 }")
                             .arg(Theme::textStyle(Theme::text(), 16), Theme::textStyle(Theme::accent())));
    connect(close, &QPushButton::clicked, this, &SplitterUploadingDialog::requestClose);
    column->addWidget(close, 0, Qt::AlignRight);
    // Finds the first photo of the first group that has one, skipping empty groups. The path stays
    // empty when no group holds a photo.
    QString first;
    for (const PhotoGroupPtr &group : model->groups)
        if (first.isEmpty() && !group->photos.isEmpty())
            first = group->photos.first()->path;
    auto *stack = new SplitterThumb(first, true);
    stack->setFixedSize(85, 100);
    column->addWidget(stack, 0, Qt::AlignHCenter);
    // Each value label takes its caption as object name, so it can be looked up by that caption.
    // The values are set once, as the dialog is built.
    auto addRow = [&](const QString &label, const QString &value) {
        auto *line = new QHBoxLayout;
        line->addWidget(Theme::label(label, 13, Theme::whiteAt(0.6)));
        line->addStretch();
        QLabel *v = Theme::label(value, 13);
        v->setObjectName(label);
        line->addWidget(v);
        column->addLayout(line);
    };
    addRow(QStringLiteral("子项目数"), QString::number(model->groups.size()));
    addRow(QStringLiteral("状态"), QStringLiteral("等待上传"));
    auto *rule = new QWidget;
    rule->setFixedHeight(1);
    rule->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    column->addWidget(rule);

    QLabel *qualityTitle = Theme::label(QStringLiteral("照片质量"), 13);
    qualityTitle->setToolTip(QStringLiteral("照片质量影响上传速度、小程序选片时的加载速度。质量越高，速度越慢。"));
    column->addWidget(qualityTitle);
    _qualityBox = new QComboBox;
    _qualityBox->setObjectName(QStringLiteral("qualityBox"));
    _qualityBox->setFixedHeight(34);
    for (const auto &[label, value] : splitPageQualities())
        _qualityBox->addItem(label, value);
    // A quality in use that is none of the entries (85 at the start, or one
    // another screen stored) is shown as its figure until one is chosen.
    _qualityBox->setPlaceholderText(QString::number(_quality));
    // Adding entries to an empty combo box selects the first one. Clearing that selection lets the
    // placeholder show when the loop below finds no match.
    _qualityBox->setCurrentIndex(-1);
    for (int i = 0; i < splitPageQualities().size(); ++i)
        if (splitPageQualities()[i].second == _quality)
            _qualityBox->setCurrentIndex(i);
    _qualityBox->setStyleSheet(QStringLiteral("QComboBox { %1 %2 border: none; padding: 0 10px; }")
                                   .arg(Theme::fillStyle(QColor(0x2C2C2F), Theme::buttonRadius()), Theme::textStyle(Theme::text())));
    // activated fires on the user's choice and not on setCurrentIndex, so preselecting an entry
    // above stores nothing.
    connect(_qualityBox, &QComboBox::activated, this, &SplitterUploadingDialog::chooseQuality);
    column->addWidget(_qualityBox);

    QLabel *sizeTitle = Theme::label(QStringLiteral("照片尺寸"), 13);
    sizeTitle->setToolTip(QStringLiteral("照片尺寸影响上传速度、小程序选片时的加载速度。尺寸越大，速度越慢。"));
    column->addWidget(sizeTitle);
    _slider = new QSlider(Qt::Horizontal);
    _slider->setRange(StoredSettings::draftSize().low(), StoredSettings::draftSize().high());
    _slider->setValue(_size);
    // Connected only after setValue, because setSize uses the size label and size box, which do
    // not exist yet at this point. While the handle is dragged the figure follows without being
    // stored; releasing it stores the size.
    connect(_slider, &QSlider::valueChanged, this, [this](int v) { setSize(v, false); });
    connect(_slider, &QSlider::sliderReleased, this, [this] { setSize(_slider->value(), true); });
    column->addWidget(_slider);
    auto *sizeRow = new QHBoxLayout;
    _sizeLabel = Theme::label({}, 12, Theme::secondaryText());
    sizeRow->addWidget(_sizeLabel);
    sizeRow->addStretch();
    // The box counts in 万像素, a hundred to each slider step. The division drops the remainder, so
    // 250 gives size 2, which is 200万像素.
    _sizeBox = new PhotoSizeBox(_size * 100, StoredSettings::draftSize().low() * 100,
                                StoredSettings::draftSize().high() * 100, [this](int v) { setSize(v / 100, true); });
    sizeRow->addWidget(_sizeBox);
    column->addLayout(sizeRow);
    column->addWidget(Theme::label(QStringLiteral("最高%1万像素").arg(StoredSettings::draftSize().high() * 100), 12, Theme::whiteAt(0.45)));
    column->addStretch();
    QPushButton *upload = TextEntryPanel::actionButton(QStringLiteral("立即上传"), true);
    upload->setObjectName(QStringLiteral("uploadButton"));
    connect(upload, &QPushButton::clicked, this, &SplitterUploadingDialog::upload);
    column->addWidget(upload);
    row->addWidget(panel);
    // Fills the size label, which was created empty, now that the three size widgets exist.
    // Nothing is stored, as the user has changed nothing.
    setSize(_size, false);
}

DialogHandle SplitterUploadingDialog::open(QWidget *context, PhotoSplitterController *controller,
                                           std::function<void(int, int)> done)
{
    MyDialogOptions route;
    // Esc is turned off so that it cannot skip the question asked in requestClose.
    route.dismissWithEsc = false;
    // Only a map counts as an answer. Closing without one, as requestClose does, leaves done
    // uncalled, so no creation starts.
    route.onClosed = [done = std::move(done)](const QVariant &result) {
        if (result.typeId() == QMetaType::QVariantMap && done)
            done(result.toMap().value(QStringLiteral("quality")).toInt(), result.toMap().value(QStringLiteral("size")).toInt());
    };
    return ViewUtil::showMyDialog(context, new SplitterUploadingDialog(controller), std::move(route));
}

// An index outside the list, such as -1, falls back to 70. The choice is stored at once, so it is
// kept even if the dialog is then closed without uploading.
void SplitterUploadingDialog::chooseQuality(int index)
{
    _quality = index >= 0 && index < splitPageQualities().size() ? splitPageQualities()[index].second : 70;
    PhotoSplitterController::storeQuality(_quality);
}

// Keeps the slider, box and label on one value. Setting the slider calls this method again through
// valueChanged, and the comparisons end that loop. For setSize(3, true) with the slider at 2, the
// inner call finds the slider already at 3 and updates the box; the outer call then stores 3.
void SplitterUploadingDialog::setSize(int size, bool store)
{
    _size = StoredSettings::draftSize().bounded(size);
    _sizeLabel->setText(QStringLiteral("%1万像素").arg(_size * 100));
    if (_slider->value() != _size)
        _slider->setValue(_size);
    if (_sizeBox->value() != _size * 100)
        _sizeBox->setValue(_size * 100);
    if (store)
        PhotoSplitterController::storeSize(_size);
}

// Closes at once when the controller has no files, otherwise asks first. The close step checks the
// dialog again, as it may be gone by the time the user answers.
void SplitterUploadingDialog::requestClose()
{
    QPointer<SplitterUploadingDialog> self = this;
    auto close = [self] {
        if (self)
            if (OverlayHost *host = OverlayHost::of(self))
                host->closeDialog(self);
    };
    if (_controller->files().isEmpty()) {
        close();
        return;
    }
    ConfirmDialogOptions ask;
    ask.content = QStringLiteral("关闭后当前照片将不再上传");
    ask.callback = close;
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定关闭吗？"), ask);
}

// Starts no upload itself: it closes the dialog with the settings, and the handler set in open
// passes them on to the page's create. The two keys must match those read there. Without an
// overlay host nothing happens.
void SplitterUploadingDialog::upload()
{
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, QVariantMap{{QStringLiteral("quality"), _quality}, {QStringLiteral("size"), _size}});
}

} // namespace vantrel
