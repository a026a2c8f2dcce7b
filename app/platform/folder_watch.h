#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace vantrel {

// Follows the direct entries of one folder (not its subfolders). A file
// moved into the folder is reported as created, one moved out as deleted.
class FolderWatch
{
public:
    enum class Change { created, modified, deleted };
    using Listener = std::function<void(Change change, const QString &path)>;
    // Makes the watch that a tool uses; tests install their own.
    using Factory = std::function<std::unique_ptr<FolderWatch>()>;

    virtual ~FolderWatch();

    // Starts following the folder (stops following the previous one).
    // Listener calls run on the UI thread.
    virtual void watch(const QString &folder, Listener listener) = 0;
    virtual void cancel() = 0;

    // The watch over QFileSystemWatcher.
    static std::unique_ptr<FolderWatch> create();
};

} // namespace vantrel
