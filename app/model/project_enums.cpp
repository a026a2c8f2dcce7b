/*
 * Turns an optional project status number into its label and its tag colour, each by a lookup in a
 * value table. A missing status is answered before the lookup, since there is no number to look
 * up.
 */
#include "model/project_enums.h"

#include "model/value_table.h"

namespace vantrel {

QString projectStatusText(std::optional<qint64> status)
{
    if (!status)
        return QString();
    return ValueTable::text(*status,
                            {{1, "待发送"}, {2, "待选片"}, {3, "已选片"}, {4, "已分片"}, {5, "已精修"}, {6, "已交片"}});
}

QColor projectStatusColor(std::optional<qint64> status, QRgb waitSendColor)
{
    const QRgb unknown = 0x33FFFFFF; // white at 20 %
    if (!status)
        return QColor::fromRgba(unknown);
    // Only status 1 takes the caller's colour. `unknown` goes in last as the fallback, so a status
    // such as 7 looks the same as none.
    return ValueTable::color(*status,
                             {{1, waitSendColor},
                              {2, 0xFF06E54C},
                              {3, 0xFF51BEFF},
                              {4, 0xFFD69AFF},
                              {5, 0xFF778899},
                              {6, 0xFF999999}},
                             unknown);
}

} // namespace vantrel
