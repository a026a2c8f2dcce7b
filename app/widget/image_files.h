#pragma once

#include <QPoint>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

namespace vantrel {

// Choosing the photos to bring in, the same for the photo tabs and the
// tools: the menu of a folder or single files, the open-files dialog, the
// scan of a folder and the image files among dropped paths.
class ImageFiles
{
public:
    // The menu ("选择文件夹", then filesText) at a global position.
    static void openMenu(QWidget *owner, const QPoint &globalPos, std::function<void()> chooseFolder,
                         std::function<void()> chooseFiles, const QString &filesText = QStringLiteral("选择照片"));
    // The open-files dialog for JPEG and PNG photos.
    static void choose(QWidget *owner, std::function<void(const QStringList &)> chosen);
    // The images under a folder, read behind a loading dialog; `emptyText` is
    // the warning when there is none.
    static void scanFolder(QWidget *owner, const QString &path, const QString &emptyText,
                           std::function<void(const QStringList &)> found);
    // The image files among dropped paths, in order (a folder gives its own,
    // not its sub-folders').
    static QStringList dropped(const QStringList &paths);
};

} // namespace vantrel
