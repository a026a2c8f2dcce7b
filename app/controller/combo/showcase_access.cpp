#include "controller/combo/showcase_access.h"

#include "controller/main/main_controller.h"
#include "qiniu/storage/qn_storage.h"
#include "service/qiniu_service.h"
#include "widget/view_util.h"

#include <QFileInfo>
#include <QImageReader>

namespace vantrel {

bool ShowcaseAccess::check(const Test &test, PermissionKey key, bool report)
{
    bool granted = false;
    if (test) {
        granted = test(key);
    } else {
        const MainController *main = MainController::find();
        granted = main && main->hasPermission(key);
    }
    if (!granted && report)
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
    return granted;
}

std::optional<QSize> ShowcaseMarkUpload::check(const QString &file)
{
    const QFileInfo info(file);
    if (info.size() >= maxBytes) {
        ViewUtil::showGlobalInfoBar({}, QStringLiteral("水印大小不能超过200K"));
        return std::nullopt;
    }
    const QString suffix = info.suffix().toLower();
    const QSize size = QImageReader(file).size();
    if ((suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg") && suffix != QLatin1String("png"))
        || !size.isValid() || size.isEmpty()) {
        ViewUtil::showGlobalInfoBar({}, QStringLiteral("水印上传失败"));
        return std::nullopt;
    }
    return size;
}

void ShowcaseMarkUpload::put(QObject *context, const std::function<void(Storage &)> &setup, const QString &file,
                             const QString &key, std::function<void(std::optional<QString>)> done)
{
    const DialogHandle loading = ViewUtil::showLoading();
    QiniuService().getUploadKey(context, [context, setup, file, key, loading, done](QString token, const CallStatus &) {
        const auto failed = [loading, done] {
            ViewUtil::hideLoading(loading);
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("水印上传失败"));
            done(std::nullopt);
        };
        if (token.isEmpty()) {
            failed();
            return;
        }
        QnPut{setup, token, key, {}}.file(file, context, [loading, done, failed](const Outcome<PutResponse> &outcome) {
            if (!outcome.ok() || !outcome.value().key || outcome.value().key->isEmpty()) {
                failed();
                return;
            }
            ViewUtil::hideLoading(loading);
            done(*outcome.value().key);
        });
    });
}

} // namespace vantrel
