/*
 * Looks up a value by scanning a short table from the top, falling back when nothing matches.
 */
#include "model/value_table.h"

namespace vantrel {

QString ValueTable::text(qint64 value, std::initializer_list<Text> table, const char *fallback)
{
    for (const Text &row : table) {
        // The first matching row wins, so a duplicate value further down has no effect.
        if (row.value == value)
            return QString::fromUtf8(row.text);
    }
    return QString::fromUtf8(fallback);
}

QColor ValueTable::color(qint64 value, std::initializer_list<Color> table, QRgb fallback)
{
    for (const Color &row : table) {
        if (row.value == value)
            return QColor::fromRgba(row.argb);
    }
    return QColor::fromRgba(fallback);
}

} // namespace vantrel
