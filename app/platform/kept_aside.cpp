/*
 * Renames a file to a time-stamped name in the same folder, trying numbered names until one is
 * free.
 */
#include "platform/kept_aside.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <cerrno>

namespace vantrel {

QString keepAside(const QString &filePath, int *systemError)
{
    const QString base = filePath + QStringLiteral(".broken-")
                         + QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString aside = base;
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = base + QStringLiteral("-%1").arg(n);
    // rename() answers just true or false, so errno is cleared first; otherwise an error left by
    // an earlier call could be taken for this one's.
    errno = 0;
    // QFile::rename never replaces an existing file.
    if (QFile::rename(filePath, aside))
        return aside;
    if (systemError)
        *systemError = errno;
    return {};
}

} // namespace vantrel
