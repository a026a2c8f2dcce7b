/*
 * Shows one project as a navigation pane beside a stack that holds the content of the chosen
 * entry. The state lives in ProjectDetailController: a click in the pane only calls changeIndex,
 * and the controller's changed signal leads to _update, which rebuilds the pane if what it shows
 * has changed and then lets _showContent swap the content. entriesOf turns a project into the
 * ordered entries, and their positions are the indexes used by the pane, the controller and the
 * content alike. The page keeps leases on the controllers and releases them in a fixed order when
 * it is destroyed.
 */
#include "page/project/project_page.h"

#include "page/photo/photo_tab_pane.h"
#include "page/photo/selected_pane.h"
#include "page/photo/wait_select_drawer.h"
#include "page/photo/wait_select_pane.h"

#include "page/wallet/wallet_dialogs.h"
#include "platform/event_bus.h"
#include "page/project/project_drawer.h"
#include "page/project/project_title_bar.h"
#include "page/setting/setting_pane.h"
#include "page/upload/upload_overlay.h"
#include "widget/pane/my_navigation_pane.h"
#include "widget/pane/my_pane_item_blank.h"
#include "widget/pane/my_pane_item_group.h"
#include "widget/pane/my_pane_item_separator.h"
#include "widget/pane/pane_entry.h"
#include "widget/pane/pane_hover_box.h"
#include "platform/router.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/done_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScopedValueRollback>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

// An order's "项目详情" opens this page.
const bool orderProjectScreenSet = [] {
    // This runs during static initialisation, so the hook is in place without a setup call; the
    // bool exists only to give the lambda something to initialise. Nothing is opened here, the
    // router is looked up when the function is called.
    OrderInfoDialog::projectScreen() = [](const Project &project) { ProjectPage::open(project); };
    return true;
}();

namespace {

constexpr int kProjectPhotoEntryHeight = 36;
constexpr int kProjectSettingEntryHeight = 34;

// The background is the text colour at 16 percent, so one colour argument is enough. Mouse events
// pass through the chip to the box around the entry, which would otherwise miss a press made on
// it.
QLabel *pageChip(const QString &text, const QColor &colour, int pixelSize = 10)
{
    auto *chip = new QLabel(text);
    chip->setObjectName(QStringLiteral("paneChip"));
    chip->setFont(Theme::font(pixelSize));
    chip->setAlignment(Qt::AlignCenter);
    chip->setStyleSheet(QStringLiteral("QLabel { color: %1; background: %2; border-radius: 3px; padding: 1px 4px; }")
                            .arg(colour.name(), Theme::css(colour, 0.16)));
    chip->setAttribute(Qt::WA_TransparentForMouseEvents);
    return chip;
}

QLabel *pageGlyph(const QString &glyph)
{
    auto *label = new QLabel(glyph);
    label->setFont(PaneEntry::glyphFont());
    label->setFixedWidth(20);
    label->setAlignment(Qt::AlignCenter);
    label->setStyleSheet(Theme::textStyle(Theme::whiteAt(0.8)));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A photo or settings entry of the project pane: glyph, title, chip and
// count while the pane is open; the glyph (and a chip that must stay in
// sight) while it is compact.
class ProjectPaneItem : public PaneItem
{
public:
    // The item keeps a copy of its entry and can be built again in either mode without asking the
    // project. A changed project needs new items, which _update makes.
    ProjectPaneItem(ProjectPage::Entry entry, bool showCount, int height)
        : _entry(std::move(entry)), _showCount(showCount), _height(height)
    {
    }

    Kind kind() const override { return Kind::selectable; }

    QWidget *build(const PaneItemContext &context) const override
    {
        // The content ignores the mouse, so hover and press reach the PaneHoverBox that wraps it.
        auto *content = new QWidget;
        content->setObjectName(QStringLiteral("projectPaneEntry"));
        content->setProperty("entryTitle", _entry.title);
        content->setAttribute(Qt::WA_TransparentForMouseEvents);
        if (context.compact)
            _compact(content);
        else
            _open(content, context.selected);
        auto *box = new PaneHoverBox(content, true);
        // A compact entry with a chip stacks it under the glyph and needs 14 pixels more: a photo
        // entry grows from 36 to 50. The open form sets the chip beside the title and keeps its
        // height.
        box->setMinimumHeight(context.compact && showsBadge(true) ? _height + 14 : _height);
        box->setMarkedSelected(context.selected);
        box->setPress(context.press);
        box->setToolTip(_entry.title);
        return box;
    }

    // An open pane shows any badge that has text; a compact one asks for badgeWhenCompact too.
    // build uses the same test for the height as _compact does for the chip, so the two must keep
    // sharing it.
    bool showsBadge(bool compact) const { return !_entry.badge.isEmpty() && (!compact || _entry.badgeWhenCompact); }

private:
    QColor badgeColour() const
    {
        return _entry.isSetting ? Theme::accent() : Theme::warning();
    }

    void _open(QWidget *content, bool selected) const
    {
        auto *row = new QHBoxLayout(content);
        row->setContentsMargins(10, 0, 12, 0);
        row->setSpacing(8);
        row->addWidget(pageGlyph(_entry.glyph));
        auto *title = new QLabel(_entry.title);
        title->setObjectName(QStringLiteral("entryTitle"));
        title->setFont(PaneEntry::titleFont());
        title->setStyleSheet(Theme::textStyle(Theme::text()));
        row->addWidget(title);
        if (showsBadge(false)) {
            QLabel *chip = pageChip(_entry.badge, badgeColour());
            // The new name replaces the one pageChip gave. The chip's style selects by QLabel and
            // not by name, so it is unaffected.
            chip->setObjectName(QStringLiteral("entryBadge"));
            row->addWidget(chip, 0, Qt::AlignVCenter);
        }
        row->addStretch(1);
        // A negative count means that there is no number to tell, while 0 is shown as "0".
        // _showCount follows the expanded state of the drawer.
        if (_showCount && _entry.count >= 0) {
            auto *count = new QLabel(QString::number(_entry.count));
            count->setObjectName(QStringLiteral("entryCount"));
            count->setFont(Theme::font(12));
            count->setProperty("accent", selected);
            count->setStyleSheet(QStringLiteral("color: %1;")
                                     .arg(selected ? Theme::accent().name() : Theme::css(Theme::whiteAt(0.5))));
            row->addWidget(count);
        }
    }

    void _compact(QWidget *content) const
    {
        auto *column = new QVBoxLayout(content);
        column->setContentsMargins(0, 4, 0, 4);
        column->setSpacing(2);
        column->addWidget(pageGlyph(_entry.glyph), 0, Qt::AlignHCenter);
        if (showsBadge(true)) {
            QLabel *chip = pageChip(_entry.badge, badgeColour(), 9);
            chip->setObjectName(QStringLiteral("entryBadge"));
            column->addWidget(chip, 0, Qt::AlignHCenter);
        }
    }

    ProjectPage::Entry _entry;
    bool _showCount;
    int _height;
};

// The tags make Qt treat the tool tip as rich text, which also allows it to wrap.
QString trailerDetailsTooltip()
{
    return QStringLiteral("<b>预告说明：</b><br>预告用于快速给客户展示拍摄或精修的照片效果；<br>"
                          "预告中不能直接选片，如需需供客户选片，可一键复制到全部底片中；<br>"
                          "预告展示照片数量上限为20张；");
}

QWidget *trailerConfirmContent()
{
    auto *box = new QWidget;
    auto *column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto *text = new QLabel(QStringLiteral("开启后，你可以上传该项目的预告片，客户也可通过小程序进行查看或下载（若开放下载）。"));
    text->setWordWrap(true);
    Theme::styleLabel(text, 14, Theme::secondaryText());
    column->addWidget(text);
    // The underlined words are a plain label without a click handler; the explanation appears as
    // its tool tip when the pointer rests on it.
    auto *link = new QLabel(QStringLiteral("<u>详细说明</u>"));
    link->setObjectName(QStringLiteral("trailerDetails"));
    Theme::styleLabel(link, 14, Theme::accent());
    link->setToolTip(trailerDetailsTooltip());
    link->setCursor(Qt::PointingHandCursor);
    column->addWidget(link, 0, Qt::AlignLeft);
    return box;
}

// The drafts tab's position: after the trailers entry when there is one.
int draftsPosition(const Project &project)
{
    // This must agree with the order in entriesOf. A project of type 1 with hasTrailer 1 gives 1;
    // type 3 gives 0 even with hasTrailer 1, because no trailer entry is made for it.
    return project.type != 3 && project.hasTrailer > 0 ? 1 : 0;
}

} // namespace

// The controller is obtained first, then the title bar, pane and stack are made, and only then are
// the signals connected. _update at the end fills the pane and the stack for the first time, so
// both must exist by then.
ProjectPage::ProjectPage(const Project &project, QWidget *parent) : QWidget(parent), _project(project)
{
    setObjectName(QStringLiteral("projectPage"));
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#projectPage { background: %1; }").arg(Theme::pageBackground().name()));
    // The destructor sends the matching false, so listeners see one pair for each page.
    bus().emitEvent(Events::projectDetailPageOpen, true);

    // A controller registered for the project before stays the one in use.
    _controller = Registry::shared().findOrLease(_lease, ProjectDetailController::tagOf(project.id), this, project);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    _titleBar = new TitleBar(project.id, this);
    column->addWidget(_titleBar);
    auto *row = new QHBoxLayout;
    // The task centre's strip at the right edge stays free.
    row->setContentsMargins(0, 0, UploadOverlay::kGutter, 0);
    row->setSpacing(0);
    _pane = new MyNavigationPane(this);
    row->addWidget(_pane);
    _stack = new QStackedWidget(this);
    row->addWidget(_stack, 1);
    column->addLayout(row, 1);

    // The page does not switch content here. It passes the position on and waits for the
    // controller's changed signal, so a click and a change made elsewhere take the same path
    // through _update.
    connect(_pane, &MyNavigationPane::itemInvoked, this, [this](int index) {
        if (_controller)
            _controller->changeIndex(index);
    });
    if (_controller)
        connect(_controller, &ProjectDetailController::changed, this, &ProjectPage::_update);
    _update();
}

ProjectPage::~ProjectPage()
{
    // The tabs' controllers and the settings controller go with the page,
    // before the detail controller they read.
    _settingsLease.release();
    _tabLeases.clear();
    _lease.release();
    bus().emitEvent(Events::projectDetailPageOpen, false);
}

QString ProjectPage::routeName()
{
    return QStringLiteral("project");
}

QString ProjectPage::projectArgument()
{
    return QStringLiteral("project");
}

bool ProjectPage::open(const Project &project)
{
    Router *router = Router::shared();
    // Without a router the result is false and nothing is opened. The project travels inside a
    // QVariant under the key projectArgument(), which the reader of the route must use as well.
    return router && router->push(routeName(), {{projectArgument(), QVariant::fromValue(project)}});
}

// Photo entries come first, then the settings. An ordinary project with a trailer has photos at 0
// to 3 and settings at 4 to 8; without the trailer the settings begin at 3. A project of type 3
// has photos at 0 and 1 and settings at 2 to 5. Inserting an entry shifts all positions after it,
// so draftsPosition and the title tests in _showContent must be kept in step.
QList<ProjectPage::Entry> ProjectPage::entriesOf(const Project &project)
{
    const bool fast = project.type == 3;
    QList<Entry> entries;
    // No flow adds a trailer to a fast project; one the backend reports is
    // not shown, so that the positions keep to the one rule.
    if (project.hasTrailer > 0 && !fast)
        entries.append({QStringLiteral("预告片"), QStringLiteral("\u25B6"), false, -1, project.trailerPhotoCount});
    entries.append({fast ? QStringLiteral("全部照片") : QStringLiteral("全部底片"), QStringLiteral("\u25A4"), false, -1,
                    project.draftPhotoCount});
    Entry selected{QStringLiteral("已选照片"), QStringLiteral("\u2713"), false, -1, project.draftPhotoSelectCount};
    // The chip needs at least one picked photo and a status of at most 2: five picks at status 2
    // show it, at status 3 they do not. It stays visible in the compact pane.
    if (project.draftPhotoSelectCount >= 1 && project.status <= 2) {
        selected.badge = QStringLiteral("待提交");
        selected.badgeWhenCompact = true;
    }
    entries.append(selected);
    if (!fast)
        entries.append({QStringLiteral("精修片"), QStringLiteral("\u2727"), false, -1, project.finalPhotoCount});

    // The settings are gathered apart so that their tabs can be numbered from 0 whatever number of
    // photo entries precedes them.
    QList<Entry> settings;
    Entry picking{QStringLiteral("选片设置"), QStringLiteral("\u2699"), true};
    // Without a free count set there is nothing to tell.
    if (project.basicServiceNum)
        picking.badge = QStringLiteral("免费可选") + QString::number(*project.basicServiceNum) + QStringLiteral("张");
    settings.append(picking);
    if (!fast) {
        Entry delivery{QStringLiteral("交付设置"), QStringLiteral("\u21E9"), true};
        if (project.downEnable == 0)
            delivery.badge = QStringLiteral("未开放底片下载");
        settings.append(delivery);
    }
    settings.append({QStringLiteral("标签备注"), QStringLiteral("\u270E"), true});
    settings.append({QStringLiteral("安全设置"), QStringLiteral("\u25C8"), true});
    settings.append({QStringLiteral("背景音乐"), QStringLiteral("\u266B"), true});
    // tab is the place among the settings, not in the whole list. Without the delivery entry the
    // later ones move up: "标签备注" has tab 2 in an ordinary project and tab 1 in one of type 3.
    for (int tab = 0; tab < settings.size(); ++tab) {
        settings[tab].tab = tab;
        entries.append(settings[tab]);
    }
    return entries;
}

QWidget *ProjectPage::content() const
{
    return _stack->currentWidget();
}

QWidget *ProjectPage::_makeAddTrailerButton()
{
    auto *button = new QToolButton;
    button->setObjectName(QStringLiteral("addTrailerButton"));
    button->setText(QStringLiteral("+"));
    button->setToolTip(QStringLiteral("添加预告栏目"));
    button->setAutoRaise(true);
    button->setCursor(Qt::PointingHandCursor);
    // The button takes no focus, so pressing it leaves the keyboard focus where it was. The same
    // holds for the unsaved chip.
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(22, 22);
    button->setFont(Theme::font(16));
    QPointer<ProjectPage> self(this);
    // The button itself is the context of the connection, which ends when a pane rebuild deletes
    // the button. The QPointer covers the page going first.
    connect(button, &QToolButton::clicked, button, [self] {
        if (self)
            self->askAddTrailer();
    });
    return button;
}

QWidget *ProjectPage::_makeUnsavedChip()
{
    auto *chip = new QToolButton;
    chip->setObjectName(QStringLiteral("unsavedChip"));
    chip->setText(QStringLiteral("设置尚未保存"));
    chip->setCursor(Qt::PointingHandCursor);
    chip->setFocusPolicy(Qt::NoFocus);
    chip->setFont(Theme::font(10));
    const QColor yellow = Theme::warning();
    chip->setStyleSheet(QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 3px;"
                                       " padding: 1px 4px; }")
                            .arg(yellow.name(), Theme::css(yellow, 0.16)));
    // The page and its controller are both tested at the click, since the chip belongs to the pane
    // and not directly to the page.
    QPointer<ProjectPage> self(this);
    connect(chip, &QToolButton::clicked, chip, [self] {
        // Straight to the first settings entry; the settings pane keeps its tab.
        if (self && self->_controller)
            self->_controller->changeIndex(self->_controller->firstSettingsPosition());
    });
    return chip;
}

void ProjectPage::askAddTrailer()
{
    if (!_controller)
        return;
    ConfirmDialogOptions options;
    options.contentWidget = trailerConfirmContent();
    QPointer<ProjectPage> self(this);
    options.callback = [self] {
        // The answer to the dialog and the answer to the write both arrive later, so the page and
        // its controller are tested anew in each.
        if (!self || !self->_controller)
            return;
        // An ending that was not carried out returns early: no entry is selected and the done bar
        // is not shown.
        self->_controller->addTrailer([self](WriteEnding ending) {
            if (!self || !self->_controller || !carriedOut(ending))
                return;
            // The new trailer entry takes the head of the photo entries:
            // select it rather than whatever moved onto the old position.
            const QList<Entry> entries = entriesOf(self->_controller->project());
            // The entry is found by its title in a list built from the project as it is after the
            // write. The list is a local copy, so a page update set off by changeIndex does not
            // disturb the loop. If there is no such entry, the selection stays.
            for (int i = 0; i < entries.size(); ++i)
                if (entries[i].title == QStringLiteral("预告片"))
                    self->_controller->changeIndex(i);
            DoneBar::tell(ending, QStringLiteral("已开启"));
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("是否确定开启预告？"), std::move(options));
}

void ProjectPage::_update()
{
    if (!_controller)
        return;
    const Project &project = _controller->project();
    // Two separate states: compact picks the narrow layout, while expanded decides whether
    // headings and counts are written out. A heading that is not expanded keeps its place in the
    // pane with a single space as its text.
    const bool expanded = _controller->isDrawerExpanded();
    const bool compact = !_controller->isDrawerOpen();
    const bool fast = project.type == 3;
    const QString blank = QStringLiteral(" ");
    const QList<Entry> entries = entriesOf(project);

    // The slider and the other fields outside the pane change often: the
    // pane is built again only when what it shows has changed.
    QStringList shown{QString::number(_controller->index()), QString::number(expanded), QString::number(compact),
                      QString::number(_controller->isSettingChanged())};
    for (const Entry &entry : entries)
        shown << entry.title << QString::number(entry.count) << entry.badge;
    // The separator keeps neighbouring fields apart: without it "1" and "12" would read the same
    // as "11" and "2", and a real change could pass unnoticed.
    const QString paneState = shown.join(QChar(0x1f));
    if (paneState == _paneState) {
        // The content is still checked when the pane stays as it is; _showContent returns early if
        // the right one is already there.
        _showContent();
        return;
    }
    _paneState = paneState;

    PaneItems body;
    body.push_back(std::make_shared<MyPaneItemBlank>(15));
    // An empty function means that the heading gets no button. It is filled only when the pane is
    // expanded, open, and the project has no trailer and is not of type 3.
    std::function<QWidget *()> addTrailer;
    if (expanded && !compact && project.hasTrailer == 0 && !fast)
        addTrailer = [this] { return _makeAddTrailerButton(); };
    body.push_back(std::make_shared<MyPaneItemGroup>(expanded ? QStringLiteral("项目文件夹") : blank, addTrailer));
    bool settingsBegun = false;
    for (int i = 0; i < entries.size(); ++i) {
        const Entry &entry = entries[i];
        // The gap, the line and the heading are added once, before the first settings entry. This
        // relies on entriesOf putting all settings after the photos.
        if (entry.isSetting && !settingsBegun) {
            settingsBegun = true;
            if (fast)
                body.push_back(std::make_shared<MyPaneItemBlank>());
            body.push_back(std::make_shared<MyPaneItemSeparator>());
            std::function<QWidget *()> chip;
            if (_controller->isSettingChanged() && !compact)
                chip = [this] { return _makeUnsavedChip(); };
            body.push_back(std::make_shared<MyPaneItemGroup>(expanded ? QStringLiteral("项目设置") : blank, chip));
        }
        auto item = std::make_shared<ProjectPaneItem>(entry, expanded,
                                                      entry.isSetting ? kProjectSettingEntryHeight : kProjectPhotoEntryHeight);
        // The item carries its position among the entries, not in body, which also holds blanks,
        // headings and separators. Entry 0, for example, is the third item of body, after the
        // blank and the first heading.
        item->setIndex(i);
        body.push_back(std::move(item));
    }
    _pane->setDisplayMode(compact ? MyNavigationPane::DisplayMode::compact : MyNavigationPane::DisplayMode::open);
    _pane->setItems(std::move(body), {});
    _pane->setSelectedIndex(_controller->index());
    _showContent();
}

void ProjectPage::_showContent()
{
    // A settings pane being made may move the page's entry to its own tab:
    // the content it is about to become is not made a second time.
    if (_makingContent)
        return;
    // The flag is set back on every way out of this method, including the early returns below.
    const QScopedValueRollback making(_makingContent, true);
    const QList<Entry> entries = entriesOf(_controller->project());
    const int index = _controller->index();
    // An index outside the list leaves the present content in place.
    if (index < 0 || index >= entries.size())
        return;
    const Entry &entry = entries[index];
    QWidget *current = _stack->currentWidget();
    // All settings entries share one pane, so moving between them only changes its tab. The cast
    // holds because _shownSetting is true only while the current widget is the SettingPane made
    // below; the two must be updated together.
    if (current && entry.isSetting && _shownSetting) {
        static_cast<SettingPane *>(current)->setTab(entry.tab);
        current->setAccessibleName(entry.title);
        _shownTitle = entry.title;
        return;
    }
    // Photo content is compared by title, not by position. When a trailer is added, "全部底片" moves
    // from 0 to 1 but keeps its title, so its pane is not thrown away and made again.
    if (current && !entry.isSetting && !_shownSetting && _shownTitle == entry.title)
        return;
    QWidget *next;
    if (entry.isSetting) {
        // The settings pane gets the address of _settingsLease, which belongs to the page, so the
        // lease can outlast the pane and is released in the destructor.
        auto *settings = new SettingPane(_project.id, entry.tab, &_settingsLease);
        settings->setProjectDrawer(new ProjectDrawer(_controller));
        next = settings;
    } else if (index == draftsPosition(_controller->project())) {
        auto *drafts = new WaitSelectPane(_controller->project().id);
        drafts->drawer()->setProjectDrawer(new ProjectDrawer(_controller));
        // A lease the pane holds is moved to the page. The pane is deleted when the user changes
        // tabs, but the lease stays in _tabLeases until the page closes. The other photo panes
        // below are treated the same way.
        if (ControllerLease lease = drafts->takeLease(); lease.isHeld())
            _tabLeases.push_back(std::move(lease));
        next = drafts;
    } else if (entry.title == QStringLiteral("已选照片")) {
        // The drafts were picked out by position above because their title differs between project
        // types; the remaining photo entries have fixed titles and are told apart by them.
        auto *picks = new SelectedPane(_controller->project().id);
        picks->drawer()->setProjectDrawer(new ProjectDrawer(_controller));
        if (ControllerLease lease = picks->takeLease(); lease.isHeld())
            _tabLeases.push_back(std::move(lease));
        next = picks;
    } else if (entry.title == QStringLiteral("精修片")) {
        auto *finals = new FinalPane(_controller->project().id);
        finals->drawer()->setProjectDrawer(new ProjectDrawer(_controller));
        if (ControllerLease lease = finals->takeLease(); lease.isHeld())
            _tabLeases.push_back(std::move(lease));
        next = finals;
    } else {
        // The one photo tab left: the trailer.
        auto *trailers = new TrailerPane(_controller->project().id);
        trailers->drawer()->setProjectDrawer(new ProjectDrawer(_controller));
        if (ControllerLease lease = trailers->takeLease(); lease.isHeld())
            _tabLeases.push_back(std::move(lease));
        next = trailers;
    }
    // The content is named after its entry (screen readers say which it is).
    next->setAccessibleName(entry.title);
    // The new widget is shown before the old one is removed, so the stack does not pass through an
    // empty state. Afterwards it holds one widget again; the old one is deleted from the event
    // loop, as a handler of its own may have led here.
    _stack->addWidget(next);
    _stack->setCurrentWidget(next);
    if (current) {
        _stack->removeWidget(current);
        current->deleteLater();
    }
    // These two describe the widget now in the stack and are what the next call compares with, so
    // they are set only after the swap.
    _shownTitle = entry.title;
    _shownSetting = entry.isSetting;
}

} // namespace vantrel
