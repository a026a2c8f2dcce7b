/*
 * Checks that a path exists before handing it to the subclass's launch().
 */
#include "platform/file_opener.h"

#include <QDebug>
#include <QFileInfo>

namespace vantrel {

FileOpener::~FileOpener() = default;

bool FileOpener::openPath(const QString &path)
{
    const QFileInfo info(path);
    if (path.isEmpty() || !info.exists()) {
        qDebug().noquote() << "open file: nothing at" << path;
        return false;
    }
    // A relative path is resolved against the current directory; the result is whatever launch()
    // answers.
    return launch(info.absoluteFilePath());
}

} // namespace vantrel
