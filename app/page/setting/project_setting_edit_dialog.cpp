/*
 * Edits one picking preset in a dialog whose form is built only once the leased controller has a
 * working preset. After that, stateChanged drives _sync, which writes the stored title and tab
 * into the widgets, while typing, tab presses and saving go the other way, into the controller.
 * Closing goes through requestClose, which may ask first, or through a successful save; both end
 * in _close. The lease can be empty while the widgets still stand, so code that may run late
 * fetches the controller anew and checks it.
 */
#include "page/setting/project_setting_edit_dialog.h"

#include "controller/setting/global_project_setting_controller.h"
#include "page/setting/base_setting.h"
#include "page/setting/download_setting.h"
#include "page/setting/music_setting.h"
#include "page/setting/remark_setting.h"
#include "page/setting/rights_setting.h"
#include "page/setting/setting_form.h"
#include "page/setting/setting_rows.h"
#include "page/setting/setting_tab_bar.h"
#include "platform/overlay_host.h"
#include "widget/common_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

namespace {

// Esc on the preset dialog goes where its close buttons go.
class PresetEscapeAsks : public QObject
{
public:
    PresetEscapeAsks(QWidget *frame, ProjectSettingEditDialog *body) : QObject(frame), _body(body)
    {
        // As a child of the frame, the filter lives no longer than the widget it watches.
        frame->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        // Only a plain Escape is taken. With a modifier held, or once the body is gone, the key
        // goes on to the frame as usual.
        if (key->key() != Qt::Key_Escape || key->modifiers() != Qt::NoModifier || !_body)
            return false;
        _body->requestClose();
        return true;
    }

private:
    QPointer<ProjectSettingEditDialog> _body;
};

} // namespace

ProjectSettingEditDialog::ProjectSettingEditDialog(const std::optional<ProjectSetting> &preset, int windowHeight,
                                                   QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("projectSettingEditDialog"));
    // The body takes 85% of the window's height: a window of 800 gives 680.
    setFixedSize(kWidth, int(windowHeight * 0.85));
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    _lease = Registry::shared().leaseNew<GlobalProjectSettingController>(this, preset);
    if (GlobalProjectSettingController *c = _lease.get())
        connect(c, &SettingStateController::stateChanged, this, &ProjectSettingEditDialog::_sync);
    // Run once by hand, because the working preset may already be there and no signal would
    // announce it. Otherwise the form waits for the first stateChanged.
    _sync();
}

// Defaulted here, where the controller's type is complete; the header only declares it.
ProjectSettingEditDialog::~ProjectSettingEditDialog() = default;

GlobalProjectSettingController *ProjectSettingEditDialog::controller() const
{
    return _lease.get();
}

QString ProjectSettingEditDialog::titleFor(const std::optional<ProjectSetting> &preset)
{
    return preset ? QStringLiteral("编辑预设") : QStringLiteral("新建预设");
}

QStringList ProjectSettingEditDialog::tabTitles()
{
    return {QStringLiteral("选片设置"), QStringLiteral("交付设置"), QStringLiteral("标签备注"), QStringLiteral("安全设置"),
            QStringLiteral("背景音乐")};
}

DialogHandle ProjectSettingEditDialog::open(QWidget *context, const std::optional<ProjectSetting> &preset)
{
    // Without a context or a window, a height of 800 stands in for the real one.
    const int windowHeight = context && context->window() ? context->window()->height() : 800;
    CommonDialogOptions options;
    options.maxWidth = kWidth;
    options.maxHeight = windowHeight;
    options.title = titleFor(preset);
    auto *body = new ProjectSettingEditDialog(preset, windowHeight);
    // The options outlive this function inside the frame, so the callback holds the body weakly
    // and does nothing once it is gone.
    options.onClose = [body = QPointer<ProjectSettingEditDialog>(body)] {
        if (body)
            body->requestClose();
    };
    auto *frame = new CommonDialog(body, options);
    MyDialogOptions shown;
    // Esc asks as the close buttons do.
    shown.dismissWithEsc = false;
    const DialogHandle handle = ViewUtil::showMyDialog(context, frame, shown);
    new PresetEscapeAsks(frame, body);
    // The controller goes as soon as the dialog is closed, while its views
    // still stand: what it closes then (its loading dialog) hands the focus
    // back to living widgets.
    if (handle.host)
        QObject::connect(handle.host, &OverlayHost::closed, body, [body, id = handle.id](int closed, const QVariant &) {
            // The signal carries the id of the dialog that closed; another dialog closing on the
            // same host must not take this one's controller away.
            if (closed == id)
                body->_lease.release();
        });
    return handle;
}

QWidget *ProjectSettingEditDialog::currentSection() const
{
    return SettingForm::shownSection(_stack);
}

void ProjectSettingEditDialog::_sync()
{
    GlobalProjectSettingController *c = _lease.get();
    if (!c)
        return;
    // Built at most once. Later signals find _form set and only refresh the name and the tab.
    if (!_form && c->workingPreset())
        _build();
    if (!_form)
        return;
    _name->setValue(c->state().title);
    if (_stack->currentIndex() != c->settingTab())
        showTab(c->settingTab());
}

void ProjectSettingEditDialog::_build()
{
    GlobalProjectSettingController *c = _lease.get();
    _form = new QWidget;
    auto *column = new QVBoxLayout(_form);
    column->setContentsMargins(0, 12, 0, 16);
    column->setSpacing(0);

    _name = new SettingBox(QStringLiteral("请输入预设名称"), {}, 30);
    // The getter reads the lease at each call instead of keeping a pointer, so after the release
    // it gives null rather than a controller that is gone.
    SettingRows::bind(_name, this, [this] { return static_cast<SettingStateController *>(_lease.get()); },
                      &SettingState::title);
    auto *nameRow = SettingRows::row(QStringLiteral("预设名称："), _name);
    nameRow->setContentsMargins(20, 0, 20, 12);
    column->addWidget(nameRow);
    column->addWidget(SettingForm::divider());

    _tabs = new SettingTabBar(tabTitles(), kTabsWidth);
    _tabs->setObjectName(QStringLiteral("presetTabs"));
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(6, 0, 6, 0);
    tabRow->addWidget(_tabs);
    tabRow->addStretch(1);
    column->addLayout(tabRow);

    _stack = SettingForm::sectionStack(c, &_sections);
    column->addWidget(_stack, 1);
    connect(_tabs, &SettingTabBar::tabPressed, this, &ProjectSettingEditDialog::showTab);

    _save = SettingForm::dialogFooter(column, QStringLiteral("*选片预设仅对之后创建的新项目有效，不影响已有项目"),
                                      QStringLiteral("保存"));
    _save->setObjectName(QStringLiteral("presetSaveButton"));
    connect(_save, &QPushButton::clicked, this, &ProjectSettingEditDialog::save);

    layout()->addWidget(_form);
}

void ProjectSettingEditDialog::showTab(int index)
{
    // A null _stack means the form is not built yet; such a call is dropped, not remembered for
    // later.
    if (!_stack || index < 0 || index >= _stack->count())
        return;
    // The stack moves before the controller is told. If setSettingTab signals and brings _sync
    // back, the stack already shows that tab, the indexes agree and the round trip ends there.
    _stack->setCurrentIndex(index);
    _tabs->setCurrent(index);
    if (GlobalProjectSettingController *c = _lease.get())
        c->setSettingTab(index);
}

void ProjectSettingEditDialog::save()
{
    GlobalProjectSettingController *c = _lease.get();
    if (!c)
        return;
    QPointer<ProjectSettingEditDialog> self(this);
    // The controller answers only while it lives, that is while this
    // dialog is open.
    c->save([self](bool ok) {
        if (ok && self)
            self->_close();
    });
}

void ProjectSettingEditDialog::requestClose()
{
    const GlobalProjectSettingController *c = _lease.get();
    // With no controller left there is nothing to lose, so this closes at once, just as it does
    // without edits.
    if (!c || !c->hasUnsavedEdits())
        return _close();
    QPointer<ProjectSettingEditDialog> self(this);
    ConfirmDialogOptions options;
    options.cancelText = QStringLiteral("取消");
    // The answer comes after this function has returned, and the dialog may have been closed by
    // then, hence the weak pointer.
    options.callback = [self] {
        if (self)
            self->_close();
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定放弃未保存的修改吗？"), std::move(options));
}

void ProjectSettingEditDialog::_close()
{
    // Outside an overlay host there is nothing to close, and the call has no effect.
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this);
}

} // namespace vantrel
