#pragma once

#include "controller/tools/local_photo_controller.h"

#include <functional>

namespace vantrel {

// The delete tool's state: the photos of a folder and its subfolders, the
// rejects marked among them, and the deletion of the rejects with every file
// of the same base name beside them.
class DeleteToolController : public LocalPhotoController
{
    Q_OBJECT
public:
    // What the deletion did to one marked photo: its files that were
    // removed and those that could not be (file names, below the chosen
    // folder for a photo of a subfolder).
    struct PhotoOutcome
    {
        QString name;
        QStringList removed;
        QStringList kept;
        // Some of its files went, some are still there.
        bool halfDeleted() const { return !removed.isEmpty() && !kept.isEmpty(); }
    };
    // What a deletion did. error: the first failure ("无法删除文件"),
    // after which nothing more was tried.
    struct Outcome
    {
        int photosRemoved = 0;
        QStringList filesDeleted;
        // Every marked photo that was tried, in order.
        QList<PhotoOutcome> photos;
        // The marked photos left as they were after the failure.
        QStringList notTried;
        QString failedFile;
        QString error;
        bool ok() const { return error.isEmpty(); }
        // What the bar of a failure says: photo by photo, what went and
        // what is still there.
        QString report() const;
    };

    explicit DeleteToolController(QObject *parent = nullptr);
    ~DeleteToolController() override;

    // Removes one file and answers whether it is gone (FileUtil::deleteFile
    // unless a test installs another).
    using Remover = std::function<bool(const QString &path)>;
    void setRemover(Remover remover) { _remover = std::move(remover); }

    // The name without its last "." and what follows.
    static QString getPureName(const QString &fileName);

    // Deletes the marked photos with their same-named files beside them; a
    // listed photo that is not marked is spared. The photo's own file goes
    // first: one that cannot be removed keeps its twins (its RAW) too, so
    // that no photo is left half deleted by it. Shows the loading dialog
    // "正在删除所选照片"; a failure ends the deletion and its bar
    // "无法删除文件" names, photo by photo, what went and what is still
    // there, until the user closes it.
    Outcome deleteSelected();

protected:
    void carryOver(const LocalPhoto &from, LocalPhoto &to) const override;

private:
    Remover _remover;
};

} // namespace vantrel
