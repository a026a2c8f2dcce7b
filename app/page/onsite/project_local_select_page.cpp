/*
 * Lets the user pick photos of a project: a title bar with view chooser, counts and submit button
 * stands above folder chips, tag chips and a photo grid. The photos, folders, tags and the
 * submission itself live in _controller, and the page keeps only widgets. Clicks that change
 * something go to the controller, whose signals lead back to _update, _updateFolders and
 * _updateTags, which write the widgets anew from its state. condition() splits the page into two
 * views, 0 for all photos and 1 for the selected ones. Galleries, remarks and playback open from
 * here with the controller's project.
 */
#include "page/onsite/project_local_select_page.h"

#include "page/onsite/masonry_photos_view.h"
#include "page/onsite/onsite_photo_remark_dialog.h"
#include "page/onsite/project_local_gallery_page.h"
#include "page/onsite/project_local_play_page.h"
#include "page/photo/selected_pane.h"
#include "platform/router.h"
#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/message_dialog.h"
#include "widget/my_drop_down_button.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/window_buttons/my_move_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

constexpr int kOnsiteTitleBarHeight = 44;
constexpr int kOnsiteSubmitWidth = 110;

// The text goes into the markup unescaped, so pass digits or text that is already escaped.
QString onsiteAccent(const QString &text)
{
    return QStringLiteral("<span style='color:%1'>%2</span>").arg(Theme::accent().name(), text);
}

QString onsiteHalf(const QString &text)
{
    return QStringLiteral("<span style='color:rgba(255,255,255,0.5)'>%1</span>").arg(text);
}

// Rich text is forced instead of left to QLabel's guess, so the content is read as HTML every
// time. Names and titles from outside must be escaped before they get here.
QLabel *onsiteRichLabel(const QString &html, QWidget *parent, int size = 13)
{
    QLabel *label = Theme::label(html, size, Theme::text(), false, parent);
    label->setTextFormat(Qt::RichText);
    return label;
}

// Both states carry a 1 px border and the same padding, the idle one transparent, so a chip does
// not change size when it becomes current. The 14 px radius is half the chip height of 28 and
// gives round ends.
QString onsiteChipStyle(bool current)
{
    return current ? QStringLiteral("QPushButton { color: %1; border: 1px solid %1; border-radius: 14px;"
                                    " background: transparent; padding: 0 14px; }")
                         .arg(Theme::accent().name())
                   : QStringLiteral("QPushButton { %1 border: 1px solid transparent; %2 padding: 0 14px; }"
                                    "QPushButton:hover { %3 }")
                         .arg(Theme::textStyle(Theme::whiteAt(0.8)), Theme::fillStyle(Theme::whiteAt(0.08), 14),
                              Theme::fillStyle(Theme::whiteAt(0.14)));
}

// "“name”已选  n/c  张" rows of an alert.
QLabel *onsiteTagRows(const QList<SelectedProjectSettingTag> &tags)
{
    // One row for each tag, selected before required: 3 of 5 reads 3/5. A tag without a required
    // count shows 0 there.
    QStringList rows;
    for (const SelectedProjectSettingTag &t : tags)
        rows << QStringLiteral("“%1”已选&nbsp;&nbsp;%2/%3&nbsp;&nbsp;张")
                    .arg(t.name.toHtmlEscaped(), onsiteAccent(QString::number(t.selectedCount)))
                    .arg(t.count.value_or(0));
    // Made without a parent, because the caller hands it to the alert as its content widget.
    QLabel *label = onsiteRichLabel(rows.join(QStringLiteral("<br>")), nullptr, 14);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

QString ProjectLocalSelectPage::routeName()
{
    return QStringLiteral("projectLocalSelect");
}

QString ProjectLocalSelectPage::projectArgument()
{
    return QStringLiteral("project");
}

// Returns false, and drops closed uncalled, when there is no router or the push is refused.
// Otherwise closed runs when the page object is destroyed, which is not necessarily the moment it
// leaves the screen.
bool ProjectLocalSelectPage::open(const Project &project, std::function<void()> closed)
{
    Router *router = Router::shared();
    if (!router || !router->push(routeName(), {{projectArgument(), QVariant::fromValue(project)}}))
        return false;
    // This relies on the pushed page already being the current one when push() returns. destroyed
    // comes from the QObject destructor, when the page's own members are gone, so closed must not
    // use the page. With the router as context, the callback is cut off if the router goes first.
    if (closed && router->currentPage())
        QObject::connect(router->currentPage(), &QObject::destroyed, router, [closed] { closed(); });
    return true;
}

ProjectLocalSelectPage::ProjectLocalSelectPage(Project project, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("projectLocalSelectPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#projectLocalSelectPage { background: %1; }").arg(Theme::pageBackground().name()));
    // The tag needs the project's id, so it is worked out before the project is moved into the
    // controller.
    const QString tag = ProjectLocalSelectController::tagOf(project.id);
    _controller = Registry::shared().findOrLease<ProjectLocalSelectController>(_lease, tag, std::move(project));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_makeTitleBar());

    _body = new QWidget(this);
    auto *body = new QVBoxLayout(_body);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    _folderRow = new QWidget(_body);
    auto *folders = new QHBoxLayout(_folderRow);
    folders->setContentsMargins(15, 12, 15, 12);
    folders->setSpacing(10);
    body->addWidget(_folderRow);
    _tagRow = new QWidget(_body);
    _tagFlow = new FlowLayout(8, _tagRow);
    _tagFlow->setContentsMargins(15, 12, 15, 8);
    body->addWidget(_tagRow);
    _hint = onsiteRichLabel({}, _body, 12);
    _hint->setContentsMargins(15, 0, 15, 6);
    body->addWidget(_hint);
    _empty = new QLabel(QStringLiteral("您还未选择任何照片~"), _body);
    _empty->setAlignment(Qt::AlignCenter);
    Theme::styleLabel(_empty, 14, Theme::faintText());
    // The empty text, the grid and the failure view share the same stretch. _update shows one of
    // the three at a time, and that one takes all the room left under the rows.
    body->addWidget(_empty, 1);
    _grid = new MasonryPhotosView(_body);
    body->addWidget(_grid, 1);
    _photosFailed = new ReadFailedView(
        [this] {
            if (_controller)
                _controller->loadPhotos();
        },
        _body);
    _photosFailed->setObjectName(QStringLiteral("onsitePhotosFailed"));
    _photosFailed->hide();
    body->addWidget(_photosFailed, 1);
    column->addWidget(_body, 1);

    connect(_grid, &MasonryPhotosView::tickClicked, this, &ProjectLocalSelectPage::tapTick);
    connect(_grid, &MasonryPhotosView::remarkClicked, this, &ProjectLocalSelectPage::openRemark);
    connect(_grid, &MasonryPhotosView::openClicked, this, &ProjectLocalSelectPage::openGallery);
    // The grid may report its end again while a page of photos is still being read, and the check
    // keeps a second read from starting on top of it.
    connect(_grid, &MasonryPhotosView::reachedEnd, this, [this] {
        if (_controller && !_controller->isLoadingMore())
            _controller->loadMore();
    });
    if (_controller) {
        connect(_controller, &ProjectLocalSelectController::changed, this, &ProjectLocalSelectPage::_update);
        connect(_controller, &ProjectLocalSelectController::foldersChanged, this,
                &ProjectLocalSelectPage::_updateFolders);
        connect(_controller, &ProjectLocalSelectController::tagsChanged, this, &ProjectLocalSelectPage::_updateTags);
    }
    // The controller may already hold data when the page connects, and signals sent before that
    // are not repeated, so the widgets are filled once by hand.
    _updateFolders();
    _updateTags();
    _update();
}

ProjectLocalSelectPage::~ProjectLocalSelectPage() = default;

QWidget *ProjectLocalSelectPage::_makeTitleBar()
{
    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("onsiteTitleBar"));
    bar->setFixedHeight(kOnsiteTitleBarHeight);
    bar->setAttribute(Qt::WA_StyledBackground);
    bar->setStyleSheet(QStringLiteral("#onsiteTitleBar { background: %1; }").arg(Theme::paneBackground().name()));
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(12, 0, 0, 0);
    row->setSpacing(10);

    // Created without a parent and passed to the drop-down button as its content; _update rewrites
    // the text through this pointer.
    _chooserText = onsiteRichLabel({}, nullptr, 14);
    _chooser = new MyDropDownButton(_chooserText, {}, bar);
    _chooser->setObjectName(QStringLiteral("onsiteViewChooser"));
    row->addWidget(_chooser);
    _title = onsiteRichLabel({}, bar, 14);
    row->addWidget(_title);
    // Takes all the spare width, which pushes the play button, counts, submit and close to the
    // right edge.
    row->addWidget(new MyMoveWindow(bar), 1);

    _play = new QToolButton(bar);
    _play->setObjectName(QStringLiteral("onsitePlay"));
    _play->setText(QStringLiteral("\u25B6"));
    _play->setToolTip(QStringLiteral("播放全部底片"));
    _play->setAutoRaise(true);
    _play->setCursor(Qt::PointingHandCursor);
    _play->setStyleSheet(QStringLiteral("QToolButton { color: white; border: none; font-size: 16px; padding: 4px; }"));
    connect(_play, &QToolButton::clicked, this, [this] {
        if (_controller)
            ProjectLocalPlayPage::open(_controller->project());
    });
    row->addWidget(_play);
    _playDivider = new QWidget(bar);
    _playDivider->setFixedSize(1, 16);
    _playDivider->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.2)));
    row->addWidget(_playDivider);

    _counts = onsiteRichLabel({}, bar, 13);
    _counts->setObjectName(QStringLiteral("onsiteCounts"));
    // Fires for the link that _update writes around the selected count. The link's target is
    // ignored, as there is just the one.
    connect(_counts, &QLabel::linkActivated, this, [this] { openSelected(); });
    row->addWidget(_counts);

    _submit = MessageDialog::makeButton(QStringLiteral("提交选片"), true, 30);
    _submit->setParent(bar);
    _submit->setObjectName(QStringLiteral("onsiteSubmit"));
    _submit->setFixedWidth(kOnsiteSubmitWidth);
    connect(_submit, &QPushButton::clicked, this, &ProjectLocalSelectPage::pressSubmit);
    row->addWidget(_submit);

    _close = new QToolButton(bar);
    _close->setObjectName(QStringLiteral("onsiteClose"));
    _close->setText(QStringLiteral("\u2715"));
    _close->setFixedSize(46, kOnsiteTitleBarHeight);
    _close->setCursor(Qt::PointingHandCursor);
    _close->setStyleSheet(QStringLiteral("QToolButton { %1 border: none; } QToolButton:hover { %2 }")
                             .arg(Theme::textStyle(Theme::text(), 14), Theme::fillStyle(Theme::closeHover())));
    connect(_close, &QToolButton::clicked, this, &ProjectLocalSelectPage::pressClose);
    row->addWidget(_close);
    return bar;
}

// Returns three entries at fixed places, with an empty string for one that does not apply, so
// callers can go by index. With 20 included and 23 selected they read 20, 23 and 3 extra. Without
// an included number the first and the last are empty, so no photo counts as extra.
QStringList ProjectLocalSelectPage::countTexts(const Project &project)
{
    const qint64 basic = project.basicServiceNum.value_or(0);
    const qint64 selected = project.draftPhotoSelectCount;
    return {basic > 0 ? QStringLiteral("可选 %1 张").arg(basic) : QString(), QStringLiteral("已选 %1 张").arg(selected),
            basic > 0 && selected > basic ? QStringLiteral("加片 %1 张").arg(selected - basic) : QString()};
}

// Returns two plain-text lines, the totals and what follows from them. With 20 included, the
// ending more at 15 selected offers 5 further photos, and extra at 23 charges 3. A missing
// included number counts as 0.
QStringList ProjectLocalSelectPage::confirmLines(std::optional<qint64> basic, qint64 selected)
{
    const qint64 b = basic.value_or(0);
    QString ending;
    switch (ProjectLocalSelectController::endingFor(b, selected)) {
    case ProjectLocalSelectController::Ending::more:
        ending = QStringLiteral("还可继续选 %1 张").arg(b - selected);
        break;
    case ProjectLocalSelectController::Ending::exact:
        ending = QStringLiteral("需要加片请点击继续选片");
        break;
    case ProjectLocalSelectController::Ending::extra:
        ending = QStringLiteral("加片 %1 张").arg(selected - b);
        break;
    }
    return {QStringLiteral("项目可选照片 %1 张，当前已选 %2 张；").arg(b).arg(selected), ending};
}

// Rewrites all that depends on the controller's state and may run at any time, since it keeps
// nothing from one call to the next. It does not rebuild the chips; those belong to _updateFolders
// and _updateTags.
void ProjectLocalSelectPage::_update()
{
    ProjectLocalSelectController *c = _controller;
    if (!c)
        return;
    const Project &project = c->project();
    _chooserText->setText((c->condition() == 0 ? QStringLiteral("全部底片 ") + onsiteHalf(QString::number(project.draftPhotoCount))
                                               : QStringLiteral("已选照片 ")
                                                     + onsiteHalf(QString::number(project.draftPhotoSelectCount))));
    // The entries carry the counts of the moment.
    QPointer<ProjectLocalSelectPage> self(this);
    // The callback runs later, when the menu is used, so it checks that page and controller still
    // exist. The rest of the entry is built at once, under the check at the top of the method.
    const auto entry = [self](const QString &text, qint64 count, int condition) {
        MenuFlyoutItem item = MenuFlyoutItem::entry(text, [self, condition] {
            if (self && self->_controller)
                self->_controller->changeCondition(condition);
        });
        item.trailing = QString::number(count);
        item.selected = self->_controller->condition() == condition;
        return item;
    };
    _chooser->setItems({entry(QStringLiteral("全部底片"), project.draftPhotoCount, 0),
                        entry(QStringLiteral("已选照片"), project.draftPhotoSelectCount, 1)});
    // The label reads HTML, so a title holding < or & would be garbled without escaping.
    _title->setText(project.title.toHtmlEscaped());
    _play->setVisible(c->condition() == 0);
    _playDivider->setVisible(c->condition() == 0);

    const QStringList counts = countTexts(project);
    QStringList parts;
    if (!counts.at(0).isEmpty())
        parts << counts.at(0);
    // Built here instead of taken from countTexts, because this count carries the link that opens
    // the selected photos.
    parts << QStringLiteral("已选 <a href='selected' style='color:%1; text-decoration: underline;'>%2</a> 张")
                 .arg(Theme::accent().name())
                 .arg(project.draftPhotoSelectCount);
    if (!counts.at(2).isEmpty())
        parts << QStringLiteral("加片 %1 张").arg(onsiteAccent(QString::number(project.draftPhotoSelectCount
                                                                               - project.basicServiceNum.value_or(0))));
    _counts->setText(parts.join(QStringLiteral("&nbsp;&nbsp;&nbsp;")));
    _submit->setText(c->isSubmitted() ? QStringLiteral("选片已提交") : QStringLiteral("提交选片"));
    _submit->setEnabled(c->canSubmit());

    _body->setVisible(!c->folders().isEmpty());
    // Folders that could not be read show so in the row, not as no folders.
    const bool folderRow = c->condition() == 0 && (c->folders().size() > 1 || c->foldersFailure());
    // Tested on the controller's own tags. The chip for all photos that _updateTags puts in front
    // does not make the row appear by itself.
    const bool tagRow = c->condition() == 1 && !c->tagCounts().isEmpty();
    // A single folder offers no choice, so the row needs at least two, or a failure to report.
    _folderRow->setVisible(folderRow);
    _tagRow->setVisible(tagRow);
    const auto &necessary = c->selTagNewNecessary();
    // The hint belongs to the selected view, and only when some tag has a required number. Its
    // text is written just in that case, so necessary is not read while empty.
    _hint->setVisible(c->condition() == 1 && necessary.has_value());
    if (necessary)
        _hint->setText(QStringLiteral("<span style='color:#888888'>* 需要有 %1 张照片标记“%2”，当前已标记"
                                      "&nbsp;&nbsp;%3&nbsp;&nbsp;张</span>")
                           .arg(necessary->count.value_or(0))
                           .arg(necessary->name.toHtmlEscaped(), onsiteAccent(QString::number(necessary->selectedCount))));
    // Photos whose read failed with none shown: the failure, never an empty grid.
    const bool failed = c->photosFailure() && c->photoList().isEmpty();
    // When more photos fail to load after some are already there, failed stays false and the grid
    // keeps what it has.
    if (failed)
        _photosFailed->setStatus(*c->photosFailure());
    _photosFailed->setVisible(failed);
    // Only the selected view has an empty text; the view of all photos shows a grid without cells
    // instead. A failure rules out the empty text, so the user is not told that nothing is
    // selected when the read went wrong.
    const bool empty = !failed && c->condition() == 1 && c->filteredPhotos().isEmpty();
    _empty->setVisible(empty);
    _grid->setVisible(!empty && !failed);
    // The second argument is true when neither row of chips stands above the grid, so it has to
    // follow the same two flags that set their visibility.
    _grid->setPhotos(c->filteredPhotos(), !folderRow && !tagRow, c->offersTags() || c->offersRemark());
}

// Throws away the old chips and builds new ones, so the marked chip always follows
// currentFolder(). The cast relies on the constructor having given this row a QHBoxLayout.
void ProjectLocalSelectPage::_updateFolders()
{
    auto *row = static_cast<QHBoxLayout *>(_folderRow->layout());
    // Later: the chip or cell clicked may be the one that asked for this.
    clearLayout(row, WidgetLifetime::endsLater);
    ProjectLocalSelectController *c = _controller;
    if (!c)
        return;
    // With no current folder, -1 matches no chip as long as no folder has that id.
    const qint64 current = c->currentFolder() ? c->currentFolder()->id : -1;
    for (const PhotoDraftFolder &folder : c->folders()) {
        auto *chip = new QPushButton(QStringLiteral("%1  %2").arg(folder.title).arg(folder.photoCount), _folderRow);
        chip->setObjectName(QStringLiteral("onsiteFolderChip"));
        chip->setFixedHeight(28);
        chip->setCursor(Qt::PointingHandCursor);
        chip->setFont(Theme::font(13));
        chip->setStyleSheet(onsiteChipStyle(folder.id == current));
        chip->setProperty("current", folder.id == current);
        // The folder is captured by value, because the controller's list may have been replaced by
        // the time of the click.
        connect(chip, &QPushButton::clicked, this, [this, folder] {
            if (_controller)
                _controller->changeFolder(folder);
        });
        row->addWidget(chip);
    }
    // The failure stands beside whatever folders are still held, and its retry reads only the
    // folders again, not the photos.
    if (const auto &failure = c->foldersFailure()) {
        auto *failed = new ReadFailedView(
            [this] {
                if (_controller)
                    _controller->loadFolders();
            },
            _folderRow, true);
        failed->setStatus(*failure);
        row->addWidget(failed);
    }
    row->addStretch(1);
    // Whether the row and the body show depends on the folders, so both are worked out again after
    // the chips.
    _update();
}

// Fills the tag row only; _update decides whether it is shown. Tags are told apart by name, both
// for marking the current chip and in the call to changeTag.
void ProjectLocalSelectPage::_updateTags()
{
    // Later: the chip or cell clicked may be the one that asked for this.
    clearLayout(_tagFlow, WidgetLifetime::endsLater);
    ProjectLocalSelectController *c = _controller;
    if (!c)
        return;
    // The first chip is made up here and stands for no single tag. It carries the project's whole
    // selected count and no required number.
    SelectedProjectSettingTag all;
    all.name = ProjectLocalSelectController::allTag();
    all.selectedCount = c->project().draftPhotoSelectCount;
    QList<SelectedProjectSettingTag> chips{all};
    chips << c->tagCounts();
    // The chip's callback may come after the page has gone, so it goes through a guarded pointer
    // instead of this.
    QPointer<ProjectLocalSelectPage> self(this);
    for (const SelectedProjectSettingTag &tag : chips) {
        auto *chip = new ProjectSettingTagItem(tag.name == c->currentTag(), tag, true,
                                               [self](const SelectedProjectSettingTag &t) {
                                                   if (self && self->_controller)
                                                       self->_controller->changeTag(t.name);
                                               },
                                               _tagRow);
        _tagFlow->addWidget(chip);
    }
}

// With nothing selected a short notice appears instead of an empty gallery. Otherwise the gallery
// starts at its first photo and keeps the tag chosen on the page.
void ProjectLocalSelectPage::openSelected()
{
    ProjectLocalSelectController *c = _controller;
    if (!c)
        return;
    if (c->project().draftPhotoSelectCount == 0) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("尚未选择任何照片"));
        return;
    }
    ProjectLocalSelectedGalleryPage::open(c->project(), 0, c->currentTag());
}

// The index is a place in filteredPhotos() as the grid last received it. The list may have become
// shorter since, so an index outside it is dropped without a message.
void ProjectLocalSelectPage::tapTick(int index)
{
    ProjectLocalSelectController *c = _controller;
    if (!c || index < 0 || index >= c->filteredPhotos().size())
        return;
    // A copy, not a reference into the list, so it stays usable if check() makes the controller
    // change that list.
    const OnsitePhoto photo = c->filteredPhotos().at(index);
    // Only a photo that is both selected and locked is refused. A locked one that is not yet
    // selected passes, so it can still be ticked.
    if (photo->status == 1 && photo->lockStatus == 1) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("必选照片不能取消"));
        return;
    }
    c->check(*photo);
}

void ProjectLocalSelectPage::openRemark(int index)
{
    ProjectLocalSelectController *c = _controller;
    if (!c || index < 0 || index >= c->filteredPhotos().size())
        return;
    OnsitePhotoRemarkDialog::open(this, c->filteredPhotos().at(index), c->project(), false);
}

// The view decides which gallery opens. The one for selected photos also needs the current tag,
// since the index was counted in the list shown under it.
void ProjectLocalSelectPage::openGallery(int index)
{
    ProjectLocalSelectController *c = _controller;
    if (!c || index < 0 || index >= c->filteredPhotos().size())
        return;
    if (c->condition() == 0)
        ProjectLocalSelectGalleryPage::open(c->project(), index);
    else
        ProjectLocalSelectedGalleryPage::open(c->project(), index, c->currentTag());
}

// Submits in three steps: tags short of their number stop it with an alert, then the user confirms
// the totals, then the controller sends the selection. canSubmit() is asked again here because the
// state may have changed since the button was last enabled.
void ProjectLocalSelectPage::pressSubmit()
{
    ProjectLocalSelectController *c = _controller;
    if (!c || !c->canSubmit())
        return;
    const QList<SelectedProjectSettingTag> unmet = ProjectLocalSelectController::getTagsLimit(c->tagCounts());
    if (!unmet.isEmpty()) {
        AlertDialogOptions alert;
        alert.contentWidget = onsiteTagRows(unmet);
        ViewUtil::showAlertDialog(this, QStringLiteral("标签选择数量未达标"), alert);
        return;
    }
    const QStringList lines = confirmLines(c->project().basicServiceNum, c->project().draftPhotoSelectCount);
    const qint64 b = c->project().basicServiceNum.value_or(0);
    const qint64 m = c->project().draftPhotoSelectCount;
    // The plain line goes into a rich label, so it is escaped. With more selected than included it
    // is replaced by a version with a coloured number: 20 and 23 give 3 extra. A missing included
    // number counts as 0, so here all selected photos are extra, unlike in countTexts.
    QString ending = lines.at(1).toHtmlEscaped();
    if (m > b)
        ending = QStringLiteral("加片 %1 张").arg(onsiteAccent(QString::number(m - b)));
    QLabel *content = onsiteRichLabel(QStringLiteral("项目可选照片 %1 张，当前已选 %2 张；<br>%3")
                                          .arg(b)
                                          .arg(onsiteAccent(QString::number(m)), ending),
                                      nullptr, 14);
    content->setObjectName(QStringLiteral("onsiteConfirmLines"));
    content->setAlignment(Qt::AlignCenter);
    // The confirm callback needs the handle before the dialog exists. Both share this object,
    // which is filled in below when showConfirmDialog returns.
    auto handle = std::make_shared<DialogHandle>();
    QPointer<ProjectLocalSelectPage> self(this);
    ConfirmDialogOptions options;
    options.contentWidget = content;
    options.cancelText = QStringLiteral("继续选片");
    options.confirmText = QStringLiteral("确认提交");
    // The dialog stays open until the backend holds the submission.
    options.mayConfirm = [self, handle] {
        if (!self || !self->_controller)
            return false;
        self->_controller->submit([self, handle](WriteEnding ending) {
            // A submission that was not carried out leaves the dialog open, so the user can
            // confirm once more. If the user has closed it in the meantime, nothing is left to do.
            if (!carriedOut(ending) || !handle->isOpen())
                return;
            // The notice needs the page and appears for Done alone. The dialog is closed for the
            // other carried-out endings too, even when the page is gone.
            if (self && ending == WriteEnding::Done)
                ViewUtil::showInfoBar(self, QStringLiteral("提交成功"), {}, InfoBarSeverity::success);
            handle->close();
        });
        // The result is not known yet, so the press itself never closes the dialog; the callback
        // of submit() does.
        return false;
    };
    *handle = ViewUtil::showConfirmDialog(this, QStringLiteral("是否确认提交选片？"), options);
}

// Asks first as long as the selection is not submitted. Once it is, or without a controller, there
// is nothing to lose and the page closes at once.
void ProjectLocalSelectPage::pressClose()
{
    ProjectLocalSelectController *c = _controller;
    if (!c || c->isSubmitted())
        return _closePage();
    // The answer comes later, when the page may already be gone, so the callback checks the
    // guarded pointer.
    QPointer<ProjectLocalSelectPage> self(this);
    ConfirmDialogOptions options;
    options.content = QStringLiteral("选片尚未提交，确定退出选片吗？");
    options.cancelText = QStringLiteral("继续选片");
    options.confirmText = QStringLiteral("确认退出");
    options.callback = [self] {
        if (self)
            self->_closePage();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确认退出选片吗？"), options);
}

// Pops only when this page is on top. A late confirmation would otherwise remove a page opened
// over it.
void ProjectLocalSelectPage::_closePage()
{
    Router *router = Router::shared();
    if (router && router->currentPage() == this)
        router->pop();
}

} // namespace vantrel
