#pragma once

#include <QString>
#include <QtGlobal>

#include <optional>

namespace vantrel {

// An uploaded photo as the upload queue registers it with the backend.
struct PhotoRegistration
{
    qint64 pid = 0;
    QString key;  // the object key in cloud storage
    QString name; // the file name
    qint64 size = 0; // bytes stored
    QString exif;    // the JSON text of the EXIF map
    qint64 score = 0; // star rating; drafts and trailers only
    std::optional<qint64> shootingTime; // epoch ms, when the EXIF has one
};

// Where a new draft goes and how the backend treats a name it already holds.
struct DraftPlacement
{
    qint64 folderId = 0;
    bool isMultiple = false;
    bool isCopy = false;
};

} // namespace vantrel
