/*
 * Draws the controller's group projects as cards under month headings and turns clicks, scrolling
 * and Ctrl+N into controller calls and dialogs. The controller's changed signal runs _sync, which
 * picks the stack page and then has _syncList rebuild the scroll body; resize and show events go
 * straight to _syncList. Cards are kept by group id and moved from the old body to the new one, so
 * a rebuild reuses them. Answers to reads, dialogs and writes may arrive after the pane is gone,
 * so those callbacks hold a QPointer to it.
 */
#include "page/project_group/project_group_pane.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/home/home_controller.h"
#include "iconfont/icon_font.h"
#include "page/project/project_create_dialog.h"
#include "page/project/project_list_controls.h"
#include "page/project_group/group_project_search_dialog.h"
#include "page/project/group_tag_dialog.h"
#include "page/project_group/project_group_item.h"
#include "page/project_group/project_group_page.h"
#include "page/setting/setting_list_dialog.h"
#include "platform/stored_keys.h"
#include "widget/add_tile.h"
#include "widget/pane/pane_stack.h"
#include "widget/plain_scroll_area.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/tag_filter_bar.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/welcome_tips.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QSvgWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Joins the active search conditions into one quoted phrase: "A" and "B" give “ A  /  B ”. Both
// the result line and the not-found page use it, so the two read alike.
QString groupPaneConditions(const QStringList &conditions)
{
    return QStringLiteral("“ ") + conditions.join(QStringLiteral("  /  ")) + QStringLiteral(" ”");
}

QPushButton *groupPaneTile(const QString &text, int width, int height, QWidget *parent)
{
    auto *tile = new QPushButton(text, parent);
    tile->setFixedSize(width, height);
    tile->setCursor(Qt::PointingHandCursor);
    tile->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; } QPushButton:hover { %3 %4 }")
                            .arg(Theme::fillStyle(Theme::whiteAt(20 / 255.0), Theme::buttonRadius()),
                                 Theme::textStyle(Theme::accent(), 14), Theme::fillStyle(Theme::whiteAt(36 / 255.0)),
                                 Theme::textStyle(Theme::text())));
    return tile;
}

} // namespace

ProjectGroupPane::ProjectGroupPane(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("projectGroupPane"));
    setFocusPolicy(Qt::StrongFocus);
    // The lease must live as long as the pane when the controller is its own. _controller is a
    // QPointer and turns null if the controller is destroyed first, which is why the event
    // handlers test it.
    _controller = Registry::shared().findOrLease<ProjectGroupController>(_lease, {});

    auto *layout = new QVBoxLayout(this);
    // The card widths leave 60 pixels across the list, its scrollbar included.
    layout->setContentsMargins(30, 20, 20, 0);
    layout->setSpacing(16);
    layout->addWidget(_buildToolRow());

    _tagBar = new TagFilterBar(QStringLiteral("groupTagChip"), this);
    _tagBar->setObjectName(QStringLiteral("groupTagBar"));
    connect(_tagBar, &TagFilterBar::chosen, this, [this](const ProjectGroupTag &tag) { _controller->selectTag(tag); });
    layout->addWidget(_tagBar);

    _resultLine = new QLabel(this);
    _resultLine->setObjectName(QStringLiteral("groupResultLine"));
    Theme::styleLabel(_resultLine, 14, Theme::faintText());
    layout->addWidget(_resultLine);

    // The pages must be added in the order of the Content enum, because _sync casts a Content to
    // the page index and content() casts it back: blank 0, notFound 1, createFirst 2, list 3,
    // failed 4. A page inserted here needs its enum value at the same place.
    _stack = new QStackedWidget(this);
    _stack->addWidget(new QWidget);
    _stack->addWidget(_buildEmpty(true));
    _stack->addWidget(_buildEmpty(false));
    _scroll = plainScrollArea();
    _scroll->setObjectName(QStringLiteral("groupList"));
    // The controller gets each new position with the current maximum. When _syncList restores the
    // position and the value changes, that arrives here too.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (_controller)
            _controller->scrolled(value, _scroll->verticalScrollBar()->maximum());
    });
    _stack->addWidget(_scroll);
    _failed = new ReadFailedView([this] { _controller->loadProjectGroupList(); });
    _stack->addWidget(_failed);
    layout->addWidget(_stack, 1);

    connect(_controller, &ProjectGroupController::changed, this, &ProjectGroupPane::_sync);
    // The controller may have been found already loaded, so the pane draws its present state now
    // instead of waiting for the next signal. This has to follow the building of every widget
    // above, since _sync writes to them.
    _sync();

    // The welcome tips, once: remembered at once, shown a moment later only
    // when the pane is still on screen.
    WelcomeTips::showOnce(this, StoredKeys::hasShowGroupTips, [this] { showGroupTipsDialog(); });
}

ProjectGroupPane::~ProjectGroupPane() = default;

int ProjectGroupPane::getCrossCount(int windowWidth)
{
    // A window of 1440 gives 1175 / 364, so 3 columns; the third column appears at 265 + 3 * 364 =
    // 1357. Narrow windows are held at one column, which also keeps cardWidth and the cell
    // arithmetic from dividing by zero.
    return std::max(1, (windowWidth - 265) / 364);
}

// Shares out what is left after 235 pixels beside the list, 30 between neighbouring cards and 60
// across the list. At 1440 with 3 columns that is (1440 - 235 - 120) / 3 = 361. Where a new column
// first fits, the width is 334, and it grows from there until the next column. The floor of 120
// matters only for windows narrower than 415.
int ProjectGroupPane::cardWidth(int windowWidth)
{
    const int columns = getCrossCount(windowWidth);
    return std::max(120, (windowWidth - 235 - (30 * columns + 30)) / columns);
}

QWidget *ProjectGroupPane::_buildToolRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    _author = ProjectListControls::authorBox(row, [this](int value) { _controller->changeAuthorStatus(value); });
    _author->setObjectName(QStringLiteral("groupAuthorBox"));
    layout->addWidget(_author);
    auto *search = ProjectListControls::button(QStringLiteral("搜索团体/子项目"), row);
    search->setObjectName(QStringLiteral("groupSearchButton"));
    search->setIcon(IconFont::icon(IconNames::sousuo, 16, Theme::secondaryText().name()));
    connect(search, &QPushButton::clicked, this, [this] { GroupProjectSearchDialog::open(this); });
    layout->addWidget(search);
    layout->addStretch();
    auto *refreshButton = ProjectListControls::button(QStringLiteral("刷新"), row);
    auto *tagsButton = ProjectListControls::button(QStringLiteral("栏目管理"), row);
    auto *presetsButton = ProjectListControls::button(QStringLiteral("选片预设"), row);
    connect(refreshButton, &QPushButton::clicked, this, &ProjectGroupPane::refresh);
    connect(tagsButton, &QPushButton::clicked, this, [this] { GroupTagDialog::open(this, 2); });
    connect(presetsButton, &QPushButton::clicked, this, [this] { SettingListDialog::open(this); });
    layout->addWidget(refreshButton);
    layout->addWidget(tagsButton);
    layout->addWidget(presetsButton);
    return row;
}

// Builds one of the two empty pages: the failed search with its conditions, or the tile that
// creates the first group. The box has no parent here; the stack takes ownership when the page is
// added.
QWidget *ProjectGroupPane::_buildEmpty(bool notFound)
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    if (notFound) {
        layout->addWidget(new IconFont(IconNames::sousuo, 64, QStringLiteral("#80FFFFFF")), 0, Qt::AlignHCenter);
        layout->addSpacing(16);
        // Only the not-found page creates this label, and _sync writes to it without a null check,
        // so that page must be built before the first _sync.
        _notFoundText = new QLabel;
        _notFoundText->setObjectName(QStringLiteral("groupNotFoundConditions"));
        _notFoundText->setAlignment(Qt::AlignCenter);
        Theme::styleLabel(_notFoundText, 16, Theme::faintText());
        layout->addWidget(_notFoundText);
    } else {
        QPushButton *tile = AddTile::make(box);
        tile->setObjectName(QStringLiteral("groupCreateFirst"));
        connect(tile, &QPushButton::clicked, this, &ProjectGroupPane::showContentDialog);
        layout->addWidget(tile, 0, Qt::AlignHCenter);
        layout->addSpacing(16);
    }
    auto *text = new QLabel(notFound ? QStringLiteral("中没有找到对应的项目") : QStringLiteral("点击创建团体选片"));
    text->setAlignment(Qt::AlignCenter);
    Theme::styleLabel(text, 14, Theme::faintText());
    layout->addWidget(text);
    layout->addStretch(2);
    return box;
}

ProjectGroupPane::Content ProjectGroupPane::content() const
{
    return Content(_stack->currentIndex());
}

// The hash has no order of its own, so the controller's list supplies it. A group whose card has
// not been built yet is skipped.
QList<ProjectGroupItem *> ProjectGroupPane::cards() const
{
    QList<ProjectGroupItem *> out;
    if (!_controller)
        return out;
    for (const ProjectGroup &group : _controller->projectGroupList())
        if (ProjectGroupItem *card = _cards.value(group.id))
            out.append(card);
    return out;
}

// Brings the whole pane in line with the controller. It is safe to repeat, as each value is set
// afresh and _syncList returns early when its content is the same.
void ProjectGroupPane::_sync()
{
    if (!_controller)
        return;
    const ProjectGroupController &c = *_controller;
    _author->setCurrentIndex(std::clamp(c.authorStatus(), 0, 1));
    // The tag bar keeps the retry callback, which may outlive the controller, so it captures a
    // guarded pointer and not the pane's member.
    QPointer<ProjectGroupController> controller = _controller;
    _tagBar->setReadFailure(c.tagsFailure(), c.isLoadingTags(), [controller] {
        if (controller)
            controller->loadProjectGroupTagList();
    });
    _tagBar->setTags(_controller->projectGroupTagList(), _controller->tagId());
    const QStringList conditions = c.getSearchConditionHasNames();
    const bool empty = c.projectGroupList().isEmpty();
    // With an empty result the line stays hidden, because the not-found page shows the conditions
    // itself.
    _resultLine->setVisible(!empty && !conditions.isEmpty());
    _resultLine->setText(groupPaneConditions(conditions) + QStringLiteral("  中找到以下项目："));
    // The order of the tests decides the page: a failure wins over loading, and loading wins over
    // emptiness, so an unfinished read never offers the creation tile or claims that nothing was
    // found.
    Content shown = Content::list;
    if (c.hasFailed()) {
        shown = Content::failed;
        _failed->setStatus(c.lastLoadStatus());
    } else if (c.isLoading()) {
        shown = Content::blank;
    } else if (empty) {
        shown = conditions.isEmpty() ? Content::createFirst : Content::notFound;
        _notFoundText->setText(groupPaneConditions(conditions));
    }
    _stack->setCurrentIndex(int(shown));
    // The body is brought up to date whichever page is current, so the list is ready when the
    // stack turns to it.
    _syncList();
}

// Rebuilds the scroll body from the controller's sections. It uses the controller without a check,
// so callers must make sure that it still exists.
void ProjectGroupPane::_syncList()
{
    const ProjectGroupController &c = *_controller;
    const int windowWidth = PaneStack::paneWindowWidth(this);
    const int columns = getCrossCount(windowWidth);
    const int width = cardWidth(windowWidth);
    // A fingerprint of what the list draws: columns, card width, whether more can be loaded, and
    // the listed fields of each group in order. If it matches the last one, nothing is rebuilt,
    // which keeps repeated signals and resize steps cheap. A field newly shown on a card must be
    // added here, or a change in it alone will not be drawn.
    QString signature = QStringLiteral("%1:%2:%3").arg(columns).arg(width).arg(c.hasMore());
    for (const ProjectGroup &g : c.projectGroupList())
        signature += QStringLiteral("|%1:%2:%3:%4:%5:%6")
                         .arg(g.id)
                         .arg(g.lastUpdateTime)
                         .arg(g.title, g.cover.value_or(QString()))
                         .arg(g.projectCount)
                         .arg(g.statusRemoved);
    if (signature == _shownList)
        return;
    _shownList = signature;

    // Read before the body is replaced, since a new body would otherwise start from the top.
    const int scrolled = _scroll->verticalScrollBar()->value();
    auto *body = new QWidget;
    body->setObjectName(QStringLiteral("groupListBody"));
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);
    // Collects the cards of the new body. Whatever remains in _cards after the loop belongs to
    // groups that have left the list.
    QHash<qint64, ProjectGroupItem *> kept;
    bool first = true;
    for (const ProjectGroupSection &section : c.groupedList()) {
        auto *heading = new QLabel(body);
        heading->setObjectName(QStringLiteral("groupMonthHeading"));
        heading->setTextFormat(Qt::RichText);
        // The first two characters of the key are drawn large and those from the fourth on small;
        // the third, a separator, is dropped. A key "05/2024" would show a big 05 and a small
        // 2024.
        heading->setText(QStringLiteral("<span style='font-size:32px; color:white;'>%1</span>"
                                        "<span style='font-size:14px; color:rgba(255,255,255,128);'>&nbsp;%2</span>")
                             .arg(section.key.left(2), section.key.mid(3)));
        heading->setFixedHeight(70);
        column->addWidget(heading);
        auto *grid = new QGridLayout;
        grid->setContentsMargins(0, 0, 0, 0);
        grid->setHorizontalSpacing(30);
        grid->setVerticalSpacing(30);
        int cell = 0;
        // The creation tile takes the first cell of the first section only, so the cards of that
        // section start at cell 1 and those of later sections at 0.
        if (first) {
            auto *tile = groupPaneTile(QStringLiteral("+\n创建团体项目"), width, int(width / ProjectGroupItem::kAspect), body);
            tile->setObjectName(QStringLiteral("groupCreateTile"));
            connect(tile, &QPushButton::clicked, this, &ProjectGroupPane::showContentDialog);
            grid->addWidget(tile, 0, 0);
            cell = 1;
        }
        first = false;
        for (const ProjectGroup &group : section.groups) {
            // take() removes the card from the old hash, so the clean-up below cannot delete it.
            // The new parent matters as much: a card left under the old body would be destroyed
            // along with it.
            ProjectGroupItem *card = _cards.take(group.id);
            if (card) {
                card->setParent(body);
                card->setGroup(group, width);
            } else {
                card = new ProjectGroupItem(group, width, body);
            }
            kept.insert(group.id, card);
            // Cells fill row by row. With 3 columns, the first section's first group has cell 1
            // and goes to row 0, column 1; its third has cell 3 and starts row 1.
            grid->addWidget(card, cell / columns, cell % columns);
            ++cell;
        }
        // The unused column after the last one absorbs the spare width, so a row that is not full
        // stays at the left with the normal gaps.
        grid->setColumnStretch(columns, 1);
        column->addLayout(grid);
    }
    if (!c.projectGroupList().isEmpty()) {
        column->addSpacing(20);
        if (c.hasMore()) {
            auto *ring = new ProgressRing(24, body);
            ring->setObjectName(QStringLiteral("groupListRing"));
            column->addWidget(ring, 0, Qt::AlignHCenter);
        } else {
            auto *end = new QLabel(QStringLiteral("以上是全部项目了~"), body);
            end->setObjectName(QStringLiteral("groupListEnd"));
            Theme::styleLabel(end, 13, Theme::whiteAt(77 / 255.0));
            column->addWidget(end, 0, Qt::AlignHCenter);
        }
    }
    column->addStretch(1);
    // Deletes the cards of vanished groups while their pointers are still valid. This must come
    // before setWidget, which destroys the old body and its remaining children and would leave the
    // hash with dangling pointers.
    qDeleteAll(_cards);
    _cards = std::move(kept);
    _scroll->setWidget(body);
    // The scroll bar clamps the value to its range, so a list that became shorter ends up at its
    // last position.
    _scroll->verticalScrollBar()->setValue(scrolled);
}

// Reads the groups first and the tags after them, under one loading dialog that closes when both
// have answered. The tags are read even if the groups failed; the first status is carried along
// and alone decides whether success is announced.
void ProjectGroupPane::refresh()
{
    const DialogHandle loading = ViewUtil::showLoadingDialog(this);
    QPointer<ProjectGroupPane> self = this;
    _controller->loadProjectGroupList([self, loading](const CallStatus &status) {
        if (!self || !self->_controller)
            return;
        self->_controller->loadProjectGroupTagList([self, loading, status] {
            if (self)
                ViewUtil::hideLoadingDialog(loading);
            // A failed read has shown its error bar already.
            if (!status.ok())
                return;
            if (HomeController *home = HomeController::find())
                home->loadPhotog();
            ViewUtil::showGlobalInfoBar(QStringLiteral("已刷新"), {}, InfoBarSeverity::success);
        });
    });
}

void ProjectGroupPane::showContentDialog()
{
    // Refused before the form, so no typed title is lost to the refusal.
    if (!_controller->hasPermission(PermissionKeys::manageProject)) {
        DashboardController::refuse();
        return;
    }
    ProjectCreateOptions options;
    // The dialog gets the tag now selected in the filter, so creation starts from the column the
    // user is looking at.
    options.type = 2;
    options.tagId = _controller->tagId();
    QPointer<ProjectGroupPane> self = this;
    ProjectCreateDialog::open(this, options, [self](const QVariant &result) {
        const auto answer = ProjectCreateDialog::answerOf(result);
        // Without an answer from the dialog nothing is created. The pane and controller are tested
        // as well, because either may have gone while the dialog was open.
        if (!self || !self->_controller || !answer)
            return;
        self->_controller->createProjectGroup(answer->planId, answer->settingId, answer->tagIds, answer->title,
                                              [self](const Written<ProjectGroup> &written) {
                                                  // The page opens only if the write returned a group
                                                  // and the pane is still on screen. Someone who has
                                                  // moved elsewhere meanwhile is not pulled into the
                                                  // new group, though it has been created.
                                                  if (written.value && self && self->isVisible())
                                                      ProjectGroupPage::open(*written.value);
                                              });
    });
}

void ProjectGroupPane::showGroupTipsDialog()
{
    WelcomeTipsContent content;
    content.objectName = QStringLiteral("groupTips");
    content.heading = QStringLiteral("欢迎使用团体选片~");
    content.line = QStringLiteral("各选各的，各付各的，多人相册独立选片");
    auto *picture = new QSvgWidget(QStringLiteral(":/assets/svg/group_tips.svg"));
    picture->setObjectName(QStringLiteral("groupTipsPicture"));
    picture->setFixedSize(360, 300);
    content.picture = picture;
    // The three strings are parts of one sentence, split so that the middle one can stand out.
    content.fitBefore = QStringLiteral("适合");
    content.highlight = QStringLiteral("毕业季");
    content.fitAfter = QStringLiteral("等团体拍摄场景，各自独立选片");
    content.width = 440;
    content.maxHeight = 640;
    WelcomeTips::open(this, content);
}

void ProjectGroupPane::keyPressEvent(QKeyEvent *event)
{
    // Qt reports Control alike for the left and the right key.
    if (event->key() == Qt::Key_N && (event->modifiers() & Qt::ControlModifier)) {
        event->accept();
        showContentDialog();
        return;
    }
    // The base class ignores keys it does not handle, which lets them travel on to the parent
    // widget.
    QWidget::keyPressEvent(event);
}

// Column count and card width follow the window, so each resize asks for a new layout; the
// fingerprint in _syncList drops the steps that change neither.
void ProjectGroupPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (_controller)
        _syncList();
}

void ProjectGroupPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The window may have changed size while the pane was hidden, so the cards are fitted again on
    // return.
    if (_controller)
        _syncList();
    // Key events go to the focused widget, so without this Ctrl+N would not work until the pane
    // had been clicked.
    setFocus(Qt::OtherFocusReason);
}

} // namespace vantrel
