#include "utils/xlsx/xlsx_archive.h"

#include <QStringList>

namespace vantrel::xlsxread {

QString xlsxResolve(const QString &base, const QString &target)
{
    QStringList parts;
    if (!target.startsWith(QLatin1Char('/')))
        parts = base.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString &piece : target.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (piece == QLatin1String("."))
            continue;
        if (piece == QLatin1String("..")) {
            if (parts.isEmpty())
                xlsxRefuse(Failure::corrupt, QStringLiteral("part path leaves the archive: ") + target);
            parts.removeLast();
            continue;
        }
        parts.append(piece);
    }
    if (parts.isEmpty())
        xlsxRefuse(Failure::corrupt, QStringLiteral("empty part path"));
    return parts.join(QLatin1Char('/'));
}

QString xlsxFolderOf(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : path.left(slash);
}

} // namespace vantrel::xlsxread
