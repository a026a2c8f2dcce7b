#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vantrel {

// One entry of a dialog's type list: "图片" with {"jpg", "jpeg", "png"}.
struct FileFilter
{
    QString name;
    QStringList extensions; // without dots; empty: every file
};

struct OpenFilesOptions
{
    QString title;
    QList<FileFilter> filters;
    QString startFolder;
    bool multiple = true;
};

struct SaveLocationOptions
{
    QString title;
    QString suggestedName;
    QList<FileFilter> filters;
    QString startFolder;
};

// The system's open, folder and save dialogs. Each answers through its
// callback (on the UI thread, never once the context is gone): the chosen
// absolute paths, or an empty answer when the user cancels.
class FileDialogs
{
public:
    using PathsCallback = std::function<void(const QStringList &paths)>;
    using PathCallback = std::function<void(const QString &path)>;

    virtual ~FileDialogs();
    virtual void openFiles(const OpenFilesOptions &options, QObject *context, PathsCallback callback) = 0;
    virtual void openFolder(const QString &title, const QString &startFolder, QObject *context,
                            PathCallback callback) = 0;
    virtual void saveLocation(const SaveLocationOptions &options, QObject *context,
                              PathCallback callback) = 0;

    // "图片 (*.jpg *.jpeg *.png)", as a QFileDialog name filter.
    static QString nameFilter(const FileFilter &filter);
};

} // namespace vantrel
