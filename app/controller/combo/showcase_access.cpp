/*
 * Answers whether a showcase action is permitted and takes a custom watermark file through its
 * checks to cloud storage. The functions keep no state between calls; what they need comes in as
 * arguments. A mark is to be checked first and put afterwards, since the check yields the picture
 * size from which callers can build the storage key.
 */
#include "controller/combo/showcase_access.h"

#include "controller/main/main_controller.h"
#include "qiniu/storage/qn_storage.h"
#include "service/cloud_put.h"
#include "utils/image/photo_decoder.h"
#include "widget/view_util.h"

#include <QFileInfo>
#include <QImageReader>

namespace vantrel {

bool ShowcaseAccess::check(const Test &test, PermissionKey key, bool report)
{
    bool granted = false;
    // A given test decides alone; the user's roles are not asked as well.
    if (test) {
        granted = test(key);
    } else {
        const MainController *main = MainController::find();
        // Without a main controller there is no user to ask, so the answer is a refusal.
        granted = main && main->hasPermission(key);
    }
    if (!granted && report)
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
    return granted;
}

std::optional<QSize> ShowcaseMarkUpload::check(const QString &file)
{
    const QFileInfo info(file);
    // The limit itself is refused: 199,999 bytes pass, 200,000 do not. A file that does not exist
    // has size 0 and gets past this test, but fails below for want of a picture size.
    if (info.size() >= maxBytes) {
        ViewUtil::showGlobalInfoBar({}, QStringLiteral("水印大小不能超过200K"));
        return std::nullopt;
    }
    const QString suffix = info.suffix().toLower();
    // This asks for the size without decoding the picture, so the costly full decoding comes last,
    // after the cheap refusals.
    const QSize size = QImageReader(file).size();
    if ((suffix != QLatin1String("jpg") && suffix != QLatin1String("jpeg") && suffix != QLatin1String("png"))
        || !size.isValid() || size.isEmpty()) {
        ViewUtil::showGlobalInfoBar({}, QStringLiteral("水印上传失败"));
        return std::nullopt;
    }
    // Its header alone proves nothing: a cut file is not sent.
    const FileFailure decodes = PhotoDecoder::checkFile(file);
    if (decodes != FileFailure::none) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("水印上传失败："), FileFailures::text(decodes));
        return std::nullopt;
    }
    return size;
}

void ShowcaseMarkUpload::put(QObject *context, const std::function<void(Storage &)> &setup, const QString &file,
                             const QString &key, std::function<void(std::optional<QString>)> done)
{
    const DialogHandle loading = ViewUtil::showLoading();
    // The handle is captured by value because the answer comes after this function has returned.
    // The loading dialog closes before `done` runs, so whatever `done` opens is not covered by it.
    CloudPut{setup, key}.file(file, context, [loading, done](std::optional<QString> stored) {
        ViewUtil::hideLoading(loading);
        if (!stored)
            ViewUtil::showGlobalInfoBar({}, QStringLiteral("水印上传失败"));
        done(stored);
    });
}

} // namespace vantrel
