/*
 * Builds the text for one entry of a dialog's type list, with a wildcard pattern per extension.
 */
#include "platform/file_dialogs.h"

namespace vantrel {

FileDialogs::~FileDialogs() = default;

QString FileDialogs::nameFilter(const FileFilter &filter)
{
    QStringList patterns;
    for (const QString &extension : filter.extensions)
        patterns << QStringLiteral("*.") + extension;
    // No extensions gives "(*)", which also matches names without a dot.
    if (patterns.isEmpty())
        patterns << QStringLiteral("*");
    // The two-argument arg() fills both markers in one pass, so a "%2" inside the name stays as
    // typed.
    return QStringLiteral("%1 (%2)").arg(filter.name, patterns.join(QLatin1Char(' ')));
}

} // namespace vantrel
