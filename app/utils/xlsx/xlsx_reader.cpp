#include "utils/xlsx/xlsx_reader.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

namespace vantrel {

namespace {

using Failure = XlsxReader::Failure;

// Raised inside the reader only; `read` turns it into the book's failure.
struct XlsxRefusal
{
    Failure failure;
    QString detail;
};

[[noreturn]] void xlsxRefuse(Failure failure, const QString &detail)
{
    throw XlsxRefusal{failure, detail};
}

// The archive's parts by name, inflated on demand within one budget.
class XlsxArchive
{
public:
    XlsxArchive(const QByteArray &bytes, const XlsxReader::Limits &limits) : _limits(limits)
    {
        zip_error_t error;
        zip_error_init(&error);
        zip_source_t *source = zip_source_buffer_create(bytes.constData(), zip_uint64_t(bytes.size()), 0, &error);
        if (source)
            _zip = zip_open_from_source(source, ZIP_RDONLY, &error);
        if (!_zip) {
            if (source)
                zip_source_free(source);
            const QString why = QString::fromUtf8(zip_error_strerror(&error));
            zip_error_fini(&error);
            xlsxRefuse(Failure::corrupt, QStringLiteral("not a zip archive: ") + why);
        }
        zip_error_fini(&error);
        // A refusal leaves the constructor unfinished, so no destructor
        // would close the archive.
        try {
            _listEntries();
        } catch (...) {
            zip_discard(_zip);
            _zip = nullptr;
            throw;
        }
    }
    ~XlsxArchive()
    {
        if (_zip)
            zip_discard(_zip);
    }
    XlsxArchive(const XlsxArchive &) = delete;
    XlsxArchive &operator=(const XlsxArchive &) = delete;

    void _listEntries()
    {
        const zip_int64_t count = zip_get_num_entries(_zip, 0);
        if (count > _limits.maxEntries)
            xlsxRefuse(Failure::tooLarge, QStringLiteral("%1 archive entries").arg(count));
        for (zip_int64_t i = 0; i < count; ++i) {
            const char *name = zip_get_name(_zip, zip_uint64_t(i), 0);
            if (!name)
                xlsxRefuse(Failure::corrupt, QStringLiteral("unnamed archive entry"));
            const QString key = QString::fromUtf8(name).toLower();
            if (_index.contains(key))
                xlsxRefuse(Failure::corrupt, QStringLiteral("duplicate archive entry"));
            _index.insert(key, zip_uint64_t(i));
        }
    }

    bool has(const QString &path) const { return _index.contains(path.toLower()); }

    QByteArray part(const QString &path)
    {
        const auto found = _index.constFind(path.toLower());
        if (found == _index.constEnd())
            xlsxRefuse(Failure::corrupt, QStringLiteral("missing part ") + path);
        zip_file_t *file = zip_fopen_index(_zip, *found, 0);
        if (!file)
            xlsxRefuse(Failure::corrupt, QStringLiteral("unreadable part ") + path);
        QByteArray out;
        char buffer[65536];
        for (;;) {
            const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
            if (got < 0) {
                zip_fclose(file);
                xlsxRefuse(Failure::corrupt, QStringLiteral("broken part ") + path);
            }
            if (got == 0)
                break;
            _inflated += got;
            if (_inflated > _limits.maxInflatedBytes) {
                zip_fclose(file);
                xlsxRefuse(Failure::tooLarge, QStringLiteral("inflated past the budget in ") + path);
            }
            out.append(buffer, qsizetype(got));
        }
        if (zip_fclose(file) != 0)
            xlsxRefuse(Failure::corrupt, QStringLiteral("broken part ") + path);
        return out;
    }

private:
    const XlsxReader::Limits &_limits;
    zip_t *_zip = nullptr;
    QHash<QString, zip_uint64_t> _index;
    qint64 _inflated = 0;
};

// A part path relative to the folder `base` ("" for the root); a path that
// climbs out of the archive is refused.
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

// The next token of a part; a DTD or malformed XML refuses the file.
QXmlStreamReader::TokenType xlsxNext(QXmlStreamReader &xml)
{
    const QXmlStreamReader::TokenType token = xml.readNext();
    if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference)
        xlsxRefuse(Failure::corrupt, QStringLiteral("DTD or entity in a part"));
    if (token == QXmlStreamReader::Invalid)
        xlsxRefuse(Failure::corrupt, QStringLiteral("malformed XML: ") + xml.errorString());
    return token;
}

// The relationship attribute "r:id" of the current element.
QString xlsxRelId(const QXmlStreamReader &xml)
{
    for (const QXmlStreamAttribute &attribute : xml.attributes()) {
        if (attribute.name() == QLatin1String("id") && !attribute.namespaceUri().isEmpty())
            return attribute.value().toString();
    }
    return {};
}

struct XlsxRelation
{
    QString type; // the last segment of the type URI, e.g. "worksheet"
    QString target; // resolved part path; empty for an external target
};

QHash<QString, XlsxRelation> xlsxRelations(XlsxArchive &archive, const QString &owner)
{
    QHash<QString, XlsxRelation> relations;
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
        if (attributes.value(QLatin1String("TargetMode")) != QLatin1String("External"))
            relation.target = xlsxResolve(folder, attributes.value(QLatin1String("Target")).toString());
        relations.insert(attributes.value(QLatin1String("Id")).toString(), relation);
    }
    return relations;
}

QString xlsxRelationOfType(const QHash<QString, XlsxRelation> &relations, const QString &type)
{
    for (const XlsxRelation &relation : relations) {
        if (relation.type == type && !relation.target.isEmpty())
            return relation.target;
    }
    return {};
}

// Text runs of a string item (<si> or <is>): the <t> texts, phonetic runs
// left out. Called at the item's start element; returns at its end.
QString xlsxStringItem(QXmlStreamReader &xml, int maxChars)
{
    QString text;
    int depth = 1;
    bool inText = false;
    int phonetic = 0;
    while (depth > 0) {
        switch (xlsxNext(xml)) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == QLatin1String("rPh"))
                ++phonetic;
            inText = xml.name() == QLatin1String("t");
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            if (xml.name() == QLatin1String("rPh"))
                --phonetic;
            inText = false;
            break;
        case QXmlStreamReader::Characters:
            if (inText && phonetic == 0) {
                if (text.size() + xml.text().size() > maxChars)
                    xlsxRefuse(Failure::tooLarge, QStringLiteral("a text past the cell limit"));
                text.append(xml.text());
            }
            break;
        case QXmlStreamReader::EndDocument:
            xlsxRefuse(Failure::corrupt, QStringLiteral("unterminated string item"));
        default:
            break;
        }
    }
    return text;
}

QStringList xlsxSharedStrings(XlsxArchive &archive, const QString &path, const XlsxReader::Limits &limits)
{
    QStringList strings;
    if (path.isEmpty())
        return strings;
    QXmlStreamReader xml(archive.part(path));
    while (xlsxNext(xml) != QXmlStreamReader::EndDocument) {
        if (!xml.isStartElement() || xml.name() != QLatin1String("si"))
            continue;
        if (strings.size() >= 1048576)
            xlsxRefuse(Failure::tooLarge, QStringLiteral("too many shared strings"));
        strings.append(xlsxStringItem(xml, limits.maxCellChars));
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
            inCellFormats = true;
        } else if (inCellFormats && xml.name() == QLatin1String("xf")) {
            if (formatIds.size() >= 65536)
                xlsxRefuse(Failure::tooLarge, QStringLiteral("too many cell formats"));
            formatIds.append(attributes.value(QLatin1String("numFmtId")).toInt());
        }
    }
    for (int id : std::as_const(formatIds))
        dates.append(XlsxReader::isDateFormat(id, codes.value(id)));
    return dates;
}

struct XlsxParts
{
    QStringList strings;
    QList<bool> dateStyles;
};

// A cell's kind and value from its type, children and style.
bool xlsxFinishCell(XlsxReader::Cell &cell, const QStringView type, bool formula, bool hasValue,
                    const QString &value, bool hasInline, const XlsxParts &parts)
{
    using Kind = XlsxReader::Kind;
    cell.value = value;
    if (formula) {
        cell.kind = Kind::formula;
        return true;
    }
    if (type == QLatin1String("s")) {
        if (!hasValue)
            return false;
        bool ok = false;
        const qlonglong index = value.trimmed().toLongLong(&ok);
        if (!ok || index < 0 || index >= parts.strings.size())
            xlsxRefuse(Failure::corrupt, QStringLiteral("bad shared string index"));
        cell.kind = Kind::text;
        cell.value = parts.strings.at(qsizetype(index));
        return true;
    }
    if (type == QLatin1String("inlineStr")) {
        cell.kind = Kind::text;
        return hasInline;
    }
    if (!hasValue)
        return false;
    if (type == QLatin1String("str"))
        cell.kind = Kind::text;
    else if (type == QLatin1String("b"))
        cell.kind = Kind::boolean;
    else if (type == QLatin1String("e"))
        cell.kind = Kind::error;
    else if (type == QLatin1String("d"))
        cell.kind = Kind::date;
    else if (type.isEmpty() || type == QLatin1String("n"))
        cell.kind = Kind::number;
    else
        xlsxRefuse(Failure::corrupt, QStringLiteral("unknown cell type"));
    return true;
}

XlsxReader::Sheet xlsxSheet(XlsxArchive &archive, const QString &path, const XlsxParts &parts,
                            const XlsxReader::Limits &limits, qint64 &cellBudget)
{
    XlsxReader::Sheet sheet;
    QXmlStreamReader xml(archive.part(path));
    bool inData = false;
    int rowNumber = 0;
    int column = -1;
    XlsxReader::Row row;
    bool rowHeldValue = false;

    XlsxReader::Cell cell;
    QString cellType;
    bool inCell = false, formula = false, hasValue = false, hasInline = false, inValue = false;
    QString value;

    auto endRow = [&] {
        if (rowNumber > limits.maxRow) {
            if (rowHeldValue)
                ++sheet.ignoredRows;
        } else if (!row.cells.isEmpty()) {
            sheet.rows.append(std::move(row));
        }
        row = {};
        rowHeldValue = false;
    };

    while (xlsxNext(xml) != QXmlStreamReader::EndDocument) {
        const QStringView name = xml.name();
        if (xml.isStartElement()) {
            if (name == QLatin1String("sheetData")) {
                inData = true;
            } else if (!inData) {
                continue;
            } else if (name == QLatin1String("row")) {
                const QStringView r = xml.attributes().value(QLatin1String("r"));
                int number = rowNumber + 1;
                if (!r.isEmpty()) {
                    bool ok = false;
                    number = r.toInt(&ok);
                    if (!ok)
                        number = 0;
                }
                if (number <= rowNumber || number > 1048576)
                    xlsxRefuse(Failure::corrupt, QStringLiteral("row numbers out of order"));
                rowNumber = number;
                row.number = number;
                column = -1;
            } else if (name == QLatin1String("c")) {
                if (row.number == 0)
                    xlsxRefuse(Failure::corrupt, QStringLiteral("cell outside a row"));
                const QXmlStreamAttributes attributes = xml.attributes();
                const QStringView ref = attributes.value(QLatin1String("r"));
                int at = column + 1;
                if (!ref.isEmpty()) {
                    qsizetype letters = 0;
                    while (letters < ref.size() && ref.at(letters).isLetter())
                        ++letters;
                    at = XlsxReader::columnIndex(ref.left(letters));
                }
                if (at <= column || at < 0 || at >= 16384)
                    xlsxRefuse(Failure::corrupt, QStringLiteral("cell references out of order"));
                column = at;
                cell = {};
                cell.column = at;
                cellType = attributes.value(QLatin1String("t")).toString();
                const QStringView style = attributes.value(QLatin1String("s"));
                if (!style.isEmpty()) {
                    bool ok = false;
                    const int index = style.toInt(&ok);
                    if (!ok || index < 0 || (index >= parts.dateStyles.size() && index > 0))
                        xlsxRefuse(Failure::corrupt, QStringLiteral("bad cell style index"));
                    cell.dateStyle = index < parts.dateStyles.size() && parts.dateStyles.at(index);
                }
                inCell = true;
                formula = hasValue = hasInline = inValue = false;
                value.clear();
            } else if (inCell && name == QLatin1String("f")) {
                formula = true;
            } else if (inCell && name == QLatin1String("v")) {
                inValue = hasValue = true;
            } else if (inCell && name == QLatin1String("is")) {
                hasInline = true;
                value = xlsxStringItem(xml, limits.maxCellChars);
            }
        } else if (xml.isCharacters() && inValue) {
            if (value.size() + xml.text().size() > limits.maxCellChars)
                xlsxRefuse(Failure::tooLarge, QStringLiteral("a value past the cell limit"));
            value.append(xml.text());
        } else if (xml.isEndElement() && inData) {
            if (name == QLatin1String("v")) {
                inValue = false;
            } else if (name == QLatin1String("c")) {
                inCell = false;
                if (cell.column >= limits.maxColumns)
                    continue;
                if (!xlsxFinishCell(cell, cellType, formula, hasValue, value, hasInline, parts))
                    continue;
                rowHeldValue = true;
                if (rowNumber > limits.maxRow)
                    continue;
                if (--cellBudget < 0)
                    xlsxRefuse(Failure::tooLarge, QStringLiteral("too many cells"));
                row.cells.append(std::move(cell));
            } else if (name == QLatin1String("row")) {
                endRow();
            } else if (name == QLatin1String("sheetData")) {
                inData = false;
            }
        }
    }
    return sheet;
}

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
        if (relation == relations.constEnd() || relation->target.isEmpty())
            xlsxRefuse(Failure::corrupt, QStringLiteral("sheet without its part"));
        if (relation->type != QLatin1String("worksheet"))
            continue; // a chart or dialog sheet holds no cells
        if (listed.size() >= limits.maxEntries)
            xlsxRefuse(Failure::tooLarge, QStringLiteral("too many sheets"));
        listed.append({xml.attributes().value(QLatin1String("name")).toString(), relation->target});
    }
    XlsxReader::Book book;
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
    case Failure::corrupt:
        break;
    }
    return QStringLiteral("文件已损坏或不是xlsx文件");
}

bool XlsxReader::isDateFormat(int numFmtId, const QString &formatCode)
{
    if ((numFmtId >= 14 && numFmtId <= 22) || (numFmtId >= 27 && numFmtId <= 36) || (numFmtId >= 45 && numFmtId <= 47)
        || (numFmtId >= 50 && numFmtId <= 58))
        return true;
    static const QString dateLetters = QStringLiteral("ymdhs");
    for (qsizetype i = 0; i < formatCode.size(); ++i) {
        const QChar c = formatCode.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = formatCode.indexOf(QLatin1Char('"'), i + 1);
            if (end < 0)
                return false;
            i = end;
        } else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*')) {
            ++i; // the next character is shown as it is
        } else if (c == QLatin1Char('[')) {
            const qsizetype end = formatCode.indexOf(QLatin1Char(']'), i + 1);
            if (end < 0)
                return false;
            // [h], [mm], [ss] count elapsed time; colours and conditions do not.
            const QString inner = formatCode.mid(i + 1, end - i - 1).toLower();
            bool elapsed = !inner.isEmpty();
            for (QChar e : inner)
                elapsed = elapsed && (e == QLatin1Char('h') || e == QLatin1Char('m') || e == QLatin1Char('s'));
            if (elapsed)
                return true;
            i = end;
        } else if (dateLetters.contains(c.toLower())) {
            return true;
        }
    }
    return false;
}

QString XlsxReader::integerText(const QString &number)
{
    const QString text = number.trimmed();
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text.at(i) == QLatin1Char('-') || text.at(i) == QLatin1Char('+')))
        negative = text.at(i++) == QLatin1Char('-');
    QString digits;
    qsizetype pointAt = -1;
    for (; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isDigit() && c.unicode() < 128)
            digits.append(c);
        else if (c == QLatin1Char('.') && pointAt < 0)
            pointAt = digits.size();
        else
            break;
    }
    if (digits.isEmpty())
        return {};
    qsizetype exponent = 0;
    if (i < text.size() && (text.at(i) == QLatin1Char('e') || text.at(i) == QLatin1Char('E'))) {
        bool ok = false;
        const QString rest = text.mid(i + 1);
        if (rest.size() > 4)
            return {};
        exponent = rest.toInt(&ok);
        if (!ok)
            return {};
        i = text.size();
    }
    if (i != text.size())
        return {};
    // The digits with the point moved by the exponent: the integer part
    // holds `whole` digits.
    const qsizetype whole = (pointAt < 0 ? digits.size() : pointAt) + exponent;
    if (whole < digits.size()) {
        for (qsizetype k = qMax<qsizetype>(whole, 0); k < digits.size(); ++k) {
            if (digits.at(k) != QLatin1Char('0'))
                return {};
        }
    }
    if (whole > 18)
        return {};
    QString integer = whole <= 0 ? QString() : digits.left(whole);
    integer += QString(qMax<qsizetype>(0, whole - digits.size()), QLatin1Char('0'));
    while (integer.size() > 1 && integer.front() == QLatin1Char('0'))
        integer.remove(0, 1);
    if (integer.isEmpty())
        integer = QStringLiteral("0");
    if (negative && integer != QLatin1String("0"))
        integer.prepend(QLatin1Char('-'));
    return integer;
}

int XlsxReader::columnIndex(QStringView letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return -1;
    int index = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return -1;
        index = index * 26 + (u - u'A' + 1);
    }
    return index > 16384 ? -1 : index - 1;
}

} // namespace vantrel
