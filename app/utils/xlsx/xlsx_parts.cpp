/*
 * Turns the supporting XML parts of a workbook into lookup tables: relationships by id, shared
 * strings by position, and date flags by cell format. A caller gets a part's relations first,
 * picks a target path by type, and can pass that path to the string and style readers. These take
 * an empty path as an absent part and return an empty list. Shared strings go through XlsxScan,
 * the other parts through QXmlStreamReader with xlsxNext checking each token.
 */
#include "utils/xlsx/xlsx_parts.h"

#include "utils/xlsx/xlsx_scan.h"

namespace vantrel::xlsxread {

// The next token of a part; a DTD or malformed XML refuses the file.
QXmlStreamReader::TokenType xlsxNext(QXmlStreamReader &xml)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        xlsxRefuse(Failure::corrupt, QStringLiteral("DTD or entity in a part"));
    // The loops here wait for EndDocument, which never comes after an error, so without this
    // refusal they would not end.
    if (token == QXmlStreamReader::Invalid)
        xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: ") + xml.errorString());
    return token;
}

// The relationship attribute "r:id" of the current element.
QString xlsxRelId(const QXmlStreamReader &xml)
{
    for (const QXmlStreamAttribute &attribute : xml.attributes()) {
        // Matches the local name in any namespace, so the prefix need not be r; a plain id without
        // a namespace is passed over.
        if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
            return attribute.value().toString();
    }
    return {};
}

QHash<QString, XlsxRelation> xlsxRelations(XlsxArchive &archive, const QString &owner)
{
    QHash<QString, XlsxRelation> relations;
    // For xl/workbook.xml the folder is xl and the result xl/_rels/workbook.xml.rels; an empty
    // owner gives _rels/.rels, the archive's own relations.
    const QString folder = xlsxFolderOf(owner);
    const QString relsPath = (folder.isEmpty() ? QString() : folder + QLatin1Char('/')) + QStringLiteral("_rels/")
                             + owner.mid(folder.isEmpty() ? 0 : folder.size() + 1) + QStringLiteral(".rels");
    if (!archive.has(relsPath))
        return relations;
    QXmlStreamReader xml(archive.part(relsPath));
    while (xlsxNext(xml) != QXmlStreamReader::EndDocument) {
        if (!xml.isStartElement() || xml.name() != QLatin1String("Relationship"))
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        const QString type = attributes.value(QLatin1String("Type")).toString();
        XlsxRelation relation{type.mid(type.lastIndexOf(QLatin1Char('/')) + 1), {}};
        // An external target is no archive path and is left empty, which xlsxRelationOfType skips.
        if (attributes.value(QLatin1String("TargetMode")) != QLatin1String("External"))
            relation.target = xlsxResolve(folder, attributes.value(QLatin1String("Target")).toString());
        relations.insert(attributes.value(QLatin1String("Id")).toString(), relation);
    }
    return relations;
}

// Relations come in the hash's order, not the file's, so do not rely on which one is returned when
// several share a type.
QString xlsxRelationOfType(const QHash<QString, XlsxRelation> &relations, const QString &type)
{
    for (const XlsxRelation &relation : relations) {
        if (relation.type == type && !relation.target.isEmpty())
            return relation.target;
    }
    return {};
}

QStringList xlsxSharedStrings(XlsxArchive &archive, const QString &path, const XlsxReader::Limits &limits)
{
    QStringList strings;
    if (path.isEmpty())
        return strings;
    XlsxScan xml(archive.part(path));
    std::string text;
    for (XlsxScan::Token token; (token = xml.next()) != XlsxScan::done;) {
        if (token != XlsxScan::start || xml.name() != "si")
            continue;
        if (strings.size() >= 1048576)
            xlsxRefuse(Failure::tooLarge, QStringLiteral("too many shared strings"));
        text.clear();
        xlsxStringItem(xml, limits.maxCellChars, text);
        // Items without text are appended too, so that each string's position stays its index in
        // the part.
        strings.append(QString::fromUtf8(text.data(), qsizetype(text.size())));
    }
    return strings;
}

// For every cell format (<cellXfs>), whether it shows a date or time.
QList<bool> xlsxDateStyles(XlsxArchive &archive, const QString &path)
{
    QList<bool> dates;
    if (path.isEmpty())
        return dates;
    QHash<int, QString> codes;
    QList<int> formatIds;
    bool inCellFormats = false;
    QXmlStreamReader xml(archive.part(path));
    while (xlsxNext(xml) != QXmlStreamReader::EndDocument) {
        if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs"))
            inCellFormats = false;
        if (!xml.isStartElement())
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (xml.name() == QLatin1String("numFmt")) {
            codes.insert(attributes.value(QLatin1String("numFmtId")).toInt(),
                         attributes.value(QLatin1String("formatCode")).toString());
        } else if (xml.name() == QLatin1String("cellXfs")) {
            // Other lists in the styles part hold xf elements as well; counting them would shift
            // the positions that cells refer to.
            inCellFormats = true;
        } else if (inCellFormats && xml.name() == QLatin1String("xf")) {
            if (formatIds.size() >= 65536)
                xlsxRefuse(Failure::tooLarge, QStringLiteral("too many cell formats"));
            formatIds.append(attributes.value(QLatin1String("numFmtId")).toInt());
        }
    }
    // Resolved after the whole part is read, so the order of codes and formats does not matter.
    // Ids 0, 14 and 164 with the code yyyy-mm-dd for 164 give false, true, true; an id without a
    // code is looked up with an empty one.
    for (int id : std::as_const(formatIds))
        dates.append(XlsxReader::isDateFormat(id, codes.value(id)));
    return dates;
}

} // namespace vantrel::xlsxread
