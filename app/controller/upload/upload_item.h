#pragma once

#include "model/upload_status.h"
#include "qiniu/storage/qn_put_controller.h"

#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace vantrel {

class Combo;
class Portfolio;
class Project;
class ProjectSimple;

// The owner of an upload: a project (or a member project of a group), a
// portfolio or a package. The queue only reads these three fields.
struct UploadTarget
{
    qint64 id = 0;
    QString title;
    std::optional<qint64> groupId; // drafts of a member project

    static UploadTarget of(const Project &project);
    static UploadTarget of(const ProjectSimple &project);
    static UploadTarget of(const Portfolio &portfolio);
    static UploadTarget of(const Combo &combo);
};

// One photo on its way into cloud storage and into a backend record.
// Producers fill the first group of fields and hand the item to
// UploadController::addList; the queue owns it from then on and fills the
// rest. Shared by reference between the queue, its pipelines and the
// upload dialog, so a state written by one is seen by the others at once.
struct UploadItem
{
    int type = 1;                      // see UploadKind
    UploadTarget target;
    std::optional<qint64> folderId;    // drafts: the chosen draft folder
    QString name;                      // the file's base name
    QString file;                      // path of the local photo
    qint64 fileSize = 0;               // the file's length, measured by the producer
    std::optional<qint64> compressSize; // bytes that went (or are) in storage
    int quality = 90;                  // 1 to 100; 100 puts the file's own bytes
    qint64 size = 0;                   // largest pixel count after scaling
    std::optional<bool> isMultiple;    // drafts from the splitter
    std::optional<bool> isCopy;
    UploadStatus status = UploadStatus::wait;
    std::optional<QString> errorMsg;
    std::optional<QString> key;        // object key of the put
    std::shared_ptr<QnPutController> controller; // the running put
    int batch = 0;                     // the queue's batch on its record; 0 when not recorded
    // False once its file was refused as no photo or a broken one: sending
    // it again cannot help, so the record of unfinished batches leaves it out.
    bool resumable = true;
    // Refused for what its file holds (no picture, a broken one, a format
    // its name does not say): it can never pass, so it is not retried.
    bool refusedForGood = false;
    // Its registration went out and no answer nor read since told whether
    // the backend holds it: found later, it was this item's own.
    bool registrationUnknown = false;

    // wait excluded: the states that take a slot of the queue.
    bool isActive() const;
    // wait or active: shown under the dialog's first tab.
    bool isPending() const;
    // compressSize when known, else fileSize.
    qint64 shownSize() const;
};

using UploadItemPtr = std::shared_ptr<UploadItem>;

} // namespace vantrel
