// libFuzzer target over the spreadsheet reader and the customer import's
// reading of it.
//
// The first byte picks what the rest is: 0 (and any byte past the parts)
// a whole file; 1 to 6 one part (sheet, shared strings, styles, workbook,
// workbook relationships, root relationships) packed with valid others into
// an archive. A read either holds sheets or is refused with none, and a
// sheet or shared-strings part that is not well-formed XML is refused; the
// import keeps at most 500 rows a sheet, every mark once.
#include "controller/customer/customer_import_read.h"
#include "utils/xlsx/xlsx_reader.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

using vantrel::CustomerImportRead;
using vantrel::XlsxReader;

namespace {

void xlsxFuzzCheck(bool holds)
{
    if (!holds)
        std::abort();
}

const char *const xlsxFuzzNames[] = {"xl/worksheets/sheet1.xml", "xl/sharedStrings.xml", "xl/styles.xml",
                                     "xl/workbook.xml", "xl/_rels/workbook.xml.rels", "_rels/.rels"};

const char *const xlsxFuzzParts[] = {
    "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
    "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row><row r=\"2\"><c r=\"A2\" t=\"s\"><v>1</v></c>"
    "<c r=\"C2\"><v>13800000000</v></c><c r=\"D2\" s=\"1\"><v>32874</v></c></row></sheetData></worksheet>",
    "<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><si><t>姓名</t></si>"
    "<si><r><t>林</t></r><r><t>晓</t></r></si></sst>",
    "<styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><cellXfs><xf numFmtId=\"0\"/>"
    "<xf numFmtId=\"14\"/></cellXfs></styleSheet>",
    "<workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
    "<sheet name=\"表1\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>",
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
    "Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings\" "
    "Target=\"sharedStrings.xml\"/><Relationship Id=\"rId3\" "
    "Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles\" Target=\"styles.xml\"/>"
    "</Relationships>",
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/"
    "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>",
};

// The six parts, part `replaced` being `content`, as an archive in memory.
QByteArray xlsxFuzzPack(int replaced, const QByteArray &content)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    zip_error_fini(&error);
    if (!buffer)
        return {};
    zip_source_keep(buffer);
    zip_t *zip = zip_open_from_source(buffer, ZIP_TRUNCATE, nullptr);
    if (!zip) {
        zip_source_free(buffer);
        zip_source_free(buffer);
        return {};
    }
    for (int i = 0; i < 6; ++i) {
        const QByteArray &bytes = i == replaced ? content : QByteArray::fromRawData(xlsxFuzzParts[i], qsizetype(strlen(xlsxFuzzParts[i])));
        zip_source_t *part = zip_source_buffer(zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        const zip_int64_t index = part ? zip_file_add(zip, xlsxFuzzNames[i], part, 0) : -1;
        if (index < 0)
            zip_source_free(part);
        else
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0); // packing stays cheap
    }
    QByteArray out;
    if (zip_close(zip) != 0) {
        zip_discard(zip);
    } else if (zip_source_open(buffer) == 0) {
        char chunk[65536];
        zip_int64_t got;
        while ((got = zip_source_read(buffer, chunk, sizeof chunk)) > 0)
            out.append(chunk, qsizetype(got));
        zip_source_close(buffer);
    }
    zip_source_free(buffer);
    return out;
}

// Whether the markup of a part (its tags, out of their quoted values) holds
// a character beyond ASCII. XML names may hold nearly all of them since its
// fifth edition, as the reader takes them; Qt's parser keeps to the older,
// narrower list (no U+FEFF in a name, for one), so it is no judge of such
// names.
bool xlsxFuzzWideMarkup(const QByteArray &part)
{
    bool inTag = false;
    char quote = 0;
    for (const char c : part) {
        if (quote) {
            quote = c == quote ? 0 : quote;
        } else if (inTag) {
            if (c == '"' || c == '\'')
                quote = c;
            else if (c == '>')
                inTag = false;
            else if (static_cast<unsigned char>(c) >= 0x80)
                return true;
        } else if (c == '<') {
            inTag = true;
        }
    }
    return false;
}

// Whether a conforming XML parser takes the part whole. The reader passes
// over the declaration that opens a part (after a byte order mark), reading
// only its encoding, so the parser is given the part without it; a part in
// another encoding than UTF-8, or with names beyond ASCII, is not judged.
bool xlsxFuzzWellFormed(const QByteArray &content)
{
    if (content.startsWith("\xFF\xFE") || content.startsWith("\xFE\xFF"))
        return true;
    QByteArray part = content.startsWith("\xEF\xBB\xBF") ? content.mid(3) : content;
    const bool declared = part.size() > 5 && part.startsWith("<?xml")
                          && (part[5] == ' ' || part[5] == '\t' || part[5] == '\n' || part[5] == '\r');
    if (declared) {
        const qsizetype close = part.indexOf("?>", 2);
        if (close < 0)
            return false;
        static const QRegularExpression encoding(QStringLiteral("encoding\\s*=?\\s*([\"'])([^\"']*)\\1"));
        const QRegularExpressionMatch named = encoding.match(QString::fromLatin1(part.left(close)));
        if (named.hasMatch() && named.captured(2).compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0)
            return true;
        part = part.mid(close + 2);
    }
    QXmlStreamReader xml(part);
    while (!xml.atEnd())
        xml.readNext();
    return !xml.hasError() || xlsxFuzzWideMarkup(part);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray rest(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    const int part = data[0] >= 1 && data[0] <= 6 ? data[0] - 1 : -1;
    const QByteArray file = part < 0 ? rest : xlsxFuzzPack(part, rest);

    const XlsxReader::Book book = XlsxReader::read(file, {});
    xlsxFuzzCheck((book.failure == XlsxReader::Failure::none) || book.sheets.isEmpty());
    // The sheet and the shared strings are read by the reader's own scanner:
    // what a conforming parser refuses, it refuses too.
    if ((part == 0 || part == 1) && !xlsxFuzzWellFormed(rest))
        xlsxFuzzCheck(book.failure != XlsxReader::Failure::none);
    for (const XlsxReader::Sheet &sheet : book.sheets) {
        int previous = 0;
        for (const XlsxReader::Row &row : sheet.rows) {
            xlsxFuzzCheck(row.number > previous && !row.cells.isEmpty());
            previous = row.number;
            for (const XlsxReader::Cell &cell : row.cells)
                xlsxFuzzCheck(cell.column >= 0 && cell.column < 16384 && cell.value.size() <= 32767);
        }
    }

    const CustomerImportRead read = CustomerImportRead::fromBytes(file);
    xlsxFuzzCheck(read.failure.isEmpty() || read.rows.isEmpty());
    // Marks "N" on the first sheet, "S-N" on sheet S: each once, and no sheet
    // gives more rows than the import reads. (The import skips the columns it
    // does not read, so a cell the whole read refuses there does not stop it:
    // the book above is no measure of its sheets.)
    QSet<QString> marks;
    for (const auto &row : read.rows) {
        xlsxFuzzCheck(row.mark.has_value() && !marks.contains(*row.mark));
        marks.insert(*row.mark);
        bool isNumber = false;
        const int number = row.mark->section(QLatin1Char('-'), -1).toInt(&isNumber);
        xlsxFuzzCheck(isNumber && number >= 1 && number <= CustomerImportRead::maxRowsPerSheet);
    }
    return 0;
}
