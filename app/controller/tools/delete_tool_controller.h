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
    // What a deletion did. error: the first failure ("无法删除文件" with it),
    // after which nothing more was removed.
    struct Outcome
    {
        int photosRemoved = 0;
        QStringList filesDeleted;
        QString failedFile;
        QString error;
        bool ok() const { return error.isEmpty(); }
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
    // listed photo that is not marked is spared. Shows the loading dialog
    // "正在删除所选照片" and reports a failure as "无法删除文件".
    Outcome deleteSelected();

protected:
    void carryOver(const LocalPhoto &from, LocalPhoto &to) const override;

private:
    Remover _remover;
};

} // namespace vantrel
