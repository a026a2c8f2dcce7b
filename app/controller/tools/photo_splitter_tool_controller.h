#pragma once

#include "model/photo_item.h"
#include "platform/controller.h"

#include <QStringList>

#include <functional>

namespace vantrel {

class SplitterModel;

// The splitter tool ("照片整理工具"): photos of local folders sorted into
// named groups (the shared SplitterModel), each group then written as a
// folder of copies inside a chosen destination. Sources are only read.
class PhotoSplitterToolController : public Controller
{
    Q_OBJECT
public:
    // The files of an import and the folder their groups are named below.
    struct Import
    {
        QString root;
        QStringList files;
    };
    struct SaveFailure
    {
        QString group;
        QString path;
        QString reason;
    };

    PhotoSplitterToolController();
    ~PhotoSplitterToolController() override;

    SplitterModel *model() const { return _model; }

    // One chosen folder, or dropped items: the root and the image files
    // directly inside the entries (folders one level deep). Any thread.
    static Import collect(const QStringList &paths, bool folderChosen);
    static void collectAsync(const QStringList &paths, bool folderChosen, QObject *context,
                             std::function<void(Import)> done);
    static bool isImageName(const QString &fileName);

    // The folder of a group inside the destination: the name cleaned of
    // "& = / \ ?", control characters and leading dots (no hidden folder;
    // "分组" when nothing is left), then A, A1, A12 ... while the path exists.
    static QString folderFor(const QString &destination, const QString &groupName);

    // Writes every group; progress(done, total) after each photo; done with
    // the failures. Groups that were written whole are removed; a group with
    // failed copies stays, holding those photos.
    void save(const QString &destination);
    bool isSaving() const { return _saving; }
    int saveTotal() const { return _saveTotal; }
    int saveDone() const { return _saveDone; }
    const QList<SaveFailure> &saveFailures() const { return _failures; }

signals:
    void saveProgress(int done, int total);
    void saveFinished();

private:
    struct Job
    {
        PhotoGroupPtr group;
        QString folder;
        PhotoItemPtr photo;
    };
    void _copyNext();

    SplitterModel *_model = nullptr;
    bool _saving = false;
    int _saveTotal = 0;
    int _saveDone = 0;
    QList<Job> _jobs;
    QList<SaveFailure> _failures;
    QList<QPair<PhotoGroupPtr, PhotoItemPtr>> _failed;
};

} // namespace vantrel
