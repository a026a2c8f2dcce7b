#pragma once

#include "controller/upload/upload_item.h"
#include "utils/file/file_failure.h"

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vantrel {

// A batch of photos handed to the upload queue that had not all gone when
// the queue ended: its owner, how its photos are sent, and the files still
// to go (waiting, under way or failed).
struct UnfinishedBatch
{
    struct File
    {
        QString path; // the local photo
        QString name; // the name it is registered under
        bool operator==(const File &) const = default;
    };

    int type = 1; // see UploadKind
    UploadTarget target;
    std::optional<qint64> folderId;
    int quality = 90;
    qint64 size = 0;
    std::optional<bool> isMultiple;
    std::optional<bool> isCopy;
    QList<File> files;

    // Whether an item belongs in this batch (same owner, same way of sending).
    bool takes(const UploadItem &item) const;
    static UnfinishedBatch of(const UploadItem &item);
};

// The queue's small record on disk of its unfinished batches, one file per
// account in the user's data folder (beside the settings), so that a batch
// cut short by the application's end can be offered again at the next
// start. Written through a temporary file renamed into place.
namespace UploadRecord {

// The account's record file: "unfinished-uploads-<account>.json" in the
// folder of the settings file (the application's data folder without one).
QString pathFor(const QString &account);

struct Read
{
    QList<UnfinishedBatch> batches;
    // A record that could not be read was moved here (empty when it was
    // sound, or could not be moved).
    QString keptAside;
    bool damaged = false;
};
// A missing record is no batch; a damaged one is set aside, never replaced.
Read read(const QString &path);
// Writes the batches, or removes the file when there is none.
FileFailure write(const QString &path, const QList<UnfinishedBatch> &batches);

// A photo of a batch, told apart by its kind, its owner and the name it is
// registered under (the owner holds one photo of a name).
QString fileKey(int type, qint64 ownerId, const QString &name);
// Each photo once, in the last batch that holds it; batches left without
// photos go.
QList<UnfinishedBatch> merged(const QList<UnfinishedBatch> &batches);
// The batches without the photos whose keys are listed.
QList<UnfinishedBatch> without(const QList<UnfinishedBatch> &batches, const QSet<QString> &keys);

// The photos of the batches: each local file once, however many owners it
// goes to (one photo chosen for three sub-projects is one photo).
int fileCount(const QList<UnfinishedBatch> &batches);
// The uploads still to go: each photo once per owner and kind.
int uploadCount(const QList<UnfinishedBatch> &batches);

} // namespace UploadRecord

} // namespace vantrel
