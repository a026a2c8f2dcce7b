#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace vantrel {

// One photo file of a local culling tool, shared by reference between the
// tool's controller, its grid and its viewers, which change status, tags and
// remark in place and then ask the controller to notify. A file read again
// gets a new record. The delete tool leaves tags and remark empty.
struct LocalPhoto
{
    QString path;                // full path of the file
    QString name;                // last path segment
    std::optional<int> rating;   // star rating; none for a placeholder or a rating that is no number
    int status = 0;              // 1 selected (pick tool) or marked for deletion (delete tool)
    std::optional<QString> tags; // tags joined by ","; none when the photo has none
    std::optional<QString> remark;
    int complete = 0;            // 1 read, 0 a placeholder of a file still being written
    // Read whole, but what it holds is no photo (random bytes, a cut file):
    // listed and counted, and shown as "无法读取", never as still arriving.
    bool unreadable = false;

    bool isPlaceholder() const { return complete == 0; }
};

using LocalPhotoPtr = std::shared_ptr<LocalPhoto>;
using LocalPhotoList = QList<LocalPhotoPtr>;

} // namespace vantrel
