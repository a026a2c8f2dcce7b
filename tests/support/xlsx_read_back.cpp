/*
 * Reads a written workbook back into plain lists and a map of cells, straight from the XML inside
 * the zip archive. The shared strings are read first, because cells of the sheet refer to them by
 * index; styles and the first worksheet follow. A cell's style number indexes xfs, whose font and
 * fill numbers index the font and fill lists, so those lists must keep the order of the file. An
 * absent part reads as empty and malformed XML ends its loop, so a damaged workbook shows up as
 * missing entries and not as an error.
 */
#include "support/xlsx_read_back.h"

#include <QFile>
#include <QXmlStreamReader>

#include <zip.h>

namespace vantrel {

// One part of the written archive, "" when absent.
QByteArray XlsxReadBack::part(const QString &path, const char *name)
{
    int error = 0;
    zip_t *archive = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    QByteArray bytes;
    zip_stat_t stat;
    if (zip_stat(archive, name, 0, &stat) == 0) {
        if (zip_file_t *file = zip_fopen(archive, name, 0)) {
            // The size is that of the unpacked data. The buffer is then cut to what was really
            // read, and a failed read, which returns -1, leaves it empty.
            bytes.resize(qsizetype(stat.size));
            const zip_int64_t read = zip_fread(file, bytes.data(), stat.size);
            bytes.resize(read < 0 ? 0 : qsizetype(read));
            zip_fclose(file);
        }
    }
    zip_close(archive);
    return bytes;
}

XlsxBook XlsxReadBack::read(const QString &path)
{
    XlsxBook book;
    QStringList shared;
    {
        QXmlStreamReader xml(part(path, "xl/sharedStrings.xml"));
        QString current;
        bool inItem = false;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("si")) {
                inItem = true;
                current.clear();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t") && inItem) {
                // An item may be split into several formatted runs, each with its own text: "ab"
                // and "cd" are joined to "abcd".
                current += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
                // Added at the end tag even when empty, since each item takes up an index that
                // cells count on.
                shared.append(current);
                inItem = false;
            }
        }
    }
    {
        QXmlStreamReader xml(part(path, "xl/styles.xml"));
        QString section;
        while (!xml.atEnd()) {
            xml.readNext();
            if (!xml.isStartElement())
                continue;
            const auto name = xml.name();
            const auto attributes = xml.attributes();
            // The names font and xf occur under more than one parent, so the latest section
            // decides whether an entry counts. An xf under cellStyleXfs, for example, must not
            // shift the indexes of cellXfs.
            if (name == QLatin1String("fonts") || name == QLatin1String("fills") || name == QLatin1String("cellXfs")
                || name == QLatin1String("cellStyleXfs"))
                section = name.toString();
            else if (name == QLatin1String("font") && section == QLatin1String("fonts")) {
                // All three font lists grow together, so one fontId fits each of them; the child
                // elements that follow fill in the last entry.
                book.fontSizes.append(0);
                book.fontColors.append(QString());
                book.fontBold.append(false);
            } else if (name == QLatin1String("b") && section == QLatin1String("fonts"))
                book.fontBold.last() = true;
            else if (name == QLatin1String("sz") && section == QLatin1String("fonts"))
                book.fontSizes.last() = attributes.value("val").toDouble();
            else if (name == QLatin1String("color") && section == QLatin1String("fonts"))
                book.fontColors.last() = attributes.value("rgb").toString();
            else if (name == QLatin1String("fill"))
                book.fills.append(QString());
            else if (name == QLatin1String("fgColor") && section == QLatin1String("fills"))
                book.fills.last() = attributes.value("rgb").toString();
            else if (name == QLatin1String("xf") && section == QLatin1String("cellXfs"))
                book.xfs.append({attributes.value("fontId").toInt(), attributes.value("fillId").toInt()});
        }
    }
    {
        const QByteArray sheet = part(path, "xl/worksheets/sheet1.xml");
        book.hasColumnWidths = sheet.contains("<cols>");
        QXmlStreamReader xml(sheet);
        QString ref;
        while (!xml.atEnd()) {
            xml.readNext();
            if (xml.isStartElement() && xml.name() == QLatin1String("col")) {
                // The file counts columns from 1 and includes both ends: min 2 and max 4 set the
                // width for keys 1, 2 and 3.
                const int first = xml.attributes().value("min").toInt() - 1;
                const int last = xml.attributes().value("max").toInt() - 1;
                for (int c = first; c <= last; ++c)
                    book.columnWidths.insert(c, xml.attributes().value("width").toDouble());
            } else if (xml.isStartElement() && xml.name() == QLatin1String("c")) {
                // Kept across loop turns: the formula, value and text elements that follow carry
                // no reference and belong to this cell.
                ref = xml.attributes().value("r").toString();
                XlsxReadCell cell;
                cell.style = xml.attributes().value("s").toInt();
                cell.kind = xml.attributes().value("t").toString();
                book.cells.insert(ref, cell);
            } else if (xml.isStartElement() && xml.name() == QLatin1String("t")
                       && book.cells[ref].kind == QLatin1String("inlineStr")) {
                // A string written in place: text runs under <is>.
                book.cells[ref].text += xml.readElementText();
            } else if (xml.isEndElement() && xml.name() == QLatin1String("c")
                       && book.cells[ref].kind == QLatin1String("inlineStr")) {
                // Changed only at the end of the cell, because the branch above needs the old kind
                // to join further runs. Afterwards inline and shared strings look the same to a
                // test.
                book.cells[ref].kind = QStringLiteral("s");
            } else if (xml.isStartElement() && xml.name() == QLatin1String("f")) {
                // Replaces whatever type the cell declared; a stored result in a following v
                // element then goes to `text` and the kind stays "f".
                book.cells[ref].kind = QStringLiteral("f");
                book.cells[ref].formula = xml.readElementText();
            } else if (xml.isStartElement() && xml.name() == QLatin1String("v")) {
                const QString value = xml.readElementText();
                XlsxReadCell &cell = book.cells[ref];
                // For a shared string the value is an index, so "3" takes the fourth item; an
                // index outside the list gives an empty text.
                if (cell.kind == QLatin1String("s"))
                    cell.text = shared.value(value.toInt());
                else {
                    // A cell without a type attribute holds a number; other declared types keep
                    // their kind and their raw text.
                    if (cell.kind.isEmpty())
                        cell.kind = QStringLiteral("n");
                    cell.text = value;
                }
            }
        }
    }
    return book;
}

} // namespace vantrel
