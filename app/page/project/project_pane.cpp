/*
 * Shows the project list and turns its controls into controller calls. User input goes to the
 * controller, and its listReset, listAppended and stateChanged signals come back to _sync, which
 * redraws the filters, suggestions, tag chips, result line and content area from the controller's
 * state. The content area is a stack showing one of five pages at a time. Column count is handled
 * apart from that, by the resize and show events. Creation runs from the permission check through
 * the dialog to the new project's page.
 */
#include "page/project/project_pane.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/home/home_controller.h"
#include "iconfont/icon_font.h"
#include "page/project/project_cover_cache.h"
#include "page/project/project_create_dialog.h"
#include "page/project/project_grid_columns.h"
#include "page/project/project_grid_view.h"
#include "page/project/project_list_controls.h"
#include "page/project/project_list_refresh.h"
#include "page/project/project_month_model.h"
#include "page/project/project_page.h"
#include "page/project/group_tag_dialog.h"
#include "page/setting/setting_list_dialog.h"
#include "widget/dropped_chars.h"
#include "widget/add_tile.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/tag_filter_bar.h"
#include "widget/theme.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QCompleter>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Two conditions A and B give “ A  /  B ”. An empty list still yields the bare quote marks, so
// _sync shows the text only where there is at least one condition.
QString paneConditionText(const QStringList &conditions)
{
    return QStringLiteral("“ ") + conditions.join(QStringLiteral("  /  ")) + QStringLiteral(" ”");
}

// The lease is filled by findOrLease and then moved into the Source, so whoever takes the Source
// also keeps a controller leased here alive.
ProjectPane::Source standardProjectSource()
{
    Lease<ProjectController> lease;
    ProjectController *controller = Registry::shared().findOrLease<ProjectController>(lease, {});
    return {controller, std::move(lease)};
}

} // namespace

ProjectPane::ProjectPane(QWidget *parent) : ProjectPane(standardProjectSource(), QStringLiteral("projectPane"), parent) {}

// The source's controller must not be null: _buildToolRow reads its filters, type and keyword
// during construction. The lease is held as a member for the pane's whole life.
ProjectPane::ProjectPane(Source source, const QString &objectName, QWidget *parent)
    : QWidget(parent), _lease(std::move(source.lease)), _controller(source.controller)
{
    setObjectName(objectName);
    // Key events arrive only with focus, so the pane accepts it by click and by Tab for Ctrl+N to
    // work.
    setFocusPolicy(Qt::StrongFocus);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 20, 40, 0);
    layout->setSpacing(16);
    layout->addWidget(_buildToolRow());

    _tagBar = new TagFilterBar(QStringLiteral("projectTagChip"), this);
    _tagBar->setObjectName(QStringLiteral("projectTagBar"));
    connect(_tagBar, &TagFilterBar::chosen, this, [this](const ProjectGroupTag &tag) { _controller->selectTag(tag); });
    layout->addWidget(_tagBar);

    _resultLine = new QLabel(this);
    _resultLine->setObjectName(QStringLiteral("projectResultLine"));
    _resultLine->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(Theme::secondaryText().name()));
    layout->addWidget(_resultLine);

    _stack = new QStackedWidget(this);
    // The first read on its way: a ring, not a blank area.
    auto *waiting = new QWidget;
    auto *ringBox = new QVBoxLayout(waiting);
    ringBox->addWidget(new ProgressRing(36), 0, Qt::AlignCenter);
    // The order of the addWidget calls must match the Content enum (waiting 0, not found 1, create
    // first 2, grid 3, failed 4), because _sync and content() cast between index and enum. A new
    // page needs its enum value at the same position.
    _stack->addWidget(waiting);
    _stack->addWidget(_buildNotFound());
    _stack->addWidget(_buildCreateFirst());
    _model = new ProjectMonthModel(this);
    _model->setCreationTile(true);
    ProjectGridView::Options options;
    options.background = Theme::pageBackground(); // the main window's
    _grid = new ProjectGridView(_model, &ProjectCoverCache::shared(), options, this);
    _stack->addWidget(_grid);
    _failed = new ReadFailedView([this] { _controller->loadProjectList(); });
    _stack->addWidget(_failed);
    layout->addWidget(_stack, 1);

    connect(_grid, &ProjectGridView::createRequested, this, &ProjectPane::startCreation);
    _grid->attach(_controller);
    connect(_controller, &ProjectPagedList::listReset, this, &ProjectPane::_sync);
    connect(_controller, &ProjectPagedList::listAppended, this, &ProjectPane::_sync);
    connect(_controller, &ProjectPagedList::stateChanged, this, &ProjectPane::_sync);
    // The signals report later changes only, so the state the controller already has is drawn once
    // by hand.
    _syncColumns();
    _sync();
}

ProjectPane::~ProjectPane() = default;

QWidget *ProjectPane::_buildToolRow()
{
    auto *row = new QWidget(this);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    _status = ProjectListControls::statusBox(row, [this](int value) { _controller->changeStatus(value); },
                                             _controller->statusKeys());
    _status->setObjectName(QStringLiteral("projectStatusBox"));
    _author = ProjectListControls::authorBox(row, [this](int value) { _controller->changeAuthorStatus(value); });
    _author->setObjectName(QStringLiteral("projectAuthorBox"));
    layout->addWidget(_status);
    layout->addWidget(_author);

    _search = new QLineEdit(row);
    _search->setObjectName(QStringLiteral("projectSearchBox"));
    DroppedChars::apply(_search);
    _search->setPlaceholderText(QStringLiteral("输入项目名称搜索"));
    // The box is 300 wide for projects of type 3 and 260 for the others.
    _search->setFixedSize(_controller->projectType() == 3 ? 300 : 260, 38);
    QAction *searchAction = _search->addAction(IconFont::icon(IconNames::sousuo, 16, Theme::secondaryText().name()),
                                               QLineEdit::LeadingPosition);
    // Set before the text signals are connected, so restoring the controller's keyword is not sent
    // back to it as an edit.
    _search->setText(_controller->keywordText());
    _names = new QStandardItemModel(this);
    _completer = new QCompleter(_names, this);
    _completer->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in the name and in either case: typing "an" offers both "Anna" and
    // "Joanna".
    _completer->setFilterMode(Qt::MatchContains);
    _completer->setCompletionMode(QCompleter::PopupCompletion);
    _completer->popup()->setTextElideMode(Qt::ElideRight);
    _completer->popup()->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _search->setCompleter(_completer);
    // textEdited fires for the user's typing but not for setText, so a suggestion placed in the
    // box by code does not pass through here.
    connect(_search, &QLineEdit::textEdited, this, [this](const QString &text) { _controller->setKeywordText(text); });
    connect(_search, &QLineEdit::textChanged, this, [this](const QString &text) {
        // A text cleared by the box's own means (not typed) clears the search too.
        if (text.isEmpty() && !_controller->keywordText().isEmpty())
            _controller->setKeywordText(text);
    });
    // The completer's activated signal also has a model index overload; qOverload picks the one
    // carrying the text.
    connect(_completer, qOverload<const QString &>(&QCompleter::activated), this, &ProjectPane::chooseSuggestion);
    // Return in the box and its search symbol search with the text as it stands. Return on a
    // suggestion reaches the box after the suggestion has started that same search.
    const auto searchText = [this] {
        // A box just emptied has started the search for all projects already.
        if (_search->text().isEmpty() && _controller->keyword().isEmpty())
            return;
        // Skipped only when this very text is already being loaded. Once that load has ended,
        // Return on the unchanged text searches again and so rereads the list.
        if (_search->text() != _controller->keyword() || !_controller->isLoading())
            _controller->applyKeyword(_search->text());
    };
    connect(_search, &QLineEdit::returnPressed, this, searchText);
    connect(searchAction, &QAction::triggered, this, searchText);
    layout->addWidget(_search);
    layout->addStretch();

    auto *refreshButton = ProjectListControls::button(QStringLiteral("刷新"), row);
    auto *tagsButton = ProjectListControls::button(QStringLiteral("栏目管理"), row);
    auto *presetsButton = ProjectListControls::button(QStringLiteral("选片预设"), row);
    connect(refreshButton, &QPushButton::clicked, this, &ProjectPane::refresh);
    connect(tagsButton, &QPushButton::clicked, this,
            [this] { GroupTagDialog::open(this, _controller->projectType()); });
    connect(presetsButton, &QPushButton::clicked, this,
            [this] { SettingListDialog::open(this); });
    layout->addWidget(refreshButton);
    layout->addWidget(tagsButton);
    layout->addWidget(presetsButton);
    return row;
}

QWidget *ProjectPane::_buildNotFound()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    auto *icon = new IconFont(IconNames::sousuo, 64, Theme::disabledText().name());
    layout->addWidget(icon, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    // Left empty here; _sync fills it with the current conditions just before this page is shown.
    _notFoundText = new QLabel;
    _notFoundText->setObjectName(QStringLiteral("projectNotFoundConditions"));
    _notFoundText->setAlignment(Qt::AlignCenter);
    _notFoundText->setStyleSheet(Theme::textStyle(Theme::text(), 16));
    layout->addWidget(_notFoundText);
    auto *below = new QLabel(QStringLiteral("中没有找到对应的项目"));
    below->setAlignment(Qt::AlignCenter);
    below->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(Theme::secondaryText().name()));
    layout->addWidget(below);
    layout->addStretch(2);
    return box;
}

QWidget *ProjectPane::_buildCreateFirst()
{
    auto *box = new QWidget;
    auto *layout = new QVBoxLayout(box);
    layout->addStretch();
    QPushButton *tile = AddTile::make();
    tile->setObjectName(QStringLiteral("projectCreateTile"));
    connect(tile, &QPushButton::clicked, this, &ProjectPane::startCreation);
    layout->addWidget(tile, 0, Qt::AlignHCenter);
    layout->addSpacing(16);
    auto *text = new QLabel(_controller->projectType() == 3 ? QStringLiteral("点击创建极速选片项目")
                                                            : QStringLiteral("点击创建标准选片项目"));
    text->setAlignment(Qt::AlignCenter);
    text->setStyleSheet(QStringLiteral("color: %1; font-size: 14px;").arg(Theme::secondaryText().name()));
    layout->addWidget(text);
    layout->addStretch(2);
    return box;
}

// The stack's index is itself the state, so there is no second field to keep in step.
ProjectPane::Content ProjectPane::content() const
{
    return Content(_stack->currentIndex());
}

// Runs in full on each controller signal and once from the constructor, so it has to be cheap to
// repeat and must not rely on which signal came.
void ProjectPane::_sync()
{
    if (!_controller)
        return;
    const ProjectController &c = *_controller;
    // findData gives -1 for a status the box does not list; max turns that into 0, the first
    // entry.
    _status->setCurrentIndex(std::max(0, _status->findData(c.status())));
    // The author status doubles as the box index, so it is held within 0 and 1: a value of 5
    // selects entry 1.
    _author->setCurrentIndex(std::clamp(c.authorStatus(), 0, 1));
    // Refilled only when the names differ, as clearing the model on every signal would pull the
    // rows from under an open suggestion popup.
    if (_shownNames != c.projectNames()) {
        _shownNames = c.projectNames();
        _names->clear();
        for (const QString &name : _shownNames) {
            auto *item = new QStandardItem(name);
            // The popup cuts long names off at the right, so the full name is given as a tooltip.
            item->setToolTip(name);
            _names->appendRow(item);
        }
    }
    // The retry closure is handed to the tag bar and may run later, so it holds a guarded pointer
    // rather than the controller itself.
    QPointer<ProjectController> controller = _controller;
    _tagBar->setReadFailure(c.tagsFailure(), c.isLoadingTags(), [controller] {
        if (controller)
            controller->loadProjectGroupTagList();
    });
    _tagBar->setTags(_controller->projectGroupTagList(), _controller->tagId());
    const QStringList conditions = c.getSearchConditionHasNames();
    const bool empty = c.projects().isEmpty();
    // Needs both projects and conditions: without conditions there is nothing to name, and without
    // projects the not-found page names them instead.
    _resultLine->setVisible(!empty && !conditions.isEmpty());
    _resultLine->setText(paneConditionText(conditions) + QStringLiteral("  中找到以下项目："));
    // A failure wins over the rest. An empty list counts as an answer only after loading ends, and
    // then the conditions decide between "nothing found" and "create the first". Otherwise
    // existing month groups keep the grid up, even during a reload, and with none the waiting ring
    // stays.
    Content shown = Content::blank;
    if (c.hasFailed()) {
        shown = Content::failed;
        _failed->setStatus(c.lastLoadStatus());
    } else if (!c.isLoading() && empty) {
        shown = conditions.isEmpty() ? Content::createFirst : Content::notFound;
        _notFoundText->setText(paneConditionText(conditions));
    } else if (!c.groups().isEmpty()) {
        shown = Content::grid;
    }
    _stack->setCurrentIndex(int(shown));
}

// Goes by the width of the whole window, not of the pane. Before the pane is placed in a window,
// window() is the pane itself, which is why showEvent computes the columns again.
void ProjectPane::_syncColumns()
{
    _model->setColumns(ProjectGridColumns::forWindow(window()->width()));
}

// The box may already hold the name when this runs, so the text is set only if it differs; the
// search starts either way.
void ProjectPane::chooseSuggestion(const QString &name)
{
    if (_search->text() != name)
        _search->setText(name);
    _controller->applyKeyword(name);
}

void ProjectPane::refresh()
{
    // If the controller is gone when the tag step runs, next is dropped uncalled. The home
    // controller is likewise looked up at the moment of use and may be absent.
    QPointer<ProjectController> controller = _controller;
    ProjectListRefresh::run(
        this, _controller,
        [controller](std::function<void()> next) {
            if (controller)
                controller->loadProjectGroupTagList(std::move(next));
        },
        [] {
            if (HomeController *home = HomeController::find())
                home->loadPhotog();
        });
}

void ProjectPane::startCreation()
{
    // Refused before the form, so no typed title is lost to the refusal.
    if (!_controller->hasPermission(PermissionKeys::manageProject)) {
        DashboardController::refuse();
        return;
    }
    // The form starts from the kind of project and the tag the list is showing now.
    ProjectCreateOptions options;
    options.type = _controller->projectType();
    options.tagId = _controller->tagId();
    QPointer<ProjectPane> self = this;
    // The dialog stays with everything typed until the backend holds the
    // project: a refusal, a save that did not arrive or one still not known
    // keep it open, and its next 确定 looks before it sends again.
    options.submit = [self](const QVariantMap &result, std::function<void(bool)> finish) {
        // With no usable answer, or with the pane or its controller gone, finish(false) reports
        // that nothing was created and no request is sent.
        const auto answer = ProjectCreateDialog::answerOf(QVariant(result));
        if (!self || !self->_controller || !answer)
            return finish(false);
        self->_controller->createProject(answer->planId, answer->settingId, answer->tagIds, answer->title,
                                         [self, finish](const CreatedProject &created) {
                                             // The dialog hears the outcome even if the pane has
                                             // gone meanwhile. Opening the page also needs a
                                             // returned record and a pane still on screen, so a
                                             // user who has moved on is not pulled away.
                                             finish(created.carriedOut());
                                             if (created.project && self && self->isVisible())
                                                 ProjectPage::open(*created.project);
                                         });
    };
    ProjectCreateDialog::open(this, options, {});
}

void ProjectPane::keyPressEvent(QKeyEvent *event)
{
#ifdef Q_OS_MACOS
    // On macOS Qt reports the Command key as ControlModifier and the Control key as MetaModifier,
    // so this asks for the physical Control key on every platform.
    const Qt::KeyboardModifier control = Qt::MetaModifier;
#else
    const Qt::KeyboardModifier control = Qt::ControlModifier;
#endif
    // Tests only the control bit, so Ctrl+Shift+N starts a creation as well.
    if (event->key() == Qt::Key_N && (event->modifiers() & control)) {
        event->accept();
        startCreation();
        return;
    }
    QWidget::keyPressEvent(event);
}

void ProjectPane::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _syncColumns();
}

void ProjectPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    _syncColumns();
    // Takes focus on every show, so Ctrl+N works without a click into the pane first.
    setFocus(Qt::OtherFocusReason);
}

} // namespace vantrel
