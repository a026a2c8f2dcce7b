/*
 * Turns the bytes of a workbook into a Book of sheets, or into a failure with no sheets. The root
 * relationships lead to the workbook part, whose own relationships lead to the strings, styles and
 * worksheets. Strings and date styles are loaded first because cells refer to both by index. A
 * broken rule at any depth throws, and read() turns that into a result.
 */
#include "utils/xlsx/xlsx_reader.h"

#include "utils/xlsx/xlsx_archive.h"
#include "utils/xlsx/xlsx_parts.h"
#include "utils/xlsx/xlsx_sheet.h"

#include <QXmlStreamReader>

namespace vantrel {

namespace {

using namespace xlsxread;

XlsxReader::Book xlsxBook(const QByteArray &bytes, const XlsxReader::Limits &limits)
{
    if (bytes.size() > limits.maxFileBytes)
        xlsxRefuse(Failure::tooLarge, QStringLiteral("file of %1 bytes").arg(bytes.size()));
    XlsxArchive archive(bytes, limits);
    // The root's relationships ("_rels/.rels") name the workbook part.
    QString workbook = xlsxRelationOfType(xlsxRelations(archive, QString()), QStringLiteral("officeDocument"));
    if (workbook.isEmpty())
        workbook = QStringLiteral("xl/workbook.xml");
    const QHash<QString, XlsxRelation> relations = xlsxRelations(archive, workbook);
    XlsxParts parts;
    parts.strings = xlsxSharedStrings(archive, xlsxRelationOfType(relations, QStringLiteral("sharedStrings")), limits);
    parts.dateStyles = xlsxDateStyles(archive, xlsxRelationOfType(relations, QStringLiteral("styles")));

    struct Listed
    {
        QString name;
        QString path;
    };
    QList<Listed> listed;
    QXmlStreamReader xml(archive.part(workbook));
    while (xlsxNext(xml) != QXmlStreamReader::EndDocument) {
        if (!xml.isStartElement() || xml.name() != QLatin1String("sheet"))
            continue;
        const auto relation = relations.constFind(xlsxRelId(xml));
        // An external target is stored as an empty path, so it is refused here like an unknown id.
        if (relation == relations.constEnd() || relation->target.isEmpty())
            xlsxRefuse(Failure::corrupt, QStringLiteral("sheet without its part"));
        if (relation->type != QLatin1String("worksheet"))
            continue; // a chart or dialog sheet holds no cells
        // Only worksheets count, since other sheets were skipped above; with a limit of 256 the
        // 257th is refused.
        if (listed.size() >= limits.maxEntries)
            xlsxRefuse(Failure::tooLarge, QStringLiteral("too many sheets"));
        listed.append({xml.attributes().value(QLatin1String("name")).toString(), relation->target});
    }
    XlsxReader::Book book;
    // 4 * 1048576 = 4194304 cells for the whole book: the xlsxSheet() calls lower this same
    // variable, so many mid-sized sheets can't add up past it.
    qint64 cellBudget = 4LL << 20;
    for (const Listed &entry : std::as_const(listed)) {
        XlsxReader::Sheet sheet = xlsxSheet(archive, entry.path, parts, limits, cellBudget);
        sheet.name = entry.name;
        book.sheets.append(std::move(sheet));
    }
    return book;
}

} // namespace

XlsxReader::Book XlsxReader::read(const QByteArray &bytes, const Limits &limits)
{
    try {
        return xlsxBook(bytes, limits);
    } catch (const XlsxRefusal &refusal) {
        // A fresh Book: sheets read before the throw were in a local of xlsxBook() and are gone by
        // now.
        Book book;
        book.failure = refusal.failure;
        book.detail = refusal.detail;
        return book;
    } catch (const std::bad_alloc &) {
        Book book;
        book.failure = Failure::tooLarge;
        book.detail = QStringLiteral("out of memory");
        return book;
    }
}

QString XlsxReader::failureText(Failure failure)
{
    switch (failure) {
    case Failure::none:
        return {};
    case Failure::tooLarge:
        return QStringLiteral("文件内容过大，无法读取");
    // Shares the final return, which also answers a value outside the enum.
    case Failure::corrupt:
        break;
    }
    return QStringLiteral("文件已损坏或不是xlsx文件");
}

} // namespace vantrel
