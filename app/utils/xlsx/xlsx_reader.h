#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace vantrel {

// Reads the cell values of an XLSX workbook held in memory. The bytes are
// untrusted: the archive, its parts and every cell are bounded, and a file
// that breaks any rule is refused whole; nothing half read comes back.
class XlsxReader
{
public:
    enum class Kind {
        text,    // a shared, inline or formula-less "str" text
        number,  // `value` is the decimal text as stored
        boolean, // `value` is "0" or "1"
        error,   // `value` is the error text, e.g. "#DIV/0!"
        formula, // any cell with a formula; `value` holds its cached result
        date,    // an ISO date cell (t="d")
    };

    struct Cell
    {
        int column = 0; // 0 for A
        Kind kind = Kind::text;
        QString value;
        bool dateStyle = false; // a number shown through a date or time format
    };

    struct Row
    {
        int number = 0; // 1 for the sheet's first row
        QList<Cell> cells; // by column, empty cells left out
    };

    struct Sheet
    {
        QString name;
        QList<Row> rows; // rows with at least one cell, up to `maxRow`
        int ignoredRows = 0; // rows past `maxRow` that held a value
    };

    enum class Failure { none, tooLarge, corrupt };

    struct Limits
    {
        qint64 maxFileBytes = 1 << 20;
        int maxEntries = 256;
        qint64 maxInflatedBytes = 64LL << 20; // all parts together, counted while inflating
        int maxCellChars = 32767;
        int maxRow = 1048576; // later rows are counted, not kept
        int maxColumns = 16384; // later columns are skipped
    };

    struct Book
    {
        Failure failure = Failure::none;
        QString detail; // for the debug output: which rule the file broke
        QList<Sheet> sheets; // in the workbook's order; empty on failure
    };

    static Book read(const QByteArray &bytes, const Limits &limits);

    // The user's text for a failure ("" for none).
    static QString failureText(Failure failure);
    // True when a number format code shows a date or time.
    static bool isDateFormat(int numFmtId, const QString &formatCode);
    // An exact integer's decimal digits ("1.38E+10" gives "13800000000"),
    // else "" (fractions, non-numbers, more than 18 digits).
    static QString integerText(const QString &number);
    // "A" gives 0, "AB" 27; -1 for anything else or past XFD.
    static int columnIndex(QStringView letters);
};

} // namespace vantrel
