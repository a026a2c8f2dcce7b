/*
 * Supplies the shared ProjectPane with a controller for fast projects and adds a welcome dialog.
 * The controller is obtained before the base is constructed, because the base takes it as an
 * argument.
 */
#include "page/fast_project/fast_project_pane.h"

#include "controller/fast_project/fast_project_controller.h"
#include "platform/stored_keys.h"
#include "widget/welcome_tips.h"

#include <QSvgWidget>

namespace vantrel {

namespace {

ProjectPane::Source fastProjectSource()
{
    Lease<FastProjectController> lease;
    FastProjectController *controller = Registry::shared().findOrLease<FastProjectController>(lease, {});
    // The lease travels with the pointer; left as a local it would end on return, while the pane
    // still uses the controller.
    return {controller, std::move(lease)};
}

} // namespace

FastProjectPane::FastProjectPane(QWidget *parent)
    : ProjectPane(fastProjectSource(), QStringLiteral("fastProjectPane"), parent)
{
    // The check is keyed by hasShowFastTips; the dialog itself can also be opened directly,
    // without that check.
    WelcomeTips::showOnce(this, StoredKeys::hasShowFastTips, [this] { showFastTipsDialog(); });
}

FastProjectPane::~FastProjectPane() = default;

FastProjectController *FastProjectPane::fastController() const
{
    // Relies on the base returning the controller that fastProjectSource() gave it.
    return static_cast<FastProjectController *>(controller());
}

void FastProjectPane::showFastTipsDialog()
{
    WelcomeTipsContent content;
    content.objectName = QStringLiteral("fastTips");
    content.heading = QStringLiteral("欢迎使用极速选片~");
    content.line = QStringLiteral("直接上传精修片，客人选片后可直接付费下载");
    auto *picture = new QSvgWidget(QStringLiteral(":/assets/svg/fast_tips.svg"));
    picture->setFixedSize(360, 300);
    content.picture = picture;
    content.fitBefore = QStringLiteral("适合");
    content.highlight = QStringLiteral("旅拍");
    content.fitAfter = QStringLiteral("等拍摄场景，可快速交付");
    content.width = 500;
    content.maxHeight = 700;
    WelcomeTips::open(this, content);
}

} // namespace vantrel
