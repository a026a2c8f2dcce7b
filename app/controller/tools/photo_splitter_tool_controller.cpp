/*
 * Gathers image paths from a chosen folder or dropped items and writes the model's groups out as
 * folders of copies. save() flattens the groups into a queue of jobs; _copyNext() takes one job,
 * copies it in the background and is called again from the result, so one copy runs at a time.
 * Once the queue is empty, the model is cut down to the photos that failed. collect(),
 * isImageName() and folderFor() use no member of the controller, which lets collect() run as
 * background work.
 */
#include "controller/tools/photo_splitter_tool_controller.h"

#include "controller/splitter/splitter_model.h"
#include "platform/background_work.h"
#include "utils/file/safe_file_writer.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

namespace vantrel {

PhotoSplitterToolController::PhotoSplitterToolController()
    : _model(new SplitterModel({SplitterModel::UntimedOrder::mergedByName, false}, this))
{
}

PhotoSplitterToolController::~PhotoSplitterToolController() = default;

bool PhotoSplitterToolController::isImageName(const QString &fileName)
{
    // collect() lists hidden entries too, so this test is what keeps out dot files such as
    // "._IMG.jpg".
    if (fileName.startsWith(QLatin1Char('.')))
        return false;
    // Takes the text after the last dot in lower case, so "trip.01.JPG" is tested as "jpg".
    const QString ext = fileName.section(QLatin1Char('.'), -1).toLower();
    return ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("png");
}

PhotoSplitterToolController::Import PhotoSplitterToolController::collect(const QStringList &paths, bool folderChosen)
{
    Import out;
    if (paths.isEmpty())
        return out;
    QStringList entries;
    // A single dropped folder is handled like a chosen one: its entries are listed, rather than
    // the folder itself being the one entry. With folderChosen only the first path is used.
    const bool oneFolder = folderChosen || (paths.size() == 1 && QFileInfo(paths.first()).isDir());
    if (oneFolder) {
        out.root = QDir::cleanPath(paths.first());
        const QDir dir(out.root);
        for (const QString &name : dir.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name))
            entries.append(out.root + QLatin1Char('/') + name);
    } else {
        // Several items, or one file, take the parent of the first path as root: "/a/b/x.jpg"
        // gives "/a/b". The parents of the other paths are not compared with it.
        out.root = QDir::cleanPath(paths.first()).section(QLatin1Char('/'), 0, -2);
        for (const QString &path : paths)
            entries.append(QDir::cleanPath(path));
    }
    for (const QString &entry : entries) {
        const QFileInfo info(entry);
        if (info.isDir()) {
            const QDir dir(entry);
            // QDir::Files leaves out folders, so the search ends here: below a chosen /p, /p/1.jpg
            // and /p/d/2.jpg are found, /p/d/e/3.jpg is not.
            for (const QFileInfo &inner : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
                if (isImageName(inner.fileName()))
                    out.files.append(entry + QLatin1Char('/') + inner.fileName());
        } else if (isImageName(info.fileName())) {
            out.files.append(entry);
        }
    }
    return out;
}

void PhotoSplitterToolController::collectAsync(const QStringList &paths, bool folderChosen, QObject *context,
                                               std::function<void(Import)> done)
{
    BackgroundWork::whenReady(context, BackgroundWork::runFiles([paths, folderChosen] { return collect(paths, folderChosen); }),
                              std::move(done));
}

QString PhotoSplitterToolController::folderFor(const QString &destination, const QString &groupName)
{
    const QString root = QDir::cleanPath(destination);
    QString name = SplitterModel::cleanName(groupName);
    // A leading "." would make the folder hidden (or name no folder at all).
    while (name.startsWith(QLatin1Char('.')))
        name = name.mid(1).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("分组");
    QString candidate = root + QLatin1Char('/') + name;
    for (int attempt = 1; QFileInfo::exists(candidate); ++attempt)
        candidate += QString::number(attempt);
    // The cleaned name holds no separator, so the folder lies in root.
    return QDir::cleanPath(candidate).section(QLatin1Char('/'), 0, -2) == root ? candidate : QString();
}

void PhotoSplitterToolController::save(const QString &destination)
{
    // A second call during a run is ignored, as it would clear the queue and the counters that the
    // running copy still reports into.
    if (_saving || destination.isEmpty())
        return;
    _saving = true;
    _jobs.clear();
    _failures.clear();
    _failed.clear();
    _saveDone = 0;
    _saveTotal = _model->groupedPhotoCount();
    for (const PhotoGroupPtr &group : _model->groups) {
        const QString folder = folderFor(destination, group->name);
        // The folder is made before the next group asks folderFor(), whose exists() test then sees
        // it. Two groups named "A" so end up in "A" and "A1".
        const bool made = !folder.isEmpty() && QDir().mkpath(folder);
        // A group without a folder is queued all the same, with an empty folder name: each of its
        // photos then counts as done, is listed as a failure and stays in the model.
        for (const PhotoItemPtr &photo : group->photos)
            _jobs.append({group, made ? folder : QString(), photo});
    }
    emit saveProgress(0, _saveTotal);
    _copyNext();
}

void PhotoSplitterToolController::_copyNext()
{
    // Also reached straight from save() when there is nothing to copy, so saveFinished() can be
    // emitted before save() returns.
    if (_jobs.isEmpty()) {
        QList<PhotoGroupPtr> kept;
        for (const PhotoGroupPtr &group : _model->groups) {
            QList<PhotoItemPtr> failed;
            // Matched by the group itself and not by its name, which keeps the failures of two
            // groups with equal names apart.
            for (const auto &[g, photo] : _failed)
                if (g == group)
                    failed.append(photo);
            if (!failed.isEmpty()) {
                group->photos = failed;
                kept.append(group);
            }
        }
        _model->groups = kept;
        // Reset before the model and the signal tell anyone, so a listener that asks isSaving(),
        // or starts another save, finds the run ended.
        _saving = false;
        _model->notify();
        emit saveFinished();
        return;
    }
    // Held by value and copied into both lambdas, so the group and the photo stay alive until the
    // result is handled.
    const Job job = _jobs.takeFirst();
    const auto copy = [job] {
        if (job.folder.isEmpty())
            return SafeFileWriter::Outcome{SafeFileWriter::Result::failed, {}, QStringLiteral("无法创建文件夹")};
        // Every photo of a group is a copy of its own, even one whose bytes are already there.
        return SafeFileWriter(SafeFileWriter::Existing::alwaysNew).copy(job.photo->path, job.folder, job.photo->name);
    };
    BackgroundWork::whenReady(this, BackgroundWork::runFiles(copy), [this, job](const SafeFileWriter::Outcome &result) {
        if (!result.ok()) {
            _failures.append({job.group->name, job.photo->path, result.error});
            _failed.append({job.group, job.photo});
        }
        // A failed copy counts as well: progress tells how many jobs were handled, and
        // saveFailures() which of them went wrong.
        ++_saveDone;
        emit saveProgress(_saveDone, _saveTotal);
        _copyNext();
    });
}

} // namespace vantrel
