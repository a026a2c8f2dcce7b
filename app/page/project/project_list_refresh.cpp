/*
 * Chains a list read, an optional second load and the closing feedback, handing the last part on
 * as a callback.
 */
#include "page/project/project_list_refresh.h"

#include "controller/project/project_paged_list.h"
#include "widget/view_util.h"

#include <QPointer>
#include <QWidget>

namespace vantrel {

void ProjectListRefresh::run(QWidget *context, ProjectPagedList *list, Step alsoLoad, std::function<void()> onSuccess)
{
    // Returns before the loading dialog opens, since nothing would close it again.
    if (!list)
        return;
    QPointer<QWidget> guard = context;
    const DialogHandle loading = ViewUtil::showLoadingDialog(context);
    list->refresh([guard, loading, alsoLoad = std::move(alsoLoad),
                   onSuccess = std::move(onSuccess)](const CallStatus &status) {
        const auto finish = [guard, loading, status, onSuccess] {
            if (!guard)
                return;
            ViewUtil::hideLoadingDialog(loading);
            // A failed read has shown its error bar already.
            if (!status.ok())
                return;
            if (onSuccess)
                onSuccess();
            ViewUtil::showGlobalInfoBar(QStringLiteral("已刷新"), {}, InfoBarSeverity::success);
        };
        // alsoLoad runs after a failed read too. It must call the step it is given, or the loading
        // dialog stays open.
        if (alsoLoad && guard)
            alsoLoad(finish);
        else
            finish();
    });
}

} // namespace vantrel
