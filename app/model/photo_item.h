#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

namespace vantrel {

// One local photo of a splitter. Photos are the same photo when their paths
// are equal; the records are shared by reference between the main list,
// the groups and the selections.
struct PhotoItem
{
    QString path;
    QString name;                 // the last "/" part of path
    std::optional<qint64> time;   // "DateTimeOriginal" in epoch ms, local time
    std::optional<int> rating;
    std::optional<double> width;
    std::optional<double> height;
    bool isMultiple = false;      // a group photo (several people on it)
    bool isCopy = false;          // made by copying a group
    bool isChecked = false;       // ticked while group photos are marked

    // A new record equal to this one, with isCopy set.
    std::shared_ptr<PhotoItem> copyWith() const;
};

using PhotoItemPtr = std::shared_ptr<PhotoItem>;

// A named group of photos; the name becomes a member project's title or a
// folder's name.
struct PhotoGroup
{
    QString name;
    QList<PhotoItemPtr> photos;
};

using PhotoGroupPtr = std::shared_ptr<PhotoGroup>;

} // namespace vantrel
