#include "page/project/project_drawer.h"

#include "page/dashboard/screen_placeholder.h"

#include <QLabel>
#include <QVBoxLayout>

namespace vantrel {

// The drawer's sections: the plan row, the log and the orders entries, the
// status reset and the quick operations on drafts.
void ProjectDrawer::_fillSections()
{
    QPointer<ProjectDrawer> self(this);
    auto placeholder = [self](const QString &title) {
        return [self, title] {
            if (self)
                ScreenPlaceholder::open(self, title);
        };
    };
    _logLayout->addWidget(row(QStringLiteral("项目日志"), link(QStringLiteral("查看"), this, placeholder(QStringLiteral("项目日志")))));
    _ordersLayout->addWidget(row(QStringLiteral("相关订单"), link(QStringLiteral("查看"), this, placeholder(QStringLiteral("相关订单")))));
}

} // namespace vantrel
