/*
 * Puts the lasting widgets into the drawer's section columns: links for the plan, log and orders
 * rows, a button for the reset and a panel of quick operations. The plan link's text is written
 * again whenever the controller reports a change, while this code leaves the other widgets as
 * made. What a click opens is decided at the click from the controller's state at that moment, so
 * nothing read while filling can go stale.
 */
#include "page/project/project_drawer.h"

#include "controller/project/project_detail_controller.h"
#include "page/project/project_log_dialog.h"
#include "page/project/project_orders_dialog.h"
#include "page/project/project_plan_dialogs.h"
#include "page/project/project_quick_ops.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

// The drawer's sections: the plan row, the log and the orders entries, the
// status reset and the quick operations on drafts.
void ProjectDrawer::_fillSections()
{
    // The handlers below copy this guarded pointer and test it first, as a call may come after the
    // drawer is destroyed.
    QPointer<ProjectDrawer> self(this);
    // "去绑定" while no plan is bound, "已绑定" once one is; after a failed
    // read of it "读取失败，重新加载", which reads it again.
    auto *bind = link(QStringLiteral("去绑定"), this, [self] {
        if (!self || !self->_controller)
            return;
        // While a read failure stands, the click only reloads, even if a plan is held too.
        // Otherwise a held plan is opened, and a missing one is chosen.
        if (self->_controller->planFailure())
            self->_controller->loadPlan();
        else if (self->_controller->plan())
            ProjectPlanDialog::open(self->window(), self->_controller);
        else
            PlanSelectDialog::bindFor(self->_controller, self->window());
    });
    const auto showPlan = [bind, self] {
        if (!self || !self->_controller)
            return;
        const QString text = self->_controller->planFailure() ? QStringLiteral("读取失败，重新加载")
                             : self->_controller->plan()      ? QStringLiteral("已绑定")
                                                              : QStringLiteral("去绑定");
        bind->setToolTip(self->_controller->planFailure() ? self->_controller->planFailure()->message : QString());
        // The property keeps the bare text, since the label's own text is the HTML around it.
        bind->setProperty("linkText", text);
        bind->setText(QStringLiteral("<a href=\"#\" style=\"color:%1;\">%2</a>").arg(Theme::accent().name(), text));
    };
    showPlan();
    // The label is the connection's context, so the raw pointer inside showPlan is not used after
    // the label is deleted.
    if (_controller)
        connect(_controller, &ProjectDetailController::changed, bind, showPlan);
    _planLayout->addWidget(row(QStringLiteral("档期计划"), bind));
    _logLayout->addWidget(row(QStringLiteral("项目日志"), link(QStringLiteral("查看"), this, [self] {
        if (self && self->_controller)
            ProjectLogDialog::open(self->window(), self->_controller->project().id);
    })));
    _ordersLayout->addWidget(row(QStringLiteral("相关订单"), link(QStringLiteral("查看"), this, [self] {
        if (self && self->_controller)
            ProjectOrderListDialog::open(self->window(), self->_controller->project().id,
                                         self->_controller->project().title);
    })));

    QPushButton *reset = MessageDialog::makeButton(QStringLiteral("重新选片"), false, 32);
    reset->setObjectName(QStringLiteral("resetStatusButton"));
    reset->setToolTip(QStringLiteral("将项目状态重置为待选片，以便客户可重新提交选片"));
    connect(reset, &QPushButton::clicked, this, [self] {
        if (self)
            ProjectQuickOps::resetStatus(self->_controller, self->window());
    });
    _resetLayout->addWidget(reset);
    _quickLayout->addWidget(new ProjectQuickOps(_controller, [self] {
        if (self && self->_controller)
            self->_controller->checkAll();
    }));
}

} // namespace vantrel
