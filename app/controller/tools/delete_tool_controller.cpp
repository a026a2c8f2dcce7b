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
    const QDir rootDir(root);
    for (const LocalPhotoPtr &photo : marked) {
        if (!outcome.ok()) {
            outcome.notTried.append(photo->name);
            continue;
        }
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
        // The photo's own file first, then its twins in name order.
        QFileInfoList files;
        for (const QFileInfo &entry : entries) {
            if (getPureName(entry.fileName()) != base || spared.contains(entry.filePath()))
                continue;
            if (entry.fileName() == photoInfo.fileName())
                files.prepend(entry);
            else
                files.append(entry);
        }
        if (files.isEmpty())
            continue;
        PhotoOutcome done;
        done.name = rootDir.relativeFilePath(dirPath + QLatin1Char('/') + photoInfo.fileName());
        for (const QFileInfo &entry : std::as_const(files)) {
            const QString shown = rootDir.relativeFilePath(dirPath + QLatin1Char('/') + entry.fileName());
            // After a failure the rest stays: a photo whose own file could
            // not go keeps every twin.
            if (!outcome.ok()) {
                done.kept.append(shown);
                continue;
            }
            if (!_remover(entry.filePath())) {
                outcome.failedFile = shown;
                outcome.error = QStringLiteral("无法删除文件");
                done.kept.append(shown);
                continue;
            }
            outcome.filesDeleted.append(entry.filePath());
            done.removed.append(shown);
        }
        outcome.photos.append(done);
        // A photo whose own file went leaves the list, whole or not.
        if (!done.removed.isEmpty() && !QFileInfo::exists(photo->path) && removeRecord(photo))
            ++outcome.photosRemoved;
    }
    notify();
    ViewUtil::hideLoading(loading);
    if (!outcome.ok())
        ViewUtil::showGlobalInfoBarFor(0, outcome.error, outcome.report(), InfoBarSeverity::error);
    return outcome;
}

QString DeleteToolController::Outcome::report() const
{
    QStringList lines;
    QStringList whole;
    for (const PhotoOutcome &photo : photos) {
        if (photo.kept.isEmpty()) {
            whole.append(photo.removed.join(QStringLiteral("、")));
            continue;
        }
        // The first file kept is the one that could not go; the rest of
        // the photo's files were left with it.
        const QString rest = photo.kept.mid(1).join(QStringLiteral("、"));
        if (photo.removed.isEmpty()) {
            QString line = QStringLiteral("%1 无法删除，这张照片未删除").arg(photo.kept.first());
            if (!rest.isEmpty())
                line += QStringLiteral("（同名文件 %1 已保留）").arg(rest);
            lines.append(line);
        } else {
            QString line = QStringLiteral("%1 只删除了一部分：已删除 %2；%3 无法删除")
                               .arg(photo.name, photo.removed.join(QStringLiteral("、")), photo.kept.first());
            if (!rest.isEmpty())
                line += QStringLiteral("（%1 也未删除）").arg(rest);
            lines.append(line);
        }
    }
    // The photos that went whole, the first of them by name.
    constexpr qsizetype kNamed = 5;
    if (!whole.isEmpty())
        lines.append(QStringLiteral("已删除 %1 张照片：%2%3")
                         .arg(whole.size())
                         .arg(whole.mid(0, kNamed).join(QStringLiteral("；")),
                              whole.size() > kNamed ? QStringLiteral(" 等") : QString()));
    if (!notTried.isEmpty())
        lines.append(QStringLiteral("其余 %1 张已选照片未删除，仍为已选").arg(notTried.size()));
    return lines.join(QLatin1Char('\n'));
}

void DeleteToolController::carryOver(const LocalPhoto &from, LocalPhoto &to) const
{
    to.status = from.status;
}

} // namespace vantrel
