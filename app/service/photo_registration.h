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
    // The star rating, drafts and trailers only; no value (sent as "null")
    // when the photo's rating is not a whole number.
    std::optional<qint64> score = 0;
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
