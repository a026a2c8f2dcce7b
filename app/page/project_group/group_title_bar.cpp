/*
 * Builds the title bar of a group page: the group's name, the strip of columns (tags) filed on it,
 * the private switch and the buttons that fetch its codes. GroupTagsBuilder holds the tags on
 * offer in _forUse and the ids filed on the group in _selected; the picker shows the first without
 * the second. Edits go to the controller, whose change signal, together with the tag events on the
 * bus, leads back to a rebuilt strip. GroupTitleBar likewise sends each action to the controller
 * and redraws title and switch from it in _sync.
 */
#include "page/project_group/group_title_bar.h"

#include "controller/project_group/project_group_detail_controller.h"
#include "iconfont/icon_font.h"
#include "model/project_group_tag_event_type.h"
#include "page/project_group/group_qr_dialogs.h"
#include "page/project_group/group_setting_dialog.h"
#include "page/project/project_edit_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/toggle_switch.h"
#include "page/project/set_basic_num_dialog.h"
#include "page/project/project_group_tag_edit_dialog.h"
#include "widget/project_group_tag_item.h"
#include "platform/overlay_host.h"
#include "service/project_group_tag_service.h"
#include "widget/clear_layout.h"
#include "widget/flow_layout.h"
#include "widget/flyout/flyout.h"
#include "widget/elided_title_button.h"
#include "widget/home_btn.h"
#include "widget/my_drag_to_move_area.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace vantrel {

namespace {

QList<qint64> groupTagIds(const QList<ProjectGroupTag> &tags)
{
    QList<qint64> ids;
    for (const ProjectGroupTag &tag : tags)
        ids.append(tag.id);
    return ids;
}

} // namespace

// ---- tag bar ---------------------------------------------------------------

GroupTagsBuilder::GroupTagsBuilder(ProjectGroupDetailController *controller, QWidget *titleBar, QWidget *parent)
    : QWidget(parent), _controller(controller), _titleBar(titleBar)
{
    setObjectName(QStringLiteral("groupTagsBuilder"));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(50, 0, 0, 0);
    row->setSpacing(8);
    auto *label = new QLabel(QStringLiteral("栏目："), this);
    Theme::styleLabel(label, 13, Theme::whiteAt(178 / 255.0));
    row->addWidget(label);
    ProjectGroupTagItem::Options add;
    // The add button borrows the look of a tag chip. Its id of -1 is a placeholder that goes
    // nowhere, since onTap ignores the tag it is handed and just calls tapAdd.
    add.tag.id = -1;
    add.tag.title = QStringLiteral("添加");
    add.selected = true;
    add.borderColor = Qt::transparent;
    add.onTap = [this](const ProjectGroupTag &) { tapAdd(); };
    _addChip = new ProjectGroupTagItem(add, this);
    _addChip->setObjectName(QStringLiteral("groupTagAddChip"));
    row->addWidget(_addChip);
    _strip = new QScrollArea(this);
    _strip->setObjectName(QStringLiteral("groupTagStrip"));
    _strip->setFrameShape(QFrame::NoFrame);
    _strip->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _strip->setWidgetResizable(true);
    _strip->setFixedHeight(42);
    _strip->setStyleSheet(Theme::transparentScrollStyle());
    auto *chips = new QWidget;
    _chips = new QHBoxLayout(chips);
    _chips->setContentsMargins(0, 0, 0, 0);
    _chips->setSpacing(10);
    _strip->setWidget(chips);
    row->addWidget(_strip);

    if (_controller)
        connect(_controller, &ProjectGroupDetailController::changed, this, &GroupTagsBuilder::_rebuildStrip);
    // The studio's tags changed (one made, perhaps filed here at once,
    // renamed or deleted): the offer and the record read them again; the
    // tags filed on the group changed: its record does.
    const auto afterMapChange = [this](const QVariant &) { _afterMapChange(); };
    _listeners << bus().on(Events::projectTagsUpdated,
                           [this](const QVariant &) { loadProjectGroupTagList([this] { _afterMapChange(); }); }, this)
               << bus().on(Events::projectTagMapUpdated, afterMapChange, this)
               << bus().on(ProjectGroupTagEventType::mapUpdated, afterMapChange, this);
    // This read only feeds the picker. The strip draws from the controller's group alone, so it is
    // built right away without waiting for the answer.
    loadProjectGroupTagList();
    _rebuildStrip();
}

GroupTagsBuilder::~GroupTagsBuilder()
{
    // The handlers capture this, so each subscription is given back by its id before the object
    // goes.
    for (EventBus::ListenerId id : std::as_const(_listeners))
        bus().off(id);
    // The picker's chips and its close button call into this object through a captured this, so an
    // open picker is asked to close along with it.
    if (_flyout)
        _flyout->requestClose();
}

QList<ProjectGroupTag> GroupTagsBuilder::frequentOf(const QList<ProjectGroupTag> &forUse, const QList<qint64> &attached)
{
    // The list is cut to the first kFrequentCount before attached tags are dropped, and the gaps
    // are not filled from further down. With a count of 3, tags 1 to 5 and tag 2 attached, the
    // result is 1 and 3; tag 4 is not moved up.
    QList<ProjectGroupTag> out;
    for (const ProjectGroupTag &tag : forUse.mid(0, kFrequentCount))
        if (!attached.contains(tag.id))
            out.append(tag);
    return out;
}

QList<ProjectGroupTag> GroupTagsBuilder::othersOf(const QList<ProjectGroupTag> &forUse, const QList<qint64> &attached)
{
    // Whatever is neither attached nor frequent lands here, in the order of forUse. In the example
    // of tags 1 to 5 with 2 attached and a count of 3, that leaves 4 and 5. The test against
    // attached is still needed below: frequentOf has already dropped tag 2, so its absence from
    // the frequent ids would otherwise let it in here.
    const QList<qint64> frequent = groupTagIds(frequentOf(forUse, attached));
    QList<ProjectGroupTag> out;
    for (const ProjectGroupTag &tag : forUse)
        if (!attached.contains(tag.id) && !frequent.contains(tag.id))
            out.append(tag);
    return out;
}

Flyout *GroupTagsBuilder::flyout() const
{
    return _flyout;
}

int GroupTagsBuilder::stripCap(int titleBarWidth)
{
    // Half the bar less 120 for its other contents, and not below zero: a bar of 1000 allows 380,
    // while one of 200 would come to -20 and gives 0.
    return std::max(0, titleBarWidth / 2 - 120);
}

void GroupTagsBuilder::loadProjectGroupTagList(std::function<void()> done)
{
    ProjectGroupTagService().getListForUse(this, [this, done](QList<ProjectGroupTag> tags, const CallStatus &status) {
        // The status is stored whatever the outcome, because tapAdd uses it to tell a list that is
        // really empty from one that could not be read.
        _forUseStatus = status;
        // A failed read keeps the columns offered before.
        if (status.ok())
            _forUse = std::move(tags);
        else
            ReadFailedView::showErrorBar(status);
        // done also runs after a failed read, so a callback that depends on fresh tags has to look
        // at _forUseStatus itself, as the one in tapAdd does.
        if (done)
            done();
    });
}

void GroupTagsBuilder::_afterMapChange()
{
    if (!_controller)
        return;
    // The group's record is read again first, since setSelectedTagIds takes the attached ids from
    // it and would otherwise work on the old ones. Scrolling to 0 brings the start of the strip
    // back into view.
    _controller->loadProjectGroup([this] {
        _strip->horizontalScrollBar()->setValue(0);
        setSelectedTagIds();
    });
}

void GroupTagsBuilder::setSelectedTagIds()
{
    if (!_controller)
        return;
    // The controller's record replaces the local list as a whole, including ids that selectTag put
    // there ahead of the reply.
    _selected = groupTagIds(_controller->projectGroup().groupTags);
    _rebuildStrip();
    // An open picker does not follow changes by itself, so it is closed and opened again with the
    // new offer. The close must come first: tapAdd calls this method once more, and that second
    // pass has to find the flyout no longer open, or the two would call each other without end.
    if (_flyout && _flyout->isOpen()) {
        _flyout->requestClose();
        tapAdd();
    }
}

void GroupTagsBuilder::_rebuildStrip()
{
    if (!_controller)
        return;
    const QList<ProjectGroupTag> &tags = _controller->projectGroup().groupTags;
    // The signature holds all that the strip's look depends on here. Tags 3 "A" and 5 "B" under a
    // cap of 380 give "3:A|5:B|380", so a renamed tag, a new order or another width leads to a
    // rebuild, while an unrelated change signal leaves the chips alone.
    QString signature;
    for (const ProjectGroupTag &tag : tags)
        signature += QString::number(tag.id) + QLatin1Char(':') + tag.title + QLatin1Char('|');
    // A bar that is missing or has no width yet counts as 575 wide, which gives a cap of 287 - 120
    // = 167.
    const int cap = stripCap(_titleBar && _titleBar->width() > 0 ? _titleBar->width() : 575);
    signature += QString::number(cap);
    if (signature == _shownStrip)
        return;
    _shownStrip = signature;
    clearLayout(_chips, WidgetLifetime::endsNow);
    _strip->setVisible(!tags.isEmpty());
    int width = 0;
    for (const ProjectGroupTag &tag : tags) {
        QWidget *holder = ProjectGroupTagItem::attached(tag, [this, tag] { askUnselect(tag); });
        _chips->addWidget(holder);
        // Each chip counts with its wished width plus the layout's spacing of 10. Three chips of
        // 80 come to 270, so under a cap of 380 the strip is 270 wide and hugs them; past the cap
        // it stays at the cap and the rest has to be scrolled to.
        width += holder->sizeHint().width() + 10;
    }
    _chips->addStretch(1);
    _strip->setFixedWidth(std::min(width, cap));
}

QWidget *GroupTagsBuilder::_pickerContent()
{
    // The offer is read once while the panel is built, and nothing here updates it later. Whoever
    // changes _selected while the picker is open has to close it and show a new panel.
    auto *panel = new QWidget;
    panel->setObjectName(QStringLiteral("groupTagsPicker"));
    panel->setAttribute(Qt::WA_StyledBackground);
    panel->setStyleSheet(QStringLiteral("#groupTagsPicker { %1 }").arg(Theme::fillStyle(Theme::popupBackground(), 8)));
    panel->setFixedWidth(379);
    auto *column = new QVBoxLayout(panel);
    column->setContentsMargins(16, 10, 10, 12);
    column->setSpacing(8);
    auto *top = new QHBoxLayout;
    auto *title = new QLabel(QStringLiteral("选择栏目"));
    Theme::styleLabel(title, 14, Theme::text());
    top->addWidget(title, 1);
    auto *close = new QToolButton;
    close->setText(QStringLiteral("×"));
    close->setAutoRaise(true);
    // _flyout is looked up at the click and not captured, because this panel is built before
    // Flyout::show returns the flyout that will hold it.
    connect(close, &QToolButton::clicked, panel, [this] {
        if (_flyout)
            _flyout->requestClose();
    });
    top->addWidget(close);
    column->addLayout(top);
    auto *scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(Theme::transparentScrollStyle());
    auto *list = new QWidget;
    auto *lines = new QVBoxLayout(list);
    lines->setContentsMargins(0, 0, 6, 0);
    lines->setSpacing(8);
    const auto chips = [this, list](const QList<ProjectGroupTag> &tags, const QString &name) {
        auto *box = new QWidget(list);
        box->setObjectName(name);
        auto *flow = new FlowLayout(8, box);
        flow->setContentsMargins(0, 0, 0, 0);
        for (const ProjectGroupTag &tag : tags) {
            ProjectGroupTagItem::Options options;
            options.tag = tag;
            options.onTap = [this](const ProjectGroupTag &chosen) { selectTag(chosen); };
            flow->addWidget(new ProjectGroupTagItem(options, box));
        }
        return box;
    };
    const QList<ProjectGroupTag> frequentTags = frequent();
    const QList<ProjectGroupTag> otherTags = others();
    if (!frequentTags.isEmpty()) {
        auto *label = new QLabel(QStringLiteral("常用"), list);
        Theme::styleLabel(label, 12, Theme::faintText());
        lines->addWidget(label);
        lines->addWidget(chips(frequentTags, QStringLiteral("groupFrequentTags")));
    }
    // The line only separates two filled groups; with either one empty there is nothing to divide.
    if (!frequentTags.isEmpty() && !otherTags.isEmpty()) {
        auto *divider = new QFrame(list);
        divider->setFixedHeight(1);
        divider->setStyleSheet(Theme::fillStyle(Theme::whiteAt(25 / 255.0)));
        lines->addWidget(divider);
    }
    lines->addWidget(chips(otherTags, QStringLiteral("groupOtherTags")));
    auto *create = new QPushButton(QStringLiteral("+  新增栏目"), list);
    create->setObjectName(QStringLiteral("groupTagCreateLink"));
    create->setFlat(true);
    create->setCursor(Qt::PointingHandCursor);
    create->setStyleSheet(QStringLiteral("QPushButton { color: %1; text-decoration: underline; border: none;"
                                         " background: transparent; text-align: left; }")
                              .arg(Theme::accent().name()));
    connect(create, &QPushButton::clicked, this, [this] {
        if (_flyout)
            _flyout->requestClose();
        openEditor();
    });
    lines->addWidget(create);
    lines->addStretch(1);
    scroll->setWidget(list);
    // As high as the chips need (the flow's height for the panel's width), up to the cap.
    const int listWidth = 379 - 16 - 10;
    // The chips wrap, so their height depends on the width they get. listWidth repeats the panel's
    // fixed width and the column's side margins (379 - 16 - 10 = 353) and must change with them.
    // Content that needs 180 gets 180, while content that needs 420 gets 300 and scrolls.
    const int wanted = lines->hasHeightForWidth() ? lines->totalHeightForWidth(listWidth) : list->sizeHint().height();
    scroll->setFixedHeight(std::min(wanted, 300));
    column->addWidget(scroll);
    return panel;
}

void GroupTagsBuilder::tapAdd()
{
    // Columns that could not be read are no "every column chosen": they are
    // read again before the picker or the editor opens.
    if (!_forUseStatus.ok()) {
        // tapAdd is entered again only after a good read. A second failure therefore ends with the
        // error bar and does not loop.
        return loadProjectGroupTagList([this] {
            if (_forUseStatus.ok())
                tapAdd();
        });
    }
    // The attached ids are taken afresh from the record before frequent() and others() are asked,
    // so that the picker does not offer a tag the group already has.
    setSelectedTagIds();
    // With nothing left to offer, either because the studio has no tags or because all are
    // attached, the picker would hold only its create link, so the editor opens directly.
    if (frequent().isEmpty() && others().isEmpty()) {
        openEditor();
        return;
    }
    FlyoutOptions options;
    options.placement = FlyoutPlacement::bottomCenter;
    _flyout = Flyout::show(_addChip, _pickerContent(), options);
}

void GroupTagsBuilder::openEditor()
{
    // As on the project page: a member who may only look opens no editor.
    if (!_controller || !_controller->requirePermission(PermissionKeys::manageProject))
        return;
    ProjectGroupTagEditDialog::open(this, _controller->projectGroup().id, 0);
}

void GroupTagsBuilder::selectTag(const ProjectGroupTag &tag)
{
    // A tag that is already chosen is ignored, which also covers a second tap made before the
    // first attach has been answered.
    if (!_controller || _selected.contains(tag.id))
        return;
    // The id is entered before the controller answers, so the picker shown again below already
    // leaves the tag out. If attaching fails, the callback takes the id out again. A picker that
    // is open at that moment keeps its content.
    _selected.prepend(tag.id);
    _controller->attachTag(tag, [this, id = tag.id](bool ok) {
        if (!ok)
            _selected.removeAll(id);
    });
    // The picker is replaced by a new one so that several tags can be chosen in a row. After the
    // last one on offer it stays closed.
    if (_flyout && _flyout->isOpen()) {
        _flyout->requestClose();
        if (!frequent().isEmpty() || !others().isEmpty())
            _flyout = Flyout::show(_addChip, _pickerContent(), {});
    }
}

void GroupTagsBuilder::askUnselect(const ProjectGroupTag &tag)
{
    if (!_controller || !_controller->requirePermission(PermissionKeys::manageProject))
        return;
    ConfirmDialogOptions options;
    options.content = QStringLiteral("“") + tag.title + QStringLiteral("”只是移除与这个栏目的关联,不会删除栏目");
    QPointer<GroupTagsBuilder> self = this;
    // The answer may come after this widget is gone, hence the QPointer. The tag is captured by
    // value because the reference leads into the closure held by its chip, and a rebuild of the
    // strip can destroy that chip while the question is still open.
    options.callback = [self, tag] {
        if (!self || !self->_controller)
            return;
        self->_selected.removeAll(tag.id);
        self->_controller->detachTag(tag);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定移除这个关联栏目吗？"), std::move(options));
}

// ---- title bar -------------------------------------------------------------

GroupTitleBar::GroupTitleBar(ProjectGroupDetailController *controller, QWidget *parent)
    : QWidget(parent), _controller(controller)
{
    setObjectName(QStringLiteral("groupTitleBar"));
    setFixedHeight(kHeight);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("#groupTitleBar { background: %1; }").arg(Theme::paneBackground().name()));
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 20, 0);
    row->setSpacing(0);
    row->addWidget(new HomeBtn(this));
    row->addSpacing(10);
    // A long name is cut at its end; the row keeps the switch and buttons.
    auto *title = new ElidedTitleButton(this);
    title->setObjectName(QStringLiteral("groupTitleButton"));
    title->setCursor(Qt::PointingHandCursor);
    title->setHint(QStringLiteral("编辑项目名称"));
    title->setStyleSheet(QStringLiteral("QPushButton { %1 border: none; background: transparent; text-align: left; }")
                             .arg(Theme::textStyle(Theme::text(), 15)));
    connect(title, &QPushButton::clicked, this, &GroupTitleBar::rename);
    _title = title;
    row->addWidget(title);
    auto *badge = new QLabel(QStringLiteral("团体"), this);
    badge->setStyleSheet(QStringLiteral("color: %1; border: 1px solid %1; border-radius: 3px; padding: 0 4px;"
                                        " font-size: 11px;")
                             .arg(Theme::accent().name()));
    badge->setFixedHeight(18);
    row->addSpacing(6);
    row->addWidget(badge, 0, Qt::AlignVCenter);
    // The bar passes itself as titleBar as well as parent, because the builder measures its width
    // to limit the strip.
    _tags = new GroupTagsBuilder(controller, this, this);
    row->addWidget(_tags);
    row->addStretch(1);
    auto *privateLabel = new QLabel(QStringLiteral("私密选片"), this);
    Theme::styleLabel(privateLabel, 13, Theme::text());
    row->addWidget(privateLabel);
    row->addSpacing(6);
    _private = new ToggleSwitch(this);
    _private->setObjectName(QStringLiteral("groupPrivateSwitch"));
    connect(_private, &ToggleSwitch::requested, this, &GroupTitleBar::flipPrivate);
    row->addWidget(_private, 0, Qt::AlignVCenter);
    row->addSpacing(10);
    auto *assist = new QPushButton(IconFont::icon(IconNames::bianjisekuai, 14, Theme::text().name()),
                                   QStringLiteral("协助命名"), this);
    assist->setObjectName(QStringLiteral("groupAssistButton"));
    assist->setFixedSize(113, 32);
    assist->setToolTip(QStringLiteral("如: 毕业季拍摄，可分享给老师为子项目命名（学生姓名）"));
    assist->setStyleSheet(QStringLiteral("QPushButton { %1 %2 border: none; }")
                              .arg(Theme::textStyle(Theme::text()), Theme::fillStyle(Theme::surfaceRaised(), Theme::buttonRadius())));
    connect(assist, &QPushButton::clicked, this, &GroupTitleBar::assistNaming);
    row->addWidget(assist);
    row->addSpacing(10);
    auto *send = new QPushButton(IconFont::flatIcon(IconNames::weixin, 16, QStringLiteral("#000000")),
                                 QStringLiteral("发给客人选片"), this);
    send->setObjectName(QStringLiteral("groupSendButton"));
    send->setFixedSize(138, 30);
    send->setStyleSheet(Theme::accentButtonStyle());
    connect(send, &QPushButton::clicked, this, &GroupTitleBar::sendToCustomers);
    row->addWidget(send);
    if (_controller)
        connect(_controller, &ProjectGroupDetailController::changed, this, &GroupTitleBar::_sync);
    _sync();
}

std::optional<qint64> GroupTitleBar::knownFreeCount(const ProjectGroup &group)
{
    // A count of 0, or none at all, does not say whether somebody chose it; addServiceType
    // decides. Without that type the result is none and sendToCustomers asks for a number, while
    // with it 0 is returned as a real answer. A count of 30 is returned as 30 in either case.
    const qint64 count = group.basicServiceNum.value_or(0);
    if (count == 0 && !group.addServiceType)
        return std::nullopt;
    return count;
}

void GroupTitleBar::_sync()
{
    if (!_controller)
        return;
    // The cast holds because the constructor puts nothing but an ElidedTitleButton into _title;
    // another kind of button there would need a change here too.
    static_cast<ElidedTitleButton *>(_title)->setTitle(_controller->projectGroup().title);
    _private->setOn(_controller->isNameCheckEnter());
}

void GroupTitleBar::rename()
{
    if (!_controller)
        return;
    QPointer<GroupTitleBar> self = this;
    ProjectEditDialog::openSubmitting(this, _controller->projectGroup().title,
                                      [self](const QString &title, std::function<void(bool)> finish) {
                                          // finish gets an answer on this path too, so the edit
                                          // dialog is not left waiting when the bar or the
                                          // controller has gone in the meantime. Otherwise it
                                          // travels with the title to the controller.
                                          if (!self || !self->_controller)
                                              return finish(true);
                                          self->_controller->updateProjectGroupTitle(title, finish);
                                      });
}

void GroupTitleBar::sendToCustomers()
{
    if (!_controller)
        return;
    // Members that could not be read are not "no photos": the failure is
    // told, and the page's failed state offers "重新加载".
    if (_controller->membersFailed()) {
        ReadFailedView::showErrorBar(_controller->membersReadStatus());
        return;
    }
    if (_controller->projects().isEmpty()) {
        ViewUtil::showInfoBar(window(), QStringLiteral("还没有可选的照片"), {}, InfoBarSeverity::error);
        return;
    }
    // A group whose free count is already settled goes straight to its code; only an open one
    // brings up the number dialog.
    if (const std::optional<qint64> known = knownFreeCount(_controller->projectGroup())) {
        _requestCode(*known);
        return;
    }
    QPointer<GroupTitleBar> self = this;
    const qint64 groupId = _controller->projectGroup().id;
    // The first callback goes on to the code only if a number was given. The second leads to the
    // group's settings by id, and openFor looks the page's controller up again, so it opens
    // nothing once that page is gone.
    SetBasicNumDialog::open(
        this, groupId, SetBasicNumDialog::group,
        [self](std::optional<qint64> count) {
            if (self && count)
                self->_requestCode(*count);
        },
        [self, groupId] {
            if (self)
                GroupSettingDialog::openFor(self, groupId);
        });
}

void GroupTitleBar::_requestCode(qint64 count)
{
    QPointer<GroupTitleBar> self = this;
    _controller->getMiniCode(count, [self](std::optional<QVariantMap> code) {
        // The code arrives later and may be none. The visibility test keeps a dialog from popping
        // up over another page when the user has moved on during the request.
        if (self && code && self->isVisible() && self->_controller)
            GroupQrDialogs::openGroupCode(self, *self->_controller, *code);
    });
}

void GroupTitleBar::assistNaming()
{
    if (!_controller)
        return;
    // This relies on the count in the group's record and not on the list of members, so unlike
    // sendToCustomers it does not depend on the members having been read.
    if (_controller->projectGroup().projectCount == 0) {
        ViewUtil::showInfoBar(window(), QStringLiteral("请先创建子项目"), {}, InfoBarSeverity::error);
        return;
    }
    QPointer<GroupTitleBar> self = this;
    _controller->getAssistNameMiniCode([self](std::optional<QVariantMap> code) {
        if (self && code && self->isVisible() && self->_controller)
            GroupQrDialogs::openAssistName(self, self->_controller->projectGroup(), *code);
    });
}

void GroupTitleBar::flipPrivate(bool on)
{
    if (!_controller)
        return;
    // The switch shows the controller's state, never its own.
    _private->setOn(_controller->isNameCheckEnter());
    // Switching off takes effect without a question. Only switching on asks, since customers must
    // then enter the right name to get in.
    if (!on) {
        _controller->changeNameCheckEnter(false);
        return;
    }
    ConfirmDialogOptions options;
    options.content = QStringLiteral("开启后，在小程序选片时需要先输入正确的名字才能进入对应的选片项目。");
    options.confirmText = QStringLiteral("确定开启");
    // The callback needs the controller alone, so it guards that pointer and not the bar: a
    // confirmed change still goes through if the bar has been destroyed by then.
    QPointer<ProjectGroupDetailController> controller = _controller;
    options.callback = [controller] {
        if (controller)
            controller->changeNameCheckEnter(true);
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("是否确定开启私密选片？"), std::move(options));
}

} // namespace vantrel
