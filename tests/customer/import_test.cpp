// The spreadsheet reader, the import's reading rules and the import itself,
// over workbooks made here with libzip: what each kind of cell gives, the
// sheets' order, the rows' numbering, every way a broken or oversized file is
// refused whole, and what the pre-check and the creates put on the wire.
#include "controller/customer/customer_batch_enter_controller.h"
#include "controller/customer/customer_import_read.h"
#include "model/customer.h"
#include "page/customer/customer_batch_enter_dialog.h"
#include "platform/overlay_host.h"
#include "widget/info_bar.h"
#include "support/shown_bars.h"
#include "widget/view_util.h"
#include "support/service_fixture.h"
#include "utils/xlsx/xlsx_reader.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QUrl>
#include <QTemporaryDir>

#include <QHeaderView>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <algorithm>
#include <functional>
#include <utility>

using namespace vantrel;
using namespace vantrel::standin;

namespace {

struct ImportPart
{
    QString name;
    QByteArray content;
    bool stored = false; // kept uncompressed
};

// A zip archive of the parts, in memory.
QByteArray importPack(const QList<ImportPart> &parts)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath(QStringLiteral("book.xlsx")).toUtf8();
    int error = 0;
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return {};
    for (const ImportPart &part : parts) {
        zip_source_t *source = zip_source_buffer(zip, part.content.constData(), zip_uint64_t(part.content.size()), 0);
        const zip_int64_t index = zip_file_add(zip, part.name.toUtf8().constData(), source, ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        if (part.stored)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (zip_close(zip) != 0) {
        zip_discard(zip);
        return {};
    }
    QFile file(QString::fromUtf8(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A workbook of sheets given as their <sheetData> bodies; the sheet parts are
// numbered backwards so that only the relationships give the order.
QList<ImportPart> importBookParts(const QList<QByteArray> &sheets, const QList<QString> &strings = {},
                                  const QByteArray &styles = {})
{
    QByteArray book = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    QList<ImportPart> parts;
    const QByteArray type = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/";
    for (qsizetype i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        const QByteArray file = "sheet" + QByteArray::number(sheets.size() - i) + ".xml";
        book += "<sheet name=\"表" + n + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"" + type + "worksheet\" Target=\"worksheets/" + file + "\"/>";
        parts.append({QStringLiteral("xl/worksheets/") + QString::fromLatin1(file),
                      "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                      "<sheetData>" + sheets.at(i) + "</sheetData></worksheet>"});
    }
    book += "</sheets></workbook>";
    if (!strings.isEmpty()) {
        QByteArray sst = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        for (const QString &s : strings)
            sst += s.startsWith(QLatin1Char('<')) ? s.toUtf8() : "<si><t>" + s.toUtf8() + "</t></si>";
        parts.append({QStringLiteral("xl/sharedStrings.xml"), sst + "</sst>"});
        rels += "<Relationship Id=\"rS\" Type=\"" + type + "sharedStrings\" Target=\"sharedStrings.xml\"/>";
    }
    if (!styles.isEmpty()) {
        parts.append({QStringLiteral("xl/styles.xml"),
                      "<?xml version=\"1.0\"?><styleSheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                          + styles + "</styleSheet>"});
        rels += "<Relationship Id=\"rT\" Type=\"" + type + "styles\" Target=\"styles.xml\"/>";
    }
    parts.append({QStringLiteral("xl/workbook.xml"), book});
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels + "</Relationships>"});
    parts.append({QStringLiteral("_rels/.rels"),
                  "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                  "<Relationship Id=\"rId1\" Type=\"" + type + "officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"});
    parts.append({QStringLiteral("[Content_Types].xml"), "<?xml version=\"1.0\"?><Types/>"});
    return parts;
}

QByteArray importBook(const QList<QByteArray> &sheets, const QList<QString> &strings = {}, const QByteArray &styles = {})
{
    return importPack(importBookParts(sheets, strings, styles));
}

QByteArray importInline(int row, const char *column, const QByteArray &text)
{
    return "<c r=\"" + QByteArray(column) + QByteArray::number(row) + "\" t=\"inlineStr\"><is><t>" + text + "</t></is></c>";
}

// A header row and `count` customers named by inline strings.
QByteArray importRows(int count)
{
    QByteArray data = "<row r=\"1\">" + importInline(1, "A", "姓名") + "</row>";
    for (int r = 2; r < count + 2; ++r)
        data += "<row r=\"" + QByteArray::number(r) + "\">" + importInline(r, "A", "客户" + QByteArray::number(r)) + "</row>";
    return data;
}

// Cell styles: 0 general, 1 a built-in date, 2 a custom date code, 3 a custom number code with a colour.
const QByteArray importStyles = "<numFmts><numFmt numFmtId=\"164\" formatCode=\"yyyy&quot;年&quot;m&quot;月&quot;\"/>"
                                "<numFmt numFmtId=\"165\" formatCode=\"[Red]0.00;&quot;day&quot;0\"/></numFmts>"
                                "<cellStyleXfs><xf numFmtId=\"14\"/></cellStyleXfs>"
                                "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/><xf numFmtId=\"165\"/></cellXfs>";

QString importKinds(const XlsxReader::Row &row)
{
    QStringList out;
    for (const XlsxReader::Cell &cell : row.cells)
        out << QStringLiteral("%1:%2:%3%4").arg(cell.column).arg(int(cell.kind)).arg(cell.value, cell.dateStyle ? "@" : "");
    return out.join(QLatin1Char('|'));
}

TEST(ImportReader, ReadsEveryKindOfCellInSheetOrderByRowNumber)
{
    const QByteArray first = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" t=\"s\"><v>1</v></c>"
                             "<c r=\"C1\" t=\"inlineStr\"><is><r><t>内</t></r><r><t>联</t></r></is></c>"
                             "<c r=\"D1\"><v>13800000000</v></c><c r=\"E1\" s=\"1\"><v>32874</v></c>"
                             "<c r=\"F1\" t=\"b\"><v>1</v></c><c r=\"G1\"><f>1+1</f><v>2</v></c>"
                             "<c r=\"H1\" t=\"e\"><v>#DIV/0!</v></c><c r=\"I1\" t=\"str\"><v>文本</v></c><c r=\"J1\"/></row>"
                             "<row r=\"4\"><c><v>1</v></c><c><v>2</v></c></row>";
    const QByteArray second = "<row r=\"7\"><c r=\"AB7\" s=\"2\"><v>5</v></c><c r=\"AC7\" s=\"3\"><v>6</v></c></row>";
    const QList<QString> strings{QStringLiteral("张 三"),
                                 QStringLiteral("<si><r><t>富</t></r><r><rPr><b/></rPr><t xml:space=\"preserve\">文 本</t></r>"
                                                "<rPh><t>フ</t></rPh></si>")};
    const XlsxReader::Book book = XlsxReader::read(importBook({first, second}, strings, importStyles), {});
    ASSERT_EQ(book.failure, XlsxReader::Failure::none) << book.detail.toStdString();
    ASSERT_EQ(book.sheets.size(), 2);
    EXPECT_EQ(book.sheets.at(0).name, QStringLiteral("表1"));
    ASSERT_EQ(book.sheets.at(0).rows.size(), 2);
    EXPECT_EQ(importKinds(book.sheets.at(0).rows.at(0)),
              QStringLiteral("0:0:张 三|1:0:富文 本|2:0:内联|3:1:13800000000|4:1:32874@|5:2:1|6:4:2|7:3:#DIV/0!|8:0:文本"));
    EXPECT_EQ(book.sheets.at(0).rows.at(1).number, 4);
    EXPECT_EQ(importKinds(book.sheets.at(0).rows.at(1)), QStringLiteral("0:1:1|1:1:2"));
    EXPECT_EQ(book.sheets.at(1).rows.at(0).number, 7);
    EXPECT_EQ(importKinds(book.sheets.at(1).rows.at(0)), QStringLiteral("27:1:5@|28:1:6"));
}

TEST(ImportReader, RefusesBrokenAndOversizedFilesWhole)
{
    const QByteArray good = importRows(3);
    QList<ImportPart> manyEntries = importBookParts({good});
    for (int i = 0; i < 257; ++i)
        manyEntries.append({QStringLiteral("xl/media/p%1.bin").arg(i), "x"});
    // A sheet that inflates past the budget; a large part nobody reads costs nothing.
    QList<ImportPart> bomb = importBookParts({good});
    bomb[0].content.replace("<sheetData>", "<sheetData>" + QByteArray(65 << 20, ' '));
    bomb.append({QStringLiteral("xl/media/unread.bin"), QByteArray(65 << 20, '0')});
    QList<ImportPart> escaping = importBookParts({good});
    for (ImportPart &part : escaping) {
        if (part.name == QLatin1String("xl/_rels/workbook.xml.rels"))
            part.content.replace("worksheets/sheet1.xml", "../../../etc/passwd");
    }
    QList<ImportPart> missingSheet = importBookParts({good});
    missingSheet.removeIf([](const ImportPart &p) { return p.name.contains(QLatin1String("worksheets")); });

    using F = XlsxReader::Failure;
    const struct
    {
        const char *name;
        QByteArray bytes;
        F failure;
    } cases[] = {
        {"not a zip", QByteArray("PK\x03\x04 broken"), F::corrupt},
        {"empty", QByteArray(), F::corrupt},
        {"truncated", importBook({good}).chopped(40), F::corrupt},
        {"broken sheet XML", importBook({"<row r=\"2\"><c r=\"A2\"><v>1</c></row>"}), F::corrupt},
        {"DTD", importPack([&] {
             QList<ImportPart> p = importBookParts({good});
             p[0].content.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\"?><!DOCTYPE w [<!ENTITY e \"x\">]>");
             return p;
         }()), F::corrupt},
        {"path leaving the archive", importPack(escaping), F::corrupt},
        {"sheet part missing", importPack(missingSheet), F::corrupt},
        {"shared string index past the list", importBook({"<row r=\"2\"><c r=\"A2\" t=\"s\"><v>5</v></c></row>"}, {QStringLiteral("a")}), F::corrupt},
        {"rows out of order", importBook({"<row r=\"3\"><c><v>1</v></c></row><row r=\"2\"><c><v>1</v></c></row>"}), F::corrupt},
        {"cells out of order", importBook({"<row r=\"2\"><c r=\"C2\"><v>1</v></c><c r=\"B2\"><v>1</v></c></row>"}), F::corrupt},
        {"unknown cell type", importBook({"<row r=\"2\"><c r=\"A2\" t=\"q\"><v>1</v></c></row>"}), F::corrupt},
        {"257 entries", importPack(manyEntries), F::tooLarge},
        {"65 MiB inflated", importPack(bomb), F::tooLarge},
        {"cell of 32768 characters", importBook({"<row r=\"2\">" + importInline(2, "A", QByteArray(32768, 'a')) + "</row>"}), F::tooLarge},
    };
    for (const auto &c : cases) {
        const XlsxReader::Book book = XlsxReader::read(c.bytes, {});
        EXPECT_EQ(book.failure, c.failure) << c.name << ": " << book.detail.toStdString();
        EXPECT_TRUE(book.sheets.isEmpty()) << c.name;
    }
    EXPECT_EQ(XlsxReader::read(importBook({"<row r=\"2\">" + importInline(2, "A", QByteArray(32767, 'a')) + "</row>"}), {})
                  .failure,
              F::none);
    EXPECT_EQ(XlsxReader::failureText(F::corrupt), QStringLiteral("文件已损坏或不是xlsx文件"));
    EXPECT_EQ(XlsxReader::failureText(F::tooLarge), QStringLiteral("文件内容过大，无法读取"));
}

TEST(ImportReader, TellsIntegersAndDateFormats)
{
    const std::pair<const char *, const char *> integers[] = {
        {"13800000000", "13800000000"}, {"1.38E+10", "13800000000"}, {"1.38e10", "13800000000"}, {"42.0", "42"},
        {"-7", "-7"}, {"007", "7"}, {"1.5", ""}, {"1.38E+1", ""}, {"1E-3", ""}, {"abc", ""}, {"", ""},
        {"12abc", ""}, {"1E+30", ""}, {"0.0", "0"}, {"5.", "5"},
    };
    for (const auto &[text, digits] : integers)
        EXPECT_EQ(XlsxReader::integerText(QString::fromLatin1(text)), QString::fromLatin1(digits)) << text;

    const std::tuple<int, const char *, bool> formats[] = {
        {14, "", true},           {22, "", true},          {27, "", true},     {47, "", true},  {58, "", true},
        {0, "General", false},    {2, "0.00", false},      {49, "@", false},   {23, "", false},
        {164, "yyyy-mm-dd", true}, {164, "[h]:mm", true},  {164, "[Red]0.00", false},
        {164, "0\"d\"", false},   {164, "0\\d", false},    {164, "#,##0_);(#,##0)", false}, {164, "HH:MM", true},
    };
    for (const auto &[id, code, date] : formats)
        EXPECT_EQ(XlsxReader::isDateFormat(id, QString::fromLatin1(code)), date) << id << " " << code;
}

// The sheet and shared-string parts as a conforming XML parser reads them:
// each case is the body of one sheet (and its shared strings), read whole or
// refused whole.
TEST(ImportReader, ReadsSheetXmlAsWrittenAndRefusesMalformedParts)
{
    const QByteArray sheetClose = "</sheetData></worksheet>";
    const auto withSheet = [](const QByteArray &body, const std::function<void(QByteArray &)> &edit) {
        QList<ImportPart> parts = importBookParts({body});
        edit(parts[0].content);
        return importPack(parts);
    };
    const auto utf16Sheet = [] {
        QList<ImportPart> parts = importBookParts({"<row r=\"2\">" + importInline(2, "A", "林晓") + "</row>"});
        const QString text = QString::fromUtf8(parts[0].content);
        parts[0].content = QByteArray("\xFF\xFE", 2)
                           + QByteArray(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
        return importPack(parts);
    }();
    const QByteArray latin1Sheet = withSheet("<row r=\"2\">" + importInline(2, "A", "caf\xE9") + "</row>", [](QByteArray &c) {
        c.replace("<?xml version=\"1.0\"?>", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>");
    });
    const QList<QString> strings{QStringLiteral("零"), QStringLiteral("<si><r><t>富</t></r><r><t>&amp;文</t></r></si>")};

    using F = XlsxReader::Failure;
    const struct
    {
        const char *name;
        QByteArray bytes;
        F failure;
        const char *kinds; // row 2's cells, for a file that reads
    } cases[] = {
        {"named entities", importBook({"<row r=\"2\">" + importInline(2, "A", "a&amp;b&lt;&gt;&quot;&apos;") + "</row>"}),
         F::none, "0:0:a&b<>\"'"},
        {"numeric references", importBook({"<row r=\"2\">" + importInline(2, "A", "&#26519;&#x6653;&#x1F600;") + "</row>"}),
         F::none, "0:0:林晓\xF0\x9F\x98\x80"},
        {"CDATA kept as it is", importBook({"<row r=\"2\">" + importInline(2, "A", "<![CDATA[<b>&amp;</b>]]>!") + "</row>"}),
         F::none, "0:0:<b>&amp;</b>!"},
        {"line ends folded, blanks kept",
         importBook({"<row r=\"2\">" + importInline(2, "A", " a\r\nb\rc ").replace("<t>", "<t xml:space=\"preserve\">")
                     + "</row>"}),
         F::none, "0:0: a\nb\nc "},
        {"self-closing and empty cells",
         importBook({"<row r=\"2\"><c r=\"A2\"/><c r=\"B2\" s=\"0\"></c><c r=\"C2\"><v/></c><c r=\"D2\"><v>5</v></c></row>"}),
         F::none, "2:1:|3:1:5"},
        {"rows and cells without r", importBook({"<row><c><v>1</v></c></row><row><c><v>2</v></c><c><v>3</v></c></row>"}),
         F::none, "0:1:2|1:1:3"},
        {"attributes in any order and quoting",
         importBook({"<row r='2'><c t='s' s=\"0\" r='B2'><v>1</v></c><c\n r = \"C2\"\tt=\"&#115;\" ><v> 0 </v></c></row>"},
                    strings),
         F::none, "1:0:富&文|2:0:零"},
        {"namespace prefixes",
         importBook({"<x:row xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" r=\"2\">"
                     "<x:c r=\"A2\" t=\"inlineStr\"><x:is><x:r><x:t>甲</x:t></x:r><x:r><x:t>乙</x:t></x:r></x:is></x:c>"
                     "<x:c r=\"B2\"><x:v>7</x:v></x:c></x:row>"}),
         F::none, "0:0:甲乙|1:1:7"},
        {"comments and instructions between cells",
         importBook({"<row r=\"2\"><!-- 注 --><c r=\"A2\"><?pi x?><v>1</v></c></row>"}), F::none, "0:1:1"},
        {"a UTF-16 part", utf16Sheet, F::none, "0:0:林晓"},
        {"a part in a declared encoding", latin1Sheet, F::none, "0:0:café"},
        {"unterminated document", withSheet(importRows(2), [&](QByteArray &c) { c.chop(sheetClose.size()); }), F::corrupt, ""},
        {"text after the root", withSheet(importRows(2), [](QByteArray &c) { c += "x"; }), F::corrupt, ""},
        {"a second root", withSheet(importRows(2), [](QByteArray &c) { c += "<worksheet/>"; }), F::corrupt, ""},
        {"mismatched end tag", importBook({"<row r=\"2\"><c r=\"A2\"><v>1</c></v></row>"}), F::corrupt, ""},
        {"undeclared entity", importBook({"<row r=\"2\">" + importInline(2, "A", "&nbsp;") + "</row>"}), F::corrupt, ""},
        {"bare ampersand", importBook({"<row r=\"2\">" + importInline(2, "A", "a & b") + "</row>"}), F::corrupt, ""},
        {"reference to NUL", importBook({"<row r=\"2\">" + importInline(2, "A", "&#0;") + "</row>"}), F::corrupt, ""},
        {"reference to a surrogate", importBook({"<row r=\"2\">" + importInline(2, "A", "&#xD800;") + "</row>"}), F::corrupt, ""},
        {"reference past Unicode", importBook({"<row r=\"2\">" + importInline(2, "A", "&#x110000;") + "</row>"}), F::corrupt, ""},
        {"undeclared prefix", importBook({"<row r=\"2\"><y:c r=\"A2\"><y:v>1</y:v></y:c></row>"}), F::corrupt, ""},
        {"repeated attribute", importBook({"<row r=\"2\"><c r=\"A2\" r=\"B2\"><v>1</v></c></row>"}), F::corrupt, ""},
        {"unquoted attribute", importBook({"<row r=2><c><v>1</v></c></row>"}), F::corrupt, ""},
        {"attributes run together", importBook({"<row r=\"2\"><c r=\"A2\"t=\"n\"><v>1</v></c></row>"}), F::corrupt, ""},
        {"'<' in an attribute", importBook({"<row r=\"2\"><c r=\"A<2\"><v>1</v></c></row>"}), F::corrupt, ""},
        {"a control character", importBook({"<row r=\"2\">" + importInline(2, "A", "a\x01" "b") + "</row>"}), F::corrupt, ""},
        {"bytes that are not UTF-8", importBook({"<row r=\"2\">" + importInline(2, "A", "a\xFF" "b") + "</row>"}), F::corrupt, ""},
        {"']]>' in text", importBook({"<row r=\"2\">" + importInline(2, "A", "a]]>b") + "</row>"}), F::corrupt, ""},
        {"unterminated CDATA", importBook({"<row r=\"2\">" + importInline(2, "A", "<![CDATA[a") + "</row>"}), F::corrupt, ""},
        {"name starting with a digit", importBook({"<row r=\"2\"><1c/></row>"}), F::corrupt, ""},
        {"a declaration late in the part", importBook({"<row r=\"2\"><?xml version=\"1.0\"?></row>"}), F::corrupt, ""},
        {"an instruction with no target", importBook({"<row r=\"2\"><? x?><c r=\"A2\"><v>1</v></c></row>"}), F::corrupt, ""},
        {"an instruction closed by '>' alone",
         importBook({"<row r=\"2\"><?x><c r=\"A2\"><v>1</v></c><?y ?></row>"}), F::corrupt, ""},
        {"an instruction with nothing after its target", importBook({"<row r=\"2\"><c r=\"A2\"><?x?><v>1</v></c></row>"}),
         F::none, "0:1:1"},
        {"malformed shared strings",
         importBook({"<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>"}, {QStringLiteral("<si><t>a&bogus;</t></si>")}),
         F::corrupt, ""},
        {"rich text past the cell limit",
         importBook({"<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c></row>"},
                    {QStringLiteral("<si><r><t>%1</t></r><r><t>%1</t></r></si>").arg(QString(16384, QLatin1Char('a')))}),
         F::tooLarge, ""},
        {"references past the cell limit",
         importBook({"<row r=\"2\">" + importInline(2, "A", QByteArray("&#x4E00;").repeated(32768)) + "</row>"}), F::tooLarge, ""},
    };
    for (const auto &c : cases) {
        const XlsxReader::Book book = XlsxReader::read(c.bytes, {});
        EXPECT_EQ(book.failure, c.failure) << c.name << ": " << book.detail.toStdString();
        if (c.failure != F::none) {
            EXPECT_TRUE(book.sheets.isEmpty()) << c.name;
            continue;
        }
        ASSERT_EQ(book.sheets.size(), 1) << c.name;
        const QList<XlsxReader::Row> &rows = book.sheets.at(0).rows;
        const auto row = std::find_if(rows.begin(), rows.end(), [](const XlsxReader::Row &r) { return r.number == 2; });
        ASSERT_NE(row, rows.end()) << c.name;
        EXPECT_EQ(importKinds(*row), QString::fromUtf8(c.kinds)) << c.name;
    }
}

QString importFields(const CustomerExt &row)
{
    const auto or_ = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("~"); };
    return QStringList{row.mark.value_or(QString()), row.nickname, or_(row.genderStr), or_(row.mobileNum),
                       or_(row.birthdayStr), or_(row.sourceChannelName), or_(row.vipLevelName), or_(row.colorMarkColor)}
        .join(QLatin1Char('|'));
}

TEST(ImportRules, RowsBecomeCustomersByTheColumnRules)
{
    const QByteArray header = "<row r=\"1\">" + importInline(1, "A", "姓名") + importInline(1, "B", "性别") + "</row>";
    const QByteArray sheet = header
        + "<row r=\"2\">" + importInline(2, "A", "  林晓  ") + importInline(2, "B", "女")
        + "<c r=\"C2\"><v>1.3800000001E+10</v></c>" + importInline(2, "D", "1990/5/6") + importInline(2, "E", "转介绍")
        + importInline(2, "F", "VIP") + importInline(2, "G", "00E64B") + importInline(2, "H", "忽略") + "</row>"
        + "<row r=\"3\">" + importInline(3, "A", "   ") + "<c r=\"C3\" t=\"b\"><v>1</v></c><c r=\"D3\" s=\"1\"><v>32874</v></c>"
        + "<c r=\"E3\"><v>2.5</v></c><c r=\"F3\"><f>A1</f><v>x</v></c></row>"
        + "<row r=\"5\"><c r=\"A5\" t=\"s\"><v>0</v></c><c r=\"C5\"><v>13900000000</v></c></row>";
    const QByteArray later = header + "<row r=\"2\">" + importInline(2, "A", "二表") + "</row>";
    const CustomerImportRead read = CustomerImportRead::fromBytes(
        importBook({sheet, later, header}, {QStringLiteral("共享")}, importStyles));
    ASSERT_TRUE(read.failure.isEmpty()) << read.failure.toStdString();
    QStringList rows;
    for (const CustomerExt &row : read.rows)
        rows << importFields(row);
    EXPECT_EQ(rows, (QStringList{QStringLiteral("1|林晓|女|13800000001|1990-5-6|转介绍|VIP|00E64B"),
                                 QStringLiteral("2||~|~|~|~|~|~"), QStringLiteral("3||~|~|~|~|~|~"),
                                 QStringLiteral("4|共享|~|13900000000|~|~|~|~"), QStringLiteral("2-1|二表|~|~|~|~|~|~")}));
    const QString skipped = QStringLiteral("单元格不是文本或整数，未读取");
    EXPECT_EQ(read.cellTips.value(QStringLiteral("2")),
              (QHash<QString, QString>{{QStringLiteral("mobileNum"), skipped}, {QStringLiteral("birthdayStr"), skipped},
                                        {QStringLiteral("sourceChannelName"), skipped},
                                        {QStringLiteral("vipLevelName"), skipped}}));
    EXPECT_EQ(read.cellTips.size(), 1);
    EXPECT_TRUE(read.ignoredNote().isEmpty());
    for (const CustomerExt &row : read.rows) {
        EXPECT_FALSE(row.passed);
        EXPECT_TRUE(row.errorColumnMap.is_object() && row.errorColumnMap.empty());
        EXPECT_EQ(row.countSummary, 0);
    }
}

// A name loses the control and invisible characters no name holds, and
// every row whose name changed is told; a birthday written as year-month-day
// that is no day, or lies ahead, has its own reason, not the format's tip.
TEST(ImportRules, NamesAreCleanedAndImpossibleBirthdaysToldAsSuch)
{
    const QString cleaned = CustomerImportRead::cleanedNameTip();
    const QString missing = CustomerImportRead::missingDayTip();
    const QString future = CustomerImportRead::futureDayTip();
    const struct
    {
        QByteArray name, birthday;
        QString shown, nameTip, dayTip;
    } cases[] = {
        {"张\xe2\x80\x8b三", "1990-5-6", QStringLiteral("张三"), cleaned, {}},
        {"李&#10;四", "2023-2-29", QStringLiteral("李 四"), cleaned, missing},
        {"王&#9;五\xe2\x80\xae", "2099-1-1", QStringLiteral("王 五"), cleaned, future},
        {"赵六", "2024-2-29", QStringLiteral("赵六"), {}, {}},
        {"钱七", "1990-13-1", QStringLiteral("钱七"), {}, missing},
        {"孙八", "19900506", QStringLiteral("孙八"), {}, {}},
    };
    QByteArray sheet = "<row r=\"1\">" + importInline(1, "A", "姓名") + "</row>";
    int r = 2;
    for (const auto &c : cases) {
        sheet += "<row r=\"" + QByteArray::number(r) + "\">" + importInline(r, "A", c.name) + importInline(r, "D", c.birthday)
                 + "</row>";
        ++r;
    }
    const CustomerImportRead read = CustomerImportRead::fromBytes(importBook({sheet}));
    ASSERT_TRUE(read.failure.isEmpty()) << read.failure.toStdString();
    ASSERT_EQ(read.rows.size(), qsizetype(std::size(cases)));
    for (qsizetype i = 0; i < read.rows.size(); ++i) {
        const auto &c = cases[i];
        SCOPED_TRACE(c.shown.toStdString());
        const QString mark = *read.rows.at(i).mark;
        EXPECT_EQ(read.rows.at(i).nickname, c.shown);
        EXPECT_EQ(read.cellTips.value(mark).value(QStringLiteral("nickname")), c.nameTip);
        EXPECT_EQ(read.cellTips.value(mark).value(QStringLiteral("birthdayStr")), c.dayTip);
    }
    EXPECT_EQ(read.cleanedNames, (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(read.ignoredNote(), QStringLiteral("3行的姓名已去除控制字符或不可见字符（第1、2、3行）"));
}

TEST(ImportRules, KeepsFiveHundredRowsASheetAndSaysHowManyWereLeft)
{
    const CustomerImportRead read = CustomerImportRead::fromBytes(importBook({importRows(600), importRows(3)}));
    ASSERT_TRUE(read.failure.isEmpty());
    ASSERT_EQ(read.rows.size(), 503);
    EXPECT_EQ(read.rows.at(499).nickname, QStringLiteral("客户501"));
    EXPECT_EQ(read.rows.at(499).mark, QStringLiteral("500"));
    EXPECT_EQ(read.rows.at(500).mark, QStringLiteral("2-1"));
    EXPECT_EQ(read.ignoredRows, 100);
    EXPECT_EQ(read.ignoredNote(), QStringLiteral("每个工作表最多读取500行，已忽略100行"));
}

TEST(ImportRules, TakesAFileOfOneMebibyteAndRefusesOneByteMore)
{
    QList<ImportPart> parts = importBookParts({importRows(2)});
    parts.append({QStringLiteral("xl/media/pad.bin"), QByteArray(), true});
    const qsizetype bare = importPack(parts).size();
    parts.last().content = QByteArray(CustomerImportRead::maxFileBytes - bare, 'p');
    const QByteArray exact = importPack(parts);
    ASSERT_EQ(exact.size(), CustomerImportRead::maxFileBytes);
    parts.last().content.append('p');
    const QByteArray over = importPack(parts);
    ASSERT_EQ(over.size(), CustomerImportRead::maxFileBytes + 1);

    EXPECT_EQ(CustomerImportRead::fromBytes(exact).rows.size(), 2);
    const CustomerImportRead refused = CustomerImportRead::fromBytes(over);
    EXPECT_EQ(refused.failure, QStringLiteral("文件内容过大，无法读取"));
    EXPECT_TRUE(refused.rows.isEmpty());
    EXPECT_EQ(CustomerImportRead::fromBytes("not a workbook").failure, QStringLiteral("文件已损坏或不是xlsx文件"));
}

CustomerExt importChecked(const char *mark, bool passed, const char *name = "")
{
    CustomerExt row;
    row.mark = QString::fromLatin1(mark);
    row.passed = passed;
    row.nickname = QString::fromUtf8(name);
    return row;
}

TEST(ImportRules, PreCheckAnswersAreMatchedByMarkAndLostRowsStay)
{
    const QList<CustomerExt> sent{importChecked("1", false, "甲"), importChecked("2", false, "乙"),
                                  importChecked("2-1", false, "丙")};
    const QList<CustomerExt> answer{importChecked("2-1", true, "丙丙"), importChecked("9", true, "外"),
                                    importChecked("1", true, "甲甲"), importChecked("1", false, "重复")};
    const QList<CustomerExt> matched = CustomerImportRead::matchPreCheck(sent, answer);
    ASSERT_EQ(matched.size(), 3);
    EXPECT_EQ(importFields(matched.at(0)).left(4), QStringLiteral("1|甲甲"));
    EXPECT_TRUE(matched.at(0).passed);
    EXPECT_EQ(matched.at(1).nickname, QStringLiteral("乙"));
    EXPECT_FALSE(matched.at(1).passed);
    EXPECT_EQ(matched.at(2).nickname, QStringLiteral("丙丙"));
    EXPECT_TRUE(matched.at(2).passed);
}

TEST(ImportRules, AcceptsXlsxNamesOnly)
{
    const std::pair<const char *, bool> names[] = {{"客户.xlsx", true}, {"客户.XLSX", true}, {"xlsx", true},
                                                   {".xlsx", false}, {"客户.xls", false}, {"客户.xlsx.zip", false}};
    for (const auto &[name, valid] : names)
        EXPECT_EQ(CustomerBatchEnterController::isValidFile(QString::fromUtf8(name)), valid) << name;
}

// A file of customer rows: (name, gender, phone cell, birthday cell, channel, level, colour).
class ImportFlow : public ServiceFixture
{
protected:
    QString writeBook(const QList<QByteArray> &rows)
    {
        QByteArray data = "<row r=\"1\">" + importInline(1, "A", "姓名") + "</row>";
        for (qsizetype i = 0; i < rows.size(); ++i)
            data += "<row r=\"" + QByteArray::number(i + 2) + "\">" + rows.at(i) + "</row>";
        const QString path = dir.filePath(QStringLiteral("客户.xlsx"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(importBook({data}, {}, importStyles));
        return path;
    }
    static QByteArray row(int r, const QByteArray &name, const QByteArray &rest = {})
    {
        return importInline(r, "A", name) + rest;
    }
    CustomerBatchEnterController::PreCheckOutcome check(CustomerBatchEnterController &controller, const QString &path)
    {
        CustomerBatchEnterController::PreCheckOutcome outcome;
        bool done = false;
        controller.preCheck(path, [&](const CustomerBatchEnterController::PreCheckOutcome &o) {
            outcome = o;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }, 10000));
        return outcome;
    }
    bool runImport(CustomerBatchEnterController &controller)
    {
        bool all = false, done = false;
        controller.importOrPause([&](bool a) {
            all = a;
            done = true;
        });
        EXPECT_TRUE(waitFor([&] { return done; }, 20000));
        return all;
    }
    QList<nlohmann::ordered_json> creates() const
    {
        QList<nlohmann::ordered_json> bodies;
        for (const LoggedRequest &request : const_cast<ImportFlow *>(this)->requestLog().forPath(QStringLiteral("/customer/create")))
            bodies.append(request.json());
        return bodies;
    }
    QTemporaryDir dir;
};

// A passed row, an unnamed one, and one with a typed phone, a date birthday and an unknown level.
const QByteArray importFlowRows[] = {
    importInline(2, "A", "林晓") + importInline(2, "B", "女") + importInline(2, "C", "13312345678")
        + importInline(2, "D", "1990/5/6") + importInline(2, "E", "小红书") + importInline(2, "F", "金卡会员")
        + importInline(2, "G", "00E64B"),
    importInline(3, "A", "   ") + importInline(3, "B", "男"),
    importInline(4, "A", "陈二") + "<c r=\"C4\"><v>1.3312345679E+10</v></c><c r=\"D4\" s=\"1\"><v>32874</v></c>"
        + importInline(4, "F", "黑卡会员"),
};

TEST_F(ImportFlow, PreCheckSendsTheReadRowsAndShowsEveryRejection)
{
    signInAsMain();
    CustomerBatchEnterController controller;
    const auto outcome = check(controller, writeBook({importFlowRows[0], importFlowRows[1], importFlowRows[2]}));
    ASSERT_TRUE(outcome.answered);
    EXPECT_EQ(outcome.code, QStringLiteral("0000"));
    EXPECT_TRUE(outcome.hasRows);

    const auto sent = requestLog().forPath(QStringLiteral("/customer/pre/check/by/list"));
    ASSERT_EQ(sent.size(), 1);
    const nlohmann::ordered_json customers = sent.first().json()["customers"];
    ASSERT_EQ(customers.size(), 3u);
    EXPECT_EQ(customers[0]["mark"], "1");
    EXPECT_EQ(customers[0]["birthdayStr"], "1990-5-6");
    EXPECT_EQ(customers[0]["colorMarkColor"], "00E64B");
    EXPECT_EQ(customers[1]["nickname"], "");
    EXPECT_EQ(customers[2]["mark"], "3");
    EXPECT_EQ(customers[2]["mobileNum"], "13312345679");
    EXPECT_FALSE(customers[2].contains("birthdayStr"));
    for (const auto &customer : customers) {
        for (const auto &[key, value] : customer.items())
            EXPECT_FALSE(value.is_null()) << key;
    }

    ASSERT_EQ(controller.rows().size(), 3);
    EXPECT_EQ(controller.validCount(), 1);
    EXPECT_EQ(controller.partValidCount(), 1);
    EXPECT_EQ(controller.notValidCount(), 1);
    EXPECT_EQ(controller.allForImportCount(), 2);
    EXPECT_EQ(controller.stateTip(controller.rows().at(1)), QStringLiteral("姓名不能为空"));
    EXPECT_EQ(controller.cellTip(controller.rows().at(2), QStringLiteral("birthdayStr")),
              QStringLiteral("单元格不是文本或整数，未读取"));
    EXPECT_TRUE(controller.cellTip(controller.rows().at(2), QStringLiteral("vipLevelName")).contains(QStringLiteral("黑卡会员")));
    EXPECT_EQ(controller.fileName(), QStringLiteral("客户.xlsx"));
}

// A number read from a workbook with characters nobody sees in it (a
// zero-width space, a word joiner, a direction mark) is checked and stored
// as its digits, not refused or stored without a number.
TEST_F(ImportFlow, APhoneWithInvisibleCharactersIsCheckedAndStoredAsItsDigits)
{
    signInAsMain();
    CustomerBatchEnterController controller;
    const auto outcome = check(controller, writeBook({importInline(2, "A", "郑\xe2\x80\x8b可欣")
                                                      + importInline(2, "C", "137\xe2\x80\x8b" "1234\xe2\x81\xa0"
                                                                             "\xe2\x80\x8e" "5678")}));
    ASSERT_TRUE(outcome.answered);
    const auto sent = requestLog().forPath(QStringLiteral("/customer/pre/check/by/list"));
    ASSERT_EQ(sent.size(), 1);
    const nlohmann::ordered_json customers = sent.first().json()["customers"];
    ASSERT_EQ(customers.size(), 1u);
    EXPECT_EQ(customers[0]["nickname"], "郑可欣");
    EXPECT_EQ(customers[0]["mobileNum"], "13712345678");
    ASSERT_EQ(controller.allForImportCount(), 1);
    EXPECT_TRUE(controller.cellTip(controller.rows().at(0), QStringLiteral("mobileNum")).isEmpty());

    requestLog().clear();
    EXPECT_TRUE(runImport(controller));
    const QList<nlohmann::ordered_json> bodies = creates();
    ASSERT_EQ(bodies.size(), 1);
    EXPECT_EQ(bodies[0]["mobileNum"], "13712345678");
    EXPECT_EQ(countRows(QStringLiteral("customers"), QStringLiteral("nickname = ? AND mobile_num = ?"),
                        {QStringLiteral("郑可欣"), QStringLiteral("13712345678")}),
              1);
}

TEST_F(ImportFlow, FilesAndChecksThatGiveNoRowsLeaveNothingBehind)
{
    signInAsMain();
    CustomerBatchEnterController controller;
    const QString broken = dir.filePath(QStringLiteral("坏.xlsx"));
    QFile file(broken);
    file.open(QIODevice::WriteOnly);
    file.write("PK\x03\x04 not really");
    file.close();
    auto outcome = check(controller, broken);
    EXPECT_FALSE(outcome.answered);
    EXPECT_EQ(outcome.message, QStringLiteral("文件已损坏或不是xlsx文件"));
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/pre/check/by/list")).isEmpty());

    faults().add(QStringLiteral("/customer/pre/check/by/list"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("检查失败")));
    outcome = check(controller, writeBook({importFlowRows[0]}));
    EXPECT_TRUE(outcome.answered);
    EXPECT_EQ(outcome.message, QStringLiteral("检查失败"));
    EXPECT_FALSE(outcome.hasRows);
    EXPECT_TRUE(controller.rows().isEmpty());
    EXPECT_EQ(controller.actionStatus(), CustomerBatchEnterController::ActionStatus::none);
}

TEST_F(ImportFlow, CreatesEachPassedRowOnceWithOnlyItsPassedColumns)
{
    signInAsMain();
    CustomerBatchEnterController controller;
    QList<QString> created;
    QObject::connect(&controller, &CustomerBatchEnterController::customerCreated, context(),
                     [&](const Customer &customer) { created.append(customer.nickname); });
    check(controller, writeBook({importFlowRows[0], importFlowRows[1], importFlowRows[2],
                                 row(5, "周五", importInline(5, "B", "男")), row(6, "吴六")}));
    ASSERT_EQ(controller.allForImportCount(), 4);
    faults().add(QStringLiteral("/customer/create"), Fault::httpStatus(503));
    requestLog().clear();
    EXPECT_FALSE(runImport(controller));

    const QList<nlohmann::ordered_json> bodies = creates();
    ASSERT_EQ(bodies.size(), 4);
    EXPECT_EQ(bodies[0]["nickname"], "林晓");
    EXPECT_EQ(bodies[0]["gender"], 2);
    EXPECT_TRUE(bodies[0]["birthday"].is_number_integer());
    EXPECT_TRUE(bodies[0]["sourceChannel"].is_number_integer());
    EXPECT_TRUE(bodies[0]["vipLevel"].is_number_integer());
    EXPECT_TRUE(bodies[0]["colorMark"].is_number_integer());
    EXPECT_EQ(bodies[1]["nickname"], "陈二");
    EXPECT_EQ(bodies[1]["mobileNum"], "13312345679");
    EXPECT_FALSE(bodies[1].contains("vipLevel") && !bodies[1]["vipLevel"].is_null());
    EXPECT_FALSE(bodies[1].contains("genderStr") && !bodies[1]["genderStr"].is_null());

    using O = CustomerExt::ImportOutcome;
    const auto &rows = controller.rows();
    EXPECT_EQ(rows.at(0).outcome, O::failed);
    EXPECT_FALSE(controller.stateTip(rows.at(0)).isEmpty());
    EXPECT_EQ(rows.at(1).outcome, O::notTried);
    EXPECT_EQ(rows.at(2).outcome, O::imported);
    EXPECT_TRUE(rows.at(2).id.has_value());
    EXPECT_EQ(rows.at(3).outcome, O::imported);
    EXPECT_EQ(rows.at(3).genderStr, QStringLiteral("男"));
    EXPECT_EQ(created, (QList<QString>{QStringLiteral("陈二"), QStringLiteral("周五"), QStringLiteral("吴六")}));
    EXPECT_EQ(controller.importedCount(), 3);

    // The 503 may have been stored: the register was read, the row is not
    // there, so the next import sends it once more, and only it.
    EXPECT_EQ(controller.stateTip(rows.at(0)), CallStatus::notArrivedMessage());
    EXPECT_TRUE(runImport(controller));
    EXPECT_EQ(creates().size(), 5);
    EXPECT_EQ(creates().last()["nickname"], "林晓");
    EXPECT_EQ(controller.importedCount(), 4);

    // A refused row is not tried again.
    check(controller, writeBook({row(7, "郑七")}));
    faults().add(QStringLiteral("/customer/create"), Fault::bodyCode(QStringLiteral("0001"), QStringLiteral("不能导入")));
    requestLog().clear();
    EXPECT_FALSE(runImport(controller));
    runImport(controller);
    EXPECT_EQ(creates().size(), 1);
}

// A row whose create's answer was lost is looked for in the register before
// the next row goes: stored, it counts as imported and is never sent again;
// not stored, the next import sends it once.
TEST_F(ImportFlow, ARowOfUnknownOutcomeIsLookedForAndNeverTwinned)
{
    signInAsMain();
    const auto stored = [this](const QString &name) {
        return countRows(QStringLiteral("customers"), QStringLiteral("nickname = ?"), {name});
    };
    int phone = 0;
    for (const LostCreate &c : lostCreates(QStringLiteral("钱八"), QStringLiteral("孙九"))) {
        SCOPED_TRACE(c.name.toStdString());
        CustomerBatchEnterController controller;
        const QByteArray number = "1331234560" + QByteArray::number(phone++);
        check(controller, writeBook({row(2, c.name.toUtf8(), importInline(2, "C", number)), row(3, "李十")}));
        ASSERT_EQ(controller.allForImportCount(), 2);
        requestLog().clear();
        faults().add(QStringLiteral("/customer/create"), c.fault, 1);
        EXPECT_EQ(runImport(controller), c.applied);
        EXPECT_EQ(creates().size(), 2) << "each row sent once";
        EXPECT_EQ(stored(c.name), c.applied ? 1 : 0);
        using O = CustomerExt::ImportOutcome;
        EXPECT_EQ(controller.rows().at(0).outcome, c.applied ? O::imported : O::failed);
        if (c.applied) {
            EXPECT_TRUE(controller.stateTip(controller.rows().at(0)).isEmpty()) << "nothing to tell of a stored row";
            EXPECT_EQ(controller.importedCount(), 2) << "counted as imported";
            continue;
        }
        EXPECT_EQ(controller.stateTip(controller.rows().at(0)), CallStatus::notArrivedMessage());
        EXPECT_TRUE(runImport(controller));
        EXPECT_EQ(creates().size(), 3);
        EXPECT_EQ(stored(c.name), 1);
    }
}

TEST_F(ImportFlow, PauseStopsAfterTheCustomerInFlightAndAClosedImportEndsBeforeItsNext)
{
    signInAsMain();
    CustomerBatchEnterController controller;
    check(controller, writeBook({row(2, "甲"), row(3, "乙"), row(4, "丙"), row(5, "丁")}));
    requestLog().clear();
    faults().add(QStringLiteral("/customer/create"), Fault::delay(150));
    bool ended = false;
    controller.importOrPause([&](bool) { ended = true; });
    controller.importOrPause([](bool) {});
    EXPECT_EQ(controller.actionStatus(), CustomerBatchEnterController::ActionStatus::importingPause);
    controller.reset();
    controller.removeNotValid();
    controller.removeFromList({QStringLiteral("4")});
    EXPECT_EQ(controller.rows().size(), 4);
    ASSERT_TRUE(waitFor([&] { return ended; }, 10000));
    EXPECT_EQ(creates().size(), 1);
    EXPECT_EQ(controller.actionStatus(), CustomerBatchEnterController::ActionStatus::none);

    faults().add(QStringLiteral("/customer/create"), Fault::delay(150));
    ended = false;
    controller.importOrPause([&](bool) { ended = true; });
    EXPECT_EQ(controller.abandon(), QStringLiteral("已导入1个客户，3个未导入"));
    ASSERT_TRUE(waitFor([&] { return ended; }, 10000));
    settleRequests();
    EXPECT_EQ(creates().size(), 2);
    EXPECT_EQ(controller.importedCount(), 2);
}

// The dialog over a page of the application's size.
class ImportDialog : public ImportFlow
{
protected:
    void SetUp() override
    {
        ImportFlow::SetUp();
        useApplicationLook();
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        signInAsMain();
    }
    void TearDown() override
    {
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        ImportFlow::TearDown();
    }
    CustomerBatchEnterDialog *openDialog()
    {
        CustomerBatchEnterDialog::open(page.get());
        auto *dialog = page->findChild<CustomerBatchEnterDialog *>();
        test::letTimersPass(300);
        return dialog;
    }
    void shot(const QString &name)
    {
        settlePictures();
        saveShot(page.get(), QStringLiteral(VANTREL_SOURCE_DIR "/build/shots/") + name + QStringLiteral(".png"));
    }
    std::unique_ptr<QWidget> page;
};

// A refused file is told by a bar that stays as long as the project's other
// failures: it is still on the page when a short notice raised beside it has
// gone, and it goes by itself after that.
TEST_F(ImportDialog, RefusalBarsStayAsLongAsTheOtherFailures)
{
    CustomerBatchEnterDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    const QString big = dir.filePath(QStringLiteral("太大.xlsx"));
    QFile file(big);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(CustomerImportRead::maxFileBytes + 1, 'x'));
    file.close();
    dialog->takeChosenFile(big);
    const auto refusal = [&]() -> InfoBar * {
        for (InfoBar *bar : test::seenInfoBars(page.get()))
            if (bar->content() == QStringLiteral("文件不能大于1MB"))
                return bar;
        return nullptr;
    };
    ASSERT_NE(refusal(), nullptr);
    EXPECT_GE(refusal()->duration(), InfoBar::kFailureMs);
    const QPointer<InfoBar> brief = ViewUtil::showInfoBar(page.get(), QStringLiteral("参照"), {}, InfoBarSeverity::info, 2);
    ASSERT_TRUE(brief);
    ASSERT_TRUE(waitFor([&] { return !brief; }, 10000));
    EXPECT_NE(refusal(), nullptr) << "the refusal went with the short notice";
    ASSERT_TRUE(waitFor([&] { return refusal() == nullptr; }, InfoBar::kFailureMs + 5000));
    takeInfoBars(page.get());
}

TEST_F(ImportDialog, RefusesOversizedAndForeignFilesAndShowsTheCheckedRows)
{
    CustomerBatchEnterDialog *dialog = openDialog();
    ASSERT_NE(dialog, nullptr);
    shot(QStringLiteral("customer_import_steps_1318"));

    const QString big = dir.filePath(QStringLiteral("大.xlsx"));
    QFile file(big);
    file.open(QIODevice::WriteOnly);
    file.write(QByteArray(CustomerImportRead::maxFileBytes + 1, 'x'));
    file.close();
    dialog->takeChosenFile(big);
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("|文件不能大于1MB")});
    const QString xls = dir.filePath(QStringLiteral("旧.xls"));
    QFile old(xls);
    old.open(QIODevice::WriteOnly);
    old.write("x");
    old.close();
    dialog->takeDroppedFiles({xls});
    EXPECT_EQ(takeInfoBars(page.get()), QStringList{QStringLiteral("|请拖入对应文件")});
    EXPECT_TRUE(requestLog().forPath(QStringLiteral("/customer/pre/check/by/list")).isEmpty());

    QList<QByteArray> rows{importFlowRows[0], importFlowRows[1], importFlowRows[2]};
    for (int r = 0; r < 14; ++r)
        rows.append(row(r + 5, "客户" + QByteArray::number(r), importInline(r + 5, "B", r % 3 ? "女" : "男")
                                                            + importInline(r + 5, "C", "1331234" + QByteArray::number(5000 + r))
                                                            + importInline(r + 5, "E", r % 2 ? "抖音" : "小红书")));
    dialog->takeDroppedFiles({writeBook(rows)});
    // The rows show as soon as they are read; the check's answer follows.
    ASSERT_TRUE(waitFor([&] {
        return dialog->controller()->rows().size() == 17
               && dialog->controller()->actionStatus() == CustomerBatchEnterController::ActionStatus::none
               && !requestLog().forPath(QStringLiteral("/customer/pre/check/by/list")).isEmpty();
    }, 10000));
    EXPECT_EQ(dialog->table()->model()->rowCount(), 17);
    EXPECT_EQ(dialog->table()->verticalHeader()->count(), 17) << "the view was told of the rows";
    EXPECT_TRUE(dialog->importButton()->isEnabled());
    EXPECT_TRUE(dialog->removeNotValidButton()->isEnabled());
    EXPECT_EQ(dialog->table()->model()->index(1, 8).data(Qt::ToolTipRole).toString(), QStringLiteral("姓名不能为空"));
    shot(QStringLiteral("customer_import_rows_1318"));
    // At 1318 px the nine columns show whole: phones, birthdays and the delete column.
    QTableView *table = dialog->table();
    const QFontMetrics metrics(table->font());
    EXPECT_GE(table->columnWidth(3), metrics.horizontalAdvance(QStringLiteral("13312345000")));
    EXPECT_GE(table->columnWidth(4), metrics.horizontalAdvance(QStringLiteral("1990-05-06")));
    EXPECT_GE(table->horizontalHeader()->sectionSize(7), metrics.horizontalAdvance(QStringLiteral("颜色标记")));
    EXPECT_LE(table->columnViewportPosition(9) + table->columnWidth(9), table->viewport()->width());
    page->resize(1920, 1080);
    shot(QStringLiteral("customer_import_rows_1920"));

    faults().add(QStringLiteral("/customer/create"), Fault::delay(300));
    dialog->controller()->importOrPause([](bool) {});
    EXPECT_FALSE(dialog->backButton()->isEnabled());
    EXPECT_FALSE(dialog->removeNotValidButton()->isEnabled());
    EXPECT_EQ(dialog->importButton()->text(), QStringLiteral("暂停导入"));
    ASSERT_TRUE(waitFor([&] { return dialog->controller()->actionStatus() == CustomerBatchEnterController::ActionStatus::none; }, 20000));
    EXPECT_EQ(dialog->controller()->importedCount(), 16);
    EXPECT_TRUE(dialog->backButton()->isEnabled());
    shot(QStringLiteral("customer_import_done_1920"));
}

TEST_F(ImportFlow, TheTemplateOnTheCdnReadsAndPassesTheCheck)
{
    signInAsMain();
    const HttpAnswer answer = get(QStringLiteral("/cdn/") + QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("批量上传客户模板.xlsx"))));
    ASSERT_EQ(answer.status, 200);
    const QString path = dir.filePath(QStringLiteral("模板.xlsx"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(answer.body);
    file.close();
    CustomerBatchEnterController controller;
    EXPECT_EQ(check(controller, path).code, QStringLiteral("0000"));
    ASSERT_EQ(controller.rows().size(), 2);
    EXPECT_EQ(controller.rows().at(1).birthdayStr, QStringLiteral("1990-5-6"));
    EXPECT_EQ(controller.allForImportCount(), 2);
}

} // namespace
