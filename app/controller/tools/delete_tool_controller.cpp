#include "controller/tools/delete_tool_controller.h"

#include "utils/file_util.h"
#include "widget/view_util.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace vantrel {

DeleteToolController::DeleteToolController(QObject *parent)
    : LocalPhotoController(parent), _remover([](const QString &path) { return FileUtil::deleteFile(path); })
{
}

DeleteToolController::~DeleteToolController() = default;

QString DeleteToolController::getPureName(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? fileName : fileName.left(dot);
}

DeleteToolController::Outcome DeleteToolController::deleteSelected()
{
    Outcome outcome;
    const DialogHandle loading = ViewUtil::showLoading(QStringLiteral("正在删除所选照片"));
    const LocalPhotoList marked = selectedPhotoList();
    // Listed photos that are not marked are spared, even when they share a
    // base name with a reject beside them.
    QSet<QString> spared;
    for (const LocalPhotoPtr &photo : photoList()) {
        if (photo->status != 1)
            spared.insert(photo->path);
    }
    const QString root = folderPath() ? QFileInfo(*folderPath()).canonicalFilePath() : QString();
    for (const LocalPhotoPtr &photo : marked) {
        const QFileInfo photoInfo(photo->path);
        const QDir dir = photoInfo.absoluteDir();
        // Only the folder that was chosen, and folders inside it.
        const QString dirPath = dir.canonicalPath();
        if (root.isEmpty() || dirPath.isEmpty()
            || (dirPath != root && !dirPath.startsWith(root + QLatin1Char('/'))))
            continue;
        const QString base = getPureName(photo->name);
        const QFileInfoList entries =
            dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
        int deleted = 0;
        for (const QFileInfo &entry : entries) {
            if (getPureName(entry.fileName()) != base || spared.contains(entry.filePath()))
                continue;
            if (!_remover(entry.filePath())) {
                outcome.failedFile = entry.fileName();
                outcome.error = QStringLiteral("无法删除文件");
                break;
            }
            outcome.filesDeleted.append(entry.filePath());
            ++deleted;
        }
        if (!outcome.ok())
            break;
        if (deleted > 0 && removeRecord(photo))
            ++outcome.photosRemoved;
    }
    notify();
    ViewUtil::hideLoading(loading);
    if (!outcome.ok())
        ViewUtil::showGlobalInfoBar(outcome.error, outcome.failedFile);
    return outcome;
}

void DeleteToolController::carryOver(const LocalPhoto &from, LocalPhoto &to) const
{
    to.status = from.status;
}

} // namespace vantrel
