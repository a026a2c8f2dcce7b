#include "page/project/project_create_dialog.h"

#include "page/dashboard/screen_placeholder.h"

namespace vantrel {

DialogHandle ProjectCreateDialog::open(QWidget *context, const ProjectCreateOptions &,
                                       std::function<void(const QVariant &result)> onClosed)
{
    return ScreenPlaceholder::open(context, QStringLiteral("创建项目"), std::move(onClosed));
}

} // namespace vantrel
