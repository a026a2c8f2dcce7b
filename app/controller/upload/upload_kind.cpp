/*
 * Looks up the fixed settings of an upload's type and builds the names that depend on it. The
 * table in of() supplies the prefix that objectKey puts before the owner and pixel size, while
 * finalName works on the name alone.
 */
#include "controller/upload/upload_kind.h"

#include <QRegularExpression>

#include <array>

namespace vantrel {

const UploadKind &UploadKind::of(int type)
{
    // The lookup below indexes by type, so each row must stand at the position equal to its type's
    // value.
    static const std::array<UploadKind, 5> kinds{{
        {trailer, QStringLiteral("photo/trailer"), false, QStringLiteral("/photo/trailer/create"),
         Events::projectUpdated, true, Events::uploadTrailerSuccess, QStringLiteral("projectId"),
         QStringLiteral("/预告片")},
        {draft, QStringLiteral("photo/draft"), true, QStringLiteral("/photo/draft/create"),
         Events::projectUpdated, true, Events::uploadDraftSuccess, QStringLiteral("projectId"),
         QStringLiteral("/底片")},
        {final, QStringLiteral("photo/final"), true, QStringLiteral("/photo/final/create"),
         Events::projectUpdated, true, Events::uploadFinalSuccess, QStringLiteral("projectId"),
         QStringLiteral("/精修片")},
        {port, QStringLiteral("photo/port"), false, QStringLiteral("/photo/port/create"),
         Events::portfolioUpdated, false, Events::uploadPortSuccess, QStringLiteral("portfolioId"),
         QString()},
        {combo, QStringLiteral("photo/combo"), false, QStringLiteral("/photo/combo/create"),
         Events::comboUpdated, false, Events::uploadComboSuccess, QStringLiteral("comboId"),
         QString()},
    }};
    // An unknown type falls back to the draft row, so callers get a valid reference.
    if (type < 0 || type >= int(kinds.size()))
        return kinds[draft];
    return kinds[std::size_t(type)];
}

QString UploadKind::objectKey(int type, qint64 ownerId, const QString &uuidHex, int width, int height,
                              const QString &name)
{
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Only the last suffix counts: "a.b.jpg" gives "jpg", and a name without a dot is used whole.
    const QString extension = dot < 0 ? name : name.mid(dot + 1);
    // Draft, owner 7, uuidHex "ab", 600 by 400 and "x.jpg" give "photo/draft/7_ab-600x400-.jpg".
    return of(type).keyPrefix + QLatin1Char('/') + QString::number(ownerId) + QLatin1Char('_') + uuidHex
           + QLatin1Char('-') + QString::number(width) + QLatin1Char('x') + QString::number(height)
           + QStringLiteral("-.") + extension;
}

QString UploadKind::finalName(const QString &name)
{
    // The lazy match stops at the first closing "】_", and both underscores go too: "a_【x】_b.jpg"
    // becomes "ab.jpg".
    static const QRegularExpression bracketed(QStringLiteral("_【.*?】_"));
    static const QRegularExpression parenthesised(QStringLiteral("_（.*?）_"));
    QString result = name;
    result.remove(bracketed);
    result.remove(parenthesised);
    return result;
}

} // namespace vantrel
