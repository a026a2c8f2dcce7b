/*
 * Fills the bar over a project page and turns its clicks into calls on that project's detail
 * controller. The controller is looked up by id when it is needed, so a missing one is a normal
 * case. _update follows its changed signal and redraws the bar, while the slider's moves go back
 * to it. Sending is a chain, send, _sendWithCount, _requestCode, with dialogs and answers between
 * the steps; their callbacks hold the bar weakly and look for the controller again before going
 * on.
 */
#include "page/project/project_title_bar.h"

#include "controller/project/project_detail_controller.h"
#include "controller/setting/project_setting_controller.h"
#include "iconfont/icon_font.h"
#include "page/onsite/project_local_select_page.h"
#include "page/project/project_edit_dialog.h"
#include "page/project/project_tags_builder.h"
#include "page/project/qr_dialog.h"
#include "page/project/set_basic_num_dialog.h"
#include "platform/router.h"
#include "widget/common_button.h"
#include "widget/elided_title_button.h"
#include "widget/home_btn.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "widget/window_buttons/my_move_window.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QTimer>
#include <QToolButton>

namespace vantrel {

namespace {

constexpr int kRefreshAfterLocalSelectMs = 300;

// The home button's look, with the project page's own leaving.
class ProjectBackButton : public HomeBtn
{
public:
    explicit ProjectBackButton(QWidget *parent) : HomeBtn(parent)
    {
        // Drops the clicked connections whose receiver is the button itself, so what HomeBtn wired
        // up that way does not run beside goBack. The bar connects goBack afterwards, with itself
        // as the receiver.
        disconnect(this, &QAbstractButton::clicked, this, nullptr);
        setToolTip(QStringLiteral("返回"));
    }
};

QString titleBarWhite()
{
    return Theme::text().name();
}

QWidget *titleBarFastBadge(QWidget *parent)
{
    auto *badge = new QWidget(parent);
    badge->setObjectName(QStringLiteral("fastBadge"));
    badge->setAttribute(Qt::WA_StyledBackground);
    badge->setStyleSheet(QStringLiteral("#fastBadge { border: 1px solid %1; border-radius: 4px; }")
                             .arg(Theme::accent().name()));
    auto *row = new QHBoxLayout(badge);
    row->setContentsMargins(5, 1, 6, 1);
    row->setSpacing(2);
    row->addWidget(new IconFont(IconNames::lightningbshandian, 12, Theme::accent().name(), badge));
    auto *text = new QLabel(QStringLiteral("极速"), badge);
    Theme::styleLabel(text, 11, Theme::accent());
    row->addWidget(text);
    return badge;
}

QPushButton *titleBarSendButton(QWidget *parent)
{
    QPushButton *button = MessageDialog::makeButton(QStringLiteral("发给客人选片"), true, 30);
    button->setParent(parent);
    button->setFont(Theme::font(13));
    return button;
}

} // namespace

TitleBar::TitleBar(qint64 projectId, QWidget *parent) : QWidget(parent), _projectId(projectId)
{
    setObjectName(QStringLiteral("projectTitleBar"));
    setFixedHeight(kHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 16, 0);
    row->setSpacing(6);

    _back = new ProjectBackButton(this);
    connect(_back, &QAbstractButton::clicked, this, &TitleBar::goBack);
    row->addWidget(_back);

    auto *title = new ElidedTitleButton(this);
    title->setObjectName(QStringLiteral("projectTitle"));
    title->setCursor(Qt::PointingHandCursor);
    title->setFocusPolicy(Qt::NoFocus);
    title->setHint(QStringLiteral("点击可编辑项目名称"));
    QFont titleFont = Theme::font(15);
    titleFont.setWeight(QFont::Medium);
    title->setFont(titleFont);
    title->setStyleSheet(QStringLiteral("QPushButton { color: %1; background: transparent; border: none;"
                                        " padding: 0 4px; text-align: left; }"
                                        "QPushButton:hover { color: %2; }")
                             .arg(titleBarWhite(), Theme::accent().name()));
    connect(title, &QPushButton::clicked, this, &TitleBar::rename);
    row->addWidget(title);
    _title = title;

    _fastBadge = titleBarFastBadge(this);
    row->addWidget(_fastBadge, 0, Qt::AlignVCenter);

    // The drag area alone has a stretch factor, so it takes the spare width and pushes the buttons
    // after it to the right end.
    row->addWidget(new MyMoveWindow(this), 1);

    auto *paneSwitch = new QToolButton(this);
    paneSwitch->setObjectName(QStringLiteral("paneSwitch"));
    paneSwitch->setCursor(Qt::PointingHandCursor);
    paneSwitch->setFocusPolicy(Qt::NoFocus);
    paneSwitch->setAutoRaise(true);
    paneSwitch->setFixedSize(30, 30);
    paneSwitch->setIconSize(QSize(18, 18));
    connect(paneSwitch, &QToolButton::clicked, this, [this] {
        if (ProjectDetailController *controller = _controller())
            controller->switchDrawer();
    });
    row->addWidget(paneSwitch);
    _paneSwitch = paneSwitch;

    _refresh = new CommonButton(QStringLiteral("刷新"), nullptr, [this] { refresh(); }, 30, QStringLiteral("刷新数据"), this);
    row->addWidget(_refresh);
    _localSelect = new CommonButton(QStringLiteral("本地选片"), nullptr, [this] { openLocalSelect(); }, 30, {}, this);
    row->addWidget(_localSelect);
    _send = titleBarSendButton(this);
    connect(_send, &QPushButton::clicked, this, &TitleBar::send);
    row->addWidget(_send);

    // A child of the bar but not an item of the row, so the layout neither places it nor leaves
    // room for it. _placeSlider centres it and _limitTitle keeps the title out of its way.
    _slider = new QSlider(Qt::Horizontal, this);
    _slider->setObjectName(QStringLiteral("thumbnailSlider"));
    _slider->setRange(0, 100);
    _slider->setFixedWidth(kSliderWidth);
    _slider->setFocusPolicy(Qt::NoFocus);
    connect(_slider, &QSlider::valueChanged, this, [this](int value) {
        if (ProjectDetailController *controller = _controller())
            controller->changeSliderPosition(value);
    });

    _update();
}

QString TitleBar::titleText(const QString &title, const QString &groupTitle)
{
    // Null, not empty, marks a project shown without a group: an empty but non-null group title
    // still gets the separator. Group "A" and project "B" give "A  /  B".
    if (groupTitle.isNull())
        return title;
    return groupTitle + QStringLiteral("  /  ") + title;
}

ProjectDetailController *TitleBar::_controller() const
{
    return ProjectDetailController::find(_projectId);
}

void TitleBar::_update()
{
    ProjectDetailController *controller = _controller();
    // _bound remembers whose changed signal is connected. Without this test each run would add one
    // more connection, and a single change would then call _update several times.
    if (controller != _bound) {
        if (_bound)
            disconnect(_bound, nullptr, this, nullptr);
        _bound = controller;
        if (controller)
            connect(controller, &ProjectDetailController::changed, this, &TitleBar::_update);
    }
    if (!controller)
        return;
    const Project &project = controller->project();
    // Once made, the column bar is kept for later runs. It goes into the row right after the fast
    // badge, before the drag area.
    if (!_tags && !project.groupId) {
        _tags = new TagsBuilder(controller, this, this);
        // Its chips change its width, and with it the room of the title.
        _tags->installEventFilter(this);
        static_cast<QHBoxLayout *>(layout())->insertWidget(layout()->indexOf(_fastBadge) + 1, _tags);
    }
    // The projectGroup check has to be part of this flag, since the title below reads through the
    // optional. A type 1 project that carries no group is shown by its own title alone.
    const bool member = project.type == 1 && project.projectGroup.has_value();
    // Button texts are shown as they stand (no shortcut marks): a title's
    // "&" is its own.
    static_cast<ElidedTitleButton *>(_title)->setTitle(
        titleText(project.title, member ? project.projectGroup->title : QString()));
    _fastBadge->setVisible(project.type == 3);
    _localSelect->setVisible(project.type != 3);
    _showsOpen = controller->isDrawerOpen();
    static_cast<QToolButton *>(_paneSwitch)
        ->setIcon(IconFont::icon(_showsOpen ? IconNames::cebianlan_tianchong : IconNames::cebianlan_xianxing, 18, titleBarWhite()));
    {
        // The value comes from the controller here, so valueChanged is held back; otherwise
        // setting it would call changeSliderPosition and send the same value round again.
        const QSignalBlocker quiet(_slider);
        _slider->setValue(controller->sliderPosition());
    }
    _slider->setVisible(controller->index() < controller->firstSettingsPosition());
    _placeSlider();
}

void TitleBar::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    _placeSlider();
}

bool TitleBar::eventFilter(QObject *watched, QEvent *event)
{
    // The column bar gets a LayoutRequest when its contents ask for a new layout, which is when
    // its width may change. The event is passed on, so the column bar still handles it.
    if (watched == _tags && event->type() == QEvent::LayoutRequest)
        _limitTitle();
    return QWidget::eventFilter(watched, event);
}

void TitleBar::_placeSlider()
{
    // Centred by hand: in a bar 1000 wide it starts at (1000 - 130) / 2 = 435. Raising it keeps it
    // above siblings made later, such as the column bar. The title's limit depends on the same
    // width, so it is worked out again.
    const int h = _slider->sizeHint().height();
    _slider->setGeometry((width() - kSliderWidth) / 2, (height() - h) / 2, kSliderWidth, h);
    _slider->raise();
    _limitTitle();
}

void TitleBar::_limitTitle()
{
    // The slider floats in the middle, outside the row: the title and what
    // follows it (the fast badge, the tags) end before it, the title cut
    // short when they would not. Without the slider the row itself limits it.
    auto *row = static_cast<QHBoxLayout *>(layout());
    // isVisibleTo(this) answers for the child's own state even while the bar is not on screen yet,
    // when isVisible() would be false.
    if (!_slider->isVisibleTo(this)) {
        _title->setMaximumWidth(QWIDGETSIZE_MAX);
        return;
    }
    const int gap = row->spacing();
    int used = row->contentsMargins().left() + _back->sizeHint().width() + gap;
    if (_fastBadge->isVisibleTo(this))
        used += _fastBadge->sizeHint().width() + gap;
    if (_tags && _tags->isVisibleTo(this))
        used += _tags->sizeHint().width() + gap;
    // Example: in a bar 1000 wide the slider starts at 435. With a back button 40 wide, a gap of 6
    // and no badge or tags, used is 46 and the title may take 435 - 16 - 46 = 373. The minimum
    // hint is the floor when the room gets smaller or negative.
    const int room = (width() - kSliderWidth) / 2 - 16 - used;
    _title->setMaximumWidth(std::max(_title->minimumSizeHint().width(), room));
}

void TitleBar::_closePage()
{
    // Pops only when the page on top contains this bar. A save or a dialog may answer late, and by
    // then another page may be on top, which must not be closed instead.
    Router *router = Router::shared();
    if (router && router->canPop() && router->currentPage() && router->currentPage()->isAncestorOf(this))
        router->pop();
}

void TitleBar::goBack()
{
    ProjectDetailController *controller = _controller();
    if (!controller || !controller->isSettingChanged())
        return _closePage();
    ConfirmDialogOptions options;
    options.content = QStringLiteral("当前项目设置尚未保存，是否确定退出？");
    options.cancelText = QStringLiteral("退出");
    options.confirmText = QStringLiteral("保存并退出");
    QPointer<TitleBar> self(this);
    // The cancel button is the one that leaves without saving; the confirm button saves first and
    // leaves when that succeeds.
    options.cancelCallback = [self] {
        if (self)
            self->_closePage();
    };
    options.callback = [self] {
        ProjectDetailController *controller = self ? self->_controller() : nullptr;
        if (!controller)
            return;
        // A failed save has said why; the page stays for the user to mend it.
        controller->saveSettings([self](bool ok) {
            if (ok && self)
                self->_closePage();
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("温馨提示"), std::move(options));
}

void TitleBar::rename()
{
    ProjectDetailController *controller = _controller();
    if (!controller)
        return;
    QPointer<TitleBar> self(this);
    ProjectEditDialog::open(this, controller->project().title, [self](const QVariant &result) {
        // The bar or the controller may have gone while the dialog was open, so both are checked
        // again. An empty name, which an invalid result also turns into, changes nothing.
        const QString name = result.toString();
        ProjectDetailController *controller = self ? self->_controller() : nullptr;
        if (name.isEmpty() || !controller)
            return;
        controller->updateProjectTitle(name);
    });
}

void TitleBar::refresh()
{
    if (ProjectDetailController *controller = _controller())
        // A failed read has shown its error bar; it is not "refreshed".
        controller->refreshData([](bool ok) {
            if (ok)
                ViewUtil::showGlobalInfoBar(QStringLiteral("已刷新"), {}, InfoBarSeverity::success);
        });
}

void TitleBar::openLocalSelect()
{
    ProjectDetailController *controller = _controller();
    if (!controller)
        return;
    if (!controller->hasPermission(PermissionKeys::submitStatus)) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), QStringLiteral("您没有该操作的权限，请联系管理员"));
        return;
    }
    QPointer<ProjectDetailController> target(controller);
    ProjectLocalSelectPage::open(controller->project(), [target] {
        if (!target)
            return;
        // target is also the timer's context object, so a controller destroyed during the wait
        // cancels the call and the inner lambda needs no check of its own.
        QTimer::singleShot(kRefreshAfterLocalSelectMs, target, [target] { target->refreshData(); });
    });
}

void TitleBar::send()
{
    ProjectDetailController *controller = _controller();
    if (!controller)
        return;
    if (!controller->isSettingChanged())
        return _sendWithCount();
    // Nothing goes out while unsaved settings are neither saved nor passed over.
    QPointer<TitleBar> self(this);
    UnSavedTipsDialog::open(this, _projectId, [self](bool go) {
        if (go && self)
            self->_sendWithCount();
    });
}

void TitleBar::_sendWithCount()
{
    ProjectDetailController *controller = _controller();
    if (!controller || !isVisible())
        return;
    const Project &project = controller->project();
    const qint64 count = project.basicServiceNum.value_or(0);
    // The count is asked for in one case: it is 0 or unset, there are draft photos and
    // addServiceType does not hold. With 12 drafts and no count the dialog opens; with a count of
    // 5, or with no drafts, the code is requested at once.
    if (count != 0 || project.draftPhotoCount <= 0 || project.addServiceType)
        return _requestCode(count);
    QPointer<TitleBar> self(this);
    SetBasicNumDialog::open(this, _projectId, SetBasicNumDialog::project, [self](std::optional<qint64> chosen) {
        // No value means no choice was made, and the sending ends here. A chosen 0 is a value and
        // goes on.
        if (!chosen || !self)
            return;
        // The settings screen, when open, shows the count the code goes out with.
        if (ProjectSettingController *settings = ProjectSettingController::find(self->_projectId))
            settings->setText(&SettingState::basicServiceNum, QString::number(*chosen));
        self->_requestCode(*chosen);
    });
}

void TitleBar::_requestCode(qint64 count)
{
    ProjectDetailController *controller = _controller();
    if (!controller)
        return;
    QPointer<TitleBar> self(this);
    controller->getMiniCode(count, [self](std::optional<ProjectDetailController::MiniCode> code) {
        ProjectDetailController *controller = self ? self->_controller() : nullptr;
        // An answer for a page that has gone, or is no longer shown, opens nothing.
        if (!code || !controller || !self->isVisible())
            return;
        QrDialog::open(self, code->png, code->mp, controller->project());
    });
}

} // namespace vantrel
