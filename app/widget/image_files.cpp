/*
 * Gathers picture paths from a file dialog, a folder scan or a drop, and opens a two-entry menu
 * whose actions the caller supplies. choose() and scanFolder() hand their result to a callback,
 * while dropped() returns its list directly.
 */
#include "widget/image_files.h"

#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/common_util.h"
#include "utils/file_util.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/theme.h"
#include "widget/view_util.h"

#include <QDir>
#include <QFileInfo>
#include <QWidget>

namespace vantrel {

void ImageFiles::openMenu(QWidget *owner, const QPoint &globalPos, std::function<void()> chooseFolder,
                          std::function<void()> chooseFiles, const QString &filesText)
{
    FlyoutOptions options;
    // The flyout reads this point in the window's coordinates, so a global one would open the menu
    // in the wrong place.
    options.at = owner->window()->mapFromGlobal(globalPos);
    options.barrierColor = Theme::blackAt(0.1);
    MenuFlyout::open(owner,
                     {MenuFlyoutItem::entry(QStringLiteral("选择文件夹"), std::move(chooseFolder)),
                      MenuFlyoutItem::entry(filesText, std::move(chooseFiles))},
                     options);
}

void ImageFiles::choose(QWidget *owner, std::function<void(const QStringList &)> chosen)
{
    FileDialogs *dialogs = platform::fileDialogs();
    // Without file dialogs the callback is not called at all.
    if (!dialogs)
        return;
    OpenFilesOptions options;
    options.title = QStringLiteral("选择照片");
    // Linux matches the patterns by case.
    options.filters = {{QStringLiteral("JPEGs"),
                        {QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("png"), QStringLiteral("JPG"),
                         QStringLiteral("JPEG"), QStringLiteral("PNG")}}};
    options.multiple = true;
    dialogs->openFiles(options, owner, std::move(chosen));
}

void ImageFiles::scanFolder(QWidget *owner, const QString &path, const QString &emptyText,
                            std::function<void(const QStringList &)> found)
{
    const DialogHandle loading = ViewUtil::showLoading(QStringLiteral("正在从 ") + path + QStringLiteral(" 中加载图片..."));
    FileUtil::getAllJpegFiles(path, owner, [owner, emptyText, loading, found = std::move(found)](const FileUtil::Scan &scan) {
        // Hidden first, on both outcomes, before the warning shows or the caller's work begins.
        ViewUtil::hideLoading(loading);
        // An empty scan ends in the warning, so found() can count on at least one file.
        if (scan.files.isEmpty()) {
            ViewUtil::showInfoBar(owner, {}, emptyText, InfoBarSeverity::warning);
            return;
        }
        found(scan.files);
    });
}

QStringList ImageFiles::dropped(const QStringList &paths)
{
    QStringList files;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        if (info.isDir()) {
            // Only the folder's own files are read, hidden ones included; sub-folders are not
            // entered.
            const QFileInfoList entries =
                QDir(path).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
            for (const QFileInfo &entry : entries)
                if (CommonUtil::isValidJpgFile(entry.fileName()))
                    files.append(entry.absoluteFilePath());
        } else if (info.isFile() && CommonUtil::isValidJpgFile(info.fileName())) {
            files.append(info.absoluteFilePath());
        }
    }
    // Files follow the order of the dropped paths, and by name within a folder. If the names pass
    // the check, b.jpg and a folder with 2.jpg and 10.jpg give b.jpg, 10.jpg, 2.jpg, as names are
    // compared by character. A path that is neither a folder nor a file adds nothing.
    return files;
}

} // namespace vantrel
