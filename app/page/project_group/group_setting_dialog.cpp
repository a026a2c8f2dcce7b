/*
 * Shows a group's settings as tabbed sections and, after a confirmation, hands them to the
 * controller to save. The constructor obtains the controller first and builds the section stack on
 * it. Tab state then runs both ways: a pressed tab goes through showTab into the controller, and a
 * controller change comes back through _sync. open() wraps the body in a CommonDialog and ties the
 * controller's lease to the closing of that dialog.
 */
#include "page/project_group/group_setting_dialog.h"

#include "controller/project_group/project_group_detail_controller.h"
#include "controller/project_group/project_group_setting_controller.h"
#include "page/setting/setting_form.h"
#include "page/setting/setting_tab_bar.h"
#include "platform/overlay_host.h"
#include "widget/common_dialog.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace vantrel {

GroupSettingDialog::GroupSettingDialog(const ProjectGroup &group, int windowHeight, QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("groupSettingDialog"));
    // The height is 85% of the window's, cut to whole pixels: a window of 800 gives 680.
    setFixedSize(kWidth, int(windowHeight * 0.85));
    // This has to come before the rest of the layout, because the section stack and the
    // stateChanged connection both use _controller.
    _controller = Registry::shared().findOrLease(_lease, Registry::tagFor(QString::number(group.id)), group);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 4, 0, 16);
    column->setSpacing(0);

    _tabs = new SettingTabBar(tabTitles(), kTabsWidth);
    _tabs->setObjectName(QStringLiteral("groupSettingTabs"));
    auto *tabRow = new QHBoxLayout;
    tabRow->setContentsMargins(6, 0, 6, 0);
    tabRow->addWidget(_tabs);
    tabRow->addStretch(1);
    column->addLayout(tabRow);
    column->addWidget(SettingForm::divider());

    _stack = SettingForm::sectionStack(_controller);
    column->addWidget(_stack, 1);
    connect(_tabs, &SettingTabBar::tabPressed, this, &GroupSettingDialog::showTab);

    _save = SettingForm::dialogFooter(column, QStringLiteral("*确定保存后，设置将同步到所有子项目"), QStringLiteral("确定"));
    _save->setObjectName(QStringLiteral("groupSettingSave"));
    connect(_save, &QPushButton::clicked, this, &GroupSettingDialog::save);

    connect(_controller, &SettingStateController::stateChanged, this, &GroupSettingDialog::_sync);
    _sync();
}

GroupSettingDialog::~GroupSettingDialog() = default;

QStringList GroupSettingDialog::tabTitles()
{
    // The position of a title is its index in the section stack and in the controller: pressing
    // "安全设置" passes 3 to both. A title may only move together with its section.
    return {QStringLiteral("选片设置"), QStringLiteral("交付设置"), QStringLiteral("标签备注"), QStringLiteral("安全设置"),
            QStringLiteral("背景音乐")};
}

DialogHandle GroupSettingDialog::open(QWidget *context, const ProjectGroup &group)
{
    const int windowHeight = context && context->window() ? context->window()->height() : 800;
    CommonDialogOptions options;
    options.maxWidth = kWidth;
    options.maxHeight = windowHeight;
    options.title = QStringLiteral("批量设置子项目");
    auto *body = new GroupSettingDialog(group, windowHeight);
    const DialogHandle handle = ViewUtil::showMyDialog(context, new CommonDialog(body, options));
    // The controller goes as soon as the dialog is closed, while the
    // sections still stand.
    if (handle.host)
        QObject::connect(handle.host, &OverlayHost::closed, body, [body, id = handle.id](int closed, const QVariant &) {
            // The host reports the id of whichever dialog closed, so the comparison keeps another
            // dialog's closing from releasing this lease.
            if (closed == id)
                body->_lease.release();
        });
    return handle;
}

DialogHandle GroupSettingDialog::openFor(QWidget *context, qint64 groupId)
{
    const auto *page = Registry::shared().find<ProjectGroupDetailController>(Registry::tagFor(QString::number(groupId)));
    return page ? open(context, page->projectGroup()) : DialogHandle();
}

QWidget *GroupSettingDialog::currentSection() const
{
    return SettingForm::shownSection(_stack);
}

void GroupSettingDialog::_sync()
{
    // Comparing first stops an echo: showTab writes the index back to the controller, and a
    // stateChanged caused by that finds both sides equal and ends here.
    if (_controller && _stack->currentIndex() != _controller->settingTab())
        showTab(_controller->settingTab());
}

void GroupSettingDialog::showTab(int index)
{
    if (index < 0 || index >= _stack->count())
        return;
    // The stack moves before the controller is told, so that _sync already sees the new index if
    // the controller signals at once.
    _stack->setCurrentIndex(index);
    _tabs->setCurrent(index);
    if (_controller)
        _controller->setSettingTab(index);
}

void GroupSettingDialog::save()
{
    ConfirmDialogOptions options;
    options.content = QStringLiteral("保存后将会覆盖全部子项的设置！");
    QPointer<GroupSettingDialog> self(this);
    options.callback = [self] {
        if (!self || !self->_controller)
            return;
        self->_controller->save([self](bool ok) {
            if (ok && self)
                self->_close();
        });
    };
    ViewUtil::showConfirmDialog(this, QStringLiteral("确定保存设置吗？"), std::move(options));
}

void GroupSettingDialog::_close()
{
    // The body sits somewhere inside its CommonDialog, so the nearest such ancestor is the one to
    // close. Without one, nothing happens.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget())
        if (auto *frame = qobject_cast<CommonDialog *>(w))
            return frame->close();
}

} // namespace vantrel
