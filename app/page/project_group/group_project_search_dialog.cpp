/*
 * Searches groups or their member projects by name and shows the hits as a grid of cards that
 * loads further pages on scrolling. The search type picks which of two lists is filled, and
 * changing it empties both. User input and bus events change the keyword, lists and status, then
 * _sync() redraws the whole view from them. Answers arrive later, so each search carries the
 * generation it was started under and is ignored once that number has moved on.
 */
#include "page/project_group/group_project_search_dialog.h"

#include "controller/project_group/project_group_controller.h"
#include "iconfont/icon_font.h"
#include "page/project/project_item.h"
#include "page/project_group/project_group_item.h"
#include "page/project_group/project_group_page.h"
#include "service/project_group_service.h"
#include "widget/dropped_chars.h"
#include "widget/common_dialog.h"
#include "widget/progress_ring.h"
#include "widget/read_failed_view.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QString groupSearchLabel(int type)
{
    return type == 2 ? QStringLiteral("子项目") : QStringLiteral("团体项目");
}

} // namespace

GroupProjectSearchDialog::GroupProjectSearchDialog(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("groupProjectSearch"));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(30, 10, 30, 20);
    column->setSpacing(12);
    auto *row = new QHBoxLayout;
    _type = new QComboBox(this);
    _type->addItem(groupSearchLabel(1), 1);
    _type->addItem(groupSearchLabel(2), 2);
    _type->setFixedSize(100, 38);
    // activated() comes from the user's choice alone; _sync() sets the index itself, and with
    // currentIndexChanged() that could start another search.
    connect(_type, &QComboBox::activated, this, [this](int index) { changeSearchType(_type->itemData(index).toInt()); });
    row->addWidget(_type);
    _field = new QLineEdit(this);
    _field->setObjectName(QStringLiteral("groupSearchField"));
    DroppedChars::apply(_field);
    _field->setFixedSize(254, 38);
    QAction *search = _field->addAction(IconFont::icon(IconNames::sousuo, 16, Theme::secondaryText().name()),
                                        QLineEdit::TrailingPosition);
    connect(search, &QAction::triggered, this, &GroupProjectSearchDialog::loadData);
    // Typing updates the keyword and the texts built from it but sends nothing.
    connect(_field, &QLineEdit::textChanged, this, &GroupProjectSearchDialog::setKeyword);
    row->addWidget(_field);
    row->addStretch(1);
    column->addLayout(row);
    _heading = new QLabel(this);
    _heading->setObjectName(QStringLiteral("groupSearchHeading"));
    Theme::styleLabel(_heading, 14, Theme::faintText());
    column->addWidget(_heading);
    _stack = new QStackedWidget(this);
    // The order of the pages matters, as _sync() picks them by index: 0 blank, 1 busy, 2 nothing
    // found, 3 hits. The failure view is added last and picked by pointer.
    _stack->addWidget(new QWidget);
    auto *ring = new QWidget;
    (new QVBoxLayout(ring))->addWidget(new ProgressRing(36, ring), 0, Qt::AlignCenter);
    _stack->addWidget(ring);
    _notFound = new QLabel;
    _notFound->setAlignment(Qt::AlignCenter);
    Theme::styleLabel(_notFound, 16, Theme::faintText());
    _stack->addWidget(_notFound);
    _scroll = new QScrollArea;
    _scroll->setWidgetResizable(true);
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Reaching the end asks for the next page. The test for 0 leaves out a grid that fits without
    // scrolling, where the maximum is 0 too and a value reset to 0 would look like the end.
    connect(_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (value == _scroll->verticalScrollBar()->maximum() && value != 0 && !_isLoadingMore)
            loadMoreData();
    });
    _stack->addWidget(_scroll);
    _failed = new ReadFailedView([this] { _loadFirst(); });
    _stack->addWidget(_failed);
    column->addWidget(_stack, 1);

    _listen(Events::projectGroupUpdated, [this](const QVariant &argument) {
        if (_searchType == 1)
            _updateGroup(argument.toMap().value(QStringLiteral("value")).toLongLong());
    });
    // Sent after every delete that reached the backend: the group read
    // again says whether it went.
    _listen(Events::projectGroupDeleted, [this](const QVariant &argument) {
        if (_searchType == 1)
            _updateGroup(argument.toMap().value(QStringLiteral("value")).toLongLong());
    });
    // A member's change can alter its group's card, so with groups shown the owning group is read
    // again. An event without a group id above 0 is ignored there. With members shown, the first
    // page is fetched anew.
    const auto projectEvent = [this](const QVariant &argument) {
        if (_searchType == 2) {
            _loadFirst();
            return;
        }
        if (const qint64 group = ProjectGroupController::groupIdOf(argument); group > 0)
            _updateGroup(group);
    };
    _listen(Events::projectCreated, projectEvent);
    _listen(Events::projectUpdated, projectEvent);
    _listen(Events::projectDeleted, projectEvent);
    setMinimumSize(900, 560);
    // Sets the placeholder, heading and blank page before the first input.
    _sync();
}

GroupProjectSearchDialog::~GroupProjectSearchDialog()
{
    for (EventBus::ListenerId id : std::as_const(_listeners))
        bus().off(id);
}

// Keeps the id of each registration so the destructor can take the listeners off the bus again.
void GroupProjectSearchDialog::_listen(const EventKey &key, const EventBus::Listener &listener)
{
    _listeners.append(bus().on(key, listener, this));
}

DialogHandle GroupProjectSearchDialog::open(QWidget *context)
{
    QWidget *window = context ? context->window() : nullptr;
    CommonDialogOptions frame;
    frame.title = QStringLiteral("搜索团体项目");
    frame.showCloseButton = true;
    // Half the window, but at least 1200: a window 1318 wide gives 659 and so 1200, one 3000 wide
    // gives 1500.
    frame.maxWidth = std::max((window ? window->width() : 1318) / 2, 1200);
    frame.maxHeight = (window ? window->height() : 720) - 100;
    frame.expandBody = true;
    return ViewUtil::showMyDialog(context, new CommonDialog(new GroupProjectSearchDialog, frame));
}

// Reads one group again and brings its card up to date or drops it. A failure other than a refusal
// says nothing about the group, so the list stays as it is.
void GroupProjectSearchDialog::_updateGroup(qint64 id)
{
    ProjectGroupService().getInfo(id, this, [this, id](std::optional<ProjectGroup> group, const CallStatus &status) {
        // In the recycle bin, or gone altogether: it leaves the results.
        if ((group && group->statusRemoved != 0) || (!group && status.outcome == CallOutcome::Refused)) {
            // _sync() builds a new grid, so it runs only if a hit was really removed.
            if (_groups.removeIf([id](const ProjectGroup &g) { return g.id == id; }) > 0)
                _sync();
            return;
        }
        // A group that is not among the hits is not added, even if it would now match the keyword.
        for (ProjectGroup &shown : _groups) {
            if (group && shown.id == id) {
                shown = *group;
                return _sync();
            }
        }
    });
}

void GroupProjectSearchDialog::setKeyword(const QString &text)
{
    // Trimmed, so a keyword of blanks counts as empty here and in loadData().
    _keyword = text.trimmed();
    _sync();
}

QStringList GroupProjectSearchDialog::getSearchConditionHasNames() const
{
    QStringList texts{groupSearchLabel(_searchType)};
    if (!_keyword.isEmpty())
        texts.append(_keyword);
    return texts;
}

// Started by the search icon and by a change of type; an empty keyword is answered with a message
// and leaves the hits alone.
void GroupProjectSearchDialog::loadData()
{
    if (_keyword.isEmpty()) {
        ViewUtil::showInfoBar(this, QStringLiteral("请输入项目名称"), {}, InfoBarSeverity::error);
        return;
    }
    _loadFirst();
}

void GroupProjectSearchDialog::_loadFirst()
{
    // Voids earlier first pages and any later page still under way. That page's answer will return
    // before it clears _isLoadingMore, so the flag has to be cleared here.
    const quint64 generation = ++_generation;
    _isLoading = true;
    _isLoadingMore = false;
    _sync();
    // The hits of this search take the place of the list; a failed or
    // voided one leaves it.
    const auto answer = [this, generation](auto &target) {
        // One callback serves both lists: `target` refers to _groups or _members, and the hit type
        // follows from the service call. _isLoading is cleared on failure too, or the busy page
        // would stay.
        return [this, generation, &target](auto hits, const CallStatus &status) {
            if (generation != _generation)
                return;
            _isLoading = false;
            if (_take(status))
                target = std::move(hits);
            _sync();
        };
    };
    if (_searchType == 1)
        ProjectGroupService().search(_keyword, 0, {}, this, answer(_groups));
    else
        ProjectGroupService().getSubProjects(_keyword, 0, this, answer(_members));
}

void GroupProjectSearchDialog::loadMoreData()
{
    // One later page at a time, and none while a first page is due, since that answer replaces the
    // list the page would be appended to.
    if (_isLoadingMore || _isLoading)
        return;
    _isLoadingMore = true;
    // The generation is read but not raised: a later page belongs to the search shown and is
    // voided along with it.
    const quint64 generation = _generation;
    if (_searchType == 1) {
        // The number of hits held stands where a first page passes 0, so with 20 groups shown the
        // call passes 20.
        ProjectGroupService().search(_keyword, _groups.size(), {}, this,
                                     [this, generation](QList<ProjectGroup> hits, const CallStatus &status) {
                                         if (generation != _generation)
                                             return;
                                         _isLoadingMore = false;
                                         if (_takeMore(status))
                                             _groups.append(hits);
                                         _sync();
                                     });
    } else {
        ProjectGroupService().getSubProjects(_keyword, _members.size(), this,
                                             [this, generation](QList<Project> hits, const CallStatus &status) {
                                                 if (generation != _generation)
                                                     return;
                                                 _isLoadingMore = false;
                                                 if (_takeMore(status))
                                                     _members.append(hits);
                                                 _sync();
                                             });
    }
}

// Takes in the outcome of a first page. The status is kept even when it is good, which ends an
// earlier failure state in _sync().
bool GroupProjectSearchDialog::_take(const CallStatus &status)
{
    // A failed search keeps the hits shown; with none, the failure takes the
    // place of "没有找到".
    _status = status;
    if (!status.ok())
        ReadFailedView::showErrorBar(status);
    _failed->setStatus(status);
    return status.ok();
}

// Leaves _status untouched, so a failed later page is reported in the bar alone.
bool GroupProjectSearchDialog::_takeMore(const CallStatus &status)
{
    // A failed later page adds nothing: the next scroll to the end asks for it again.
    if (!status.ok())
        ReadFailedView::showErrorBar(status);
    return status.ok();
}

// The hits of the old type are dropped at once, and raising the generation keeps a late answer
// from filling a list that is no longer shown. With a keyword present the new type is searched
// straight away.
void GroupProjectSearchDialog::changeSearchType(int type)
{
    _searchType = type;
    _groups.clear();
    _members.clear();
    _status = CallStatus::done();
    ++_generation;
    _isLoading = false;
    _field->setPlaceholderText(QStringLiteral("输入") + groupSearchLabel(type) + QStringLiteral("名称搜索"));
    _sync();
    if (!_keyword.isEmpty())
        loadData();
}

// Picks the page in a fixed order: busy, failed, empty, hits. The grid is rebuilt from the lists
// on each call that reaches the last case.
void GroupProjectSearchDialog::_sync()
{
    _type->setCurrentIndex(_searchType - 1);
    _field->setPlaceholderText(QStringLiteral("输入") + groupSearchLabel(_searchType) + QStringLiteral("名称搜索"));
    const QString conditions = QStringLiteral("“ ") + getSearchConditionHasNames().join(QStringLiteral("  /  "))
                               + QStringLiteral(" ”");
    const bool empty = _groups.isEmpty() && _members.isEmpty();
    _heading->setVisible(!empty);
    _heading->setText(conditions + QStringLiteral("  中找到以下项目："));
    if (_isLoading) {
        _stack->setCurrentIndex(1);
        return;
    }
    // Without a keyword the blank page is shown instead, even if the last search failed.
    if (empty && !_status.ok() && !_keyword.isEmpty()) {
        _stack->setCurrentWidget(_failed);
        return;
    }
    if (empty) {
        _notFound->setText(conditions + QStringLiteral("\n中没有找到对应的项目"));
        _stack->setCurrentIndex(_keyword.isEmpty() ? 0 : 2);
        return;
    }
    // The page is switched before the bar is measured, because isVisible() is false for a bar on a
    // hidden page.
    _stack->setCurrentIndex(3);
    // The grid is laid out for the room left beside the scroll bar, shown
    // or not: a bar that comes with the hits must not cover the last column.
    QScrollBar *bar = _scroll->verticalScrollBar();
    const int barWidth = bar->isVisible() ? 0 : bar->sizeHint().width();
    const int width = std::max(600, _scroll->viewport()->width() - barWidth);
    auto *grid = new QWidget;
    auto *layout = new QGridLayout(grid);
    layout->setContentsMargins(0, 0, 0, 0);
    if (_searchType == 1) {
        // For a width of 1120: 1120 / 364 gives 3 columns and (1120 - 120) / 3 a cell of 333.
        // Three cells and two gaps take 1059, so the row fits.
        const int columns = std::max(1, width / 364);
        layout->setSpacing(30);
        const int cell = (width - (30 * columns + 30)) / columns;
        for (int i = 0; i < _groups.size(); ++i) {
            auto *card = new ProjectGroupItem(_groups.at(i), cell, grid);
            layout->addWidget(card, i / columns, i % columns, Qt::AlignTop | Qt::AlignLeft);
        }
    } else {
        // For a width of 1120: 4 columns, and (1120 - 60) / 4 gives cells of 265 that fill the row
        // exactly. A width under 240 would still get one column.
        const int columns = std::max(1, width / 240);
        layout->setSpacing(20);
        const int cell = (width - 20 * (columns - 1)) / columns;
        for (int i = 0; i < _members.size(); ++i)
            layout->addWidget(new ProjectItem(_members.at(i), cell, false, grid), i / columns, i % columns,
                              Qt::AlignTop | Qt::AlignLeft);
    }
    // The empty row after the last one takes the spare height, so a few cards stay at the top
    // instead of spreading out.
    layout->setRowStretch(layout->rowCount(), 1);
    // The scroll area deletes the grid it held before, together with its cards.
    _scroll->setWidget(grid);
}

} // namespace vantrel
