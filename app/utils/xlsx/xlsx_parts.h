#pragma once

// The workbook's parts beside its sheets: the relationships that name them,
// the shared strings and which cell formats show a date or time.

#include "utils/xlsx/xlsx_archive.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

namespace vantrel::xlsxread {

// The next token of a part; a DTD or malformed XML refuses the file.
QXmlStreamReader::TokenType xlsxNext(QXmlStreamReader &xml);
// The relationship attribute "r:id" of the current element.
QString xlsxRelId(const QXmlStreamReader &xml);

struct XlsxRelation
{
    QString type; // the last segment of the type URI, e.g. "worksheet"
    QString target; // resolved part path; empty for an external target
};

// The relationships of the part `owner` ("" for the root) by id.
QHash<QString, XlsxRelation> xlsxRelations(XlsxArchive &archive, const QString &owner);
QString xlsxRelationOfType(const QHash<QString, XlsxRelation> &relations, const QString &type);

QStringList xlsxSharedStrings(XlsxArchive &archive, const QString &path, const XlsxReader::Limits &limits);
// For every cell format (<cellXfs>), whether it shows a date or time.
QList<bool> xlsxDateStyles(XlsxArchive &archive, const QString &path);

struct XlsxParts
{
    QStringList strings;
    QList<bool> dateStyles;
};

} // namespace vantrel::xlsxread
