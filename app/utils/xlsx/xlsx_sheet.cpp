/*
 * Reads one worksheet part into rows of cells in a single pass over the scanner's tokens. Start
 * tags open a row or cell and set flags, text gathers in one buffer, and end tags settle the cell,
 * then the row. A cell's kind is decided only at its end tag, when its type, formula and value are
 * known. Rows and columns must strictly ascend, so the result is in order without sorting. The
 * cell budget belongs to the caller and carries over from sheet to sheet.
 */
#include "utils/xlsx/xlsx_sheet.h"

#include "utils/xlsx/xlsx_scan.h"

#include <algorithm>
#include <limits>

namespace vantrel::xlsxread {

namespace {

// A cell's kind and value from its type, children and style.
bool xlsxFinishCell(XlsxReader::Cell &cell, std::string_view type, bool formula, bool hasValue,
                    const std::string &value, bool hasInline, const XlsxParts &parts)
{
    using Kind = XlsxReader::Kind;
    if (type == "s" && !formula) {
        if (!hasValue)
            return false;
        // The value is a position in the shared strings: with 3 strings, 0 to 2 are valid and 3
        // refuses the file.
        qint64 index = 0;
        if (!xlsxInteger(value, std::numeric_limits<qint64>::max(), index) || index < 0
            || index >= parts.strings.size())
            xlsxRefuse(Failure::corrupt, QStringLiteral("bad shared string index"));
        cell.kind = Kind::text;
        cell.value = parts.strings.at(qsizetype(index));
        return true;
    }
    cell.value = QString::fromUtf8(value.data(), qsizetype(value.size()));
    // Tested before the remaining types and without asking for a value, so a formula with no
    // cached result is still kept, with an empty value.
    if (formula) {
        cell.kind = Kind::formula;
        return true;
    }
    if (type == "inlineStr") {
        cell.kind = Kind::text;
        return hasInline;
    }
    if (!hasValue)
        return false;
    if (type == "str")
        cell.kind = Kind::text;
    else if (type == "b")
        cell.kind = Kind::boolean;
    else if (type == "e")
        cell.kind = Kind::error;
    else if (type == "d")
        cell.kind = Kind::date;
    else if (type.empty() || type == "n")
        cell.kind = Kind::number;
    else
        xlsxRefuse(Failure::corrupt, QStringLiteral("unknown cell type"));
    return true;
}

// One worksheet's read: the row and the cell under way, and what the sheet
// holds so far.
class XlsxSheetRead
{
public:
    XlsxSheetRead(const XlsxParts &parts, const XlsxReader::Limits &limits, qint64 &cellBudget)
        : _parts(parts), _limits(limits), _cellBudget(cellBudget), _cap(3 * size_t(limits.maxCellChars))
    {
    }

    XlsxReader::Sheet read(XlsxScan &xml)
    {
        for (XlsxScan::Token token; (token = xml.next()) != XlsxScan::done;) {
            if (token == XlsxScan::start) {
                _start(xml);
            } else if (token == XlsxScan::text && _inValue) {
                // One value can arrive in several tokens, split by a comment or CDATA, so the
                // units add up over all of them.
                const qsizetype added = xml.appendText(_value, _cap);
                if (added < 0 || (_units += added) > _limits.maxCellChars)
                    xlsxRefuse(Failure::tooLarge, QStringLiteral("a value past the cell limit"));
            } else if (token == XlsxScan::end && _inData) {
                _end(xml.name());
            }
        }
        return std::move(_sheet);
    }

private:
    void _start(XlsxScan &xml)
    {
        const std::string_view name = xml.name();
        if (name == "sheetData") {
            _inData = true;
        } else if (!_inData) {
            return;
        } else if (name == "row") {
            _startRow(xml);
        } else if (name == "c") {
            _startCell(xml);
        } else if (_inCell && name == "f") {
            _formula = true;
        } else if (_inCell && name == "v") {
            _inValue = _hasValue = true;
        } else if (_inCell && name == "is") {
            _hasInline = true;
            _value.clear();
            // Consumes tokens through the item's own end tag, so _end() never sees that one.
            _units = xlsxStringItem(xml, _limits.maxCellChars, _value);
        }
    }

    void _end(std::string_view name)
    {
        if (name == "v")
            _inValue = false;
        else if (name == "c")
            _endCell();
        else if (name == "row")
            _endRow();
        else if (name == "sheetData")
            _inData = false;
    }

    void _startRow(XlsxScan &xml)
    {
        const std::string_view r = xml.attribute("r");
        qint64 number = _rowNumber + 1;
        // An unreadable number becomes 0, which the check below refuses because _rowNumber is at
        // least 0. Without "r" the row follows the last one: after 7 comes 8.
        if (!r.empty() && !xlsxInteger(r, std::numeric_limits<int>::max(), number))
            number = 0;
        if (number <= _rowNumber || number > 1048576)
            xlsxRefuse(Failure::corrupt, QStringLiteral("row numbers out of order"));
        _rowNumber = int(number);
        _row.number = _rowNumber;
        _row.cells.reserve(std::min(_limits.maxColumns, 16));
        _column = -1;
    }

    void _startCell(XlsxScan &xml)
    {
        // _endRow() resets the number to 0, so this catches cells before, between and after rows.
        if (_row.number == 0)
            xlsxRefuse(Failure::corrupt, QStringLiteral("cell outside a row"));
        const std::string_view ref = xml.attribute("r");
        int at = _column + 1;
        if (!ref.empty()) {
            size_t letters = 0;
            // The 0x20 bit folds ASCII case. For "BC12" the scan stops after 2 letters and
            // xlsxColumn("BC") gives 2 * 26 + 3 - 1 = 54; a reference that starts with a digit
            // gives -1 and is refused.
            while (letters < ref.size() && ((ref[letters] | 0x20) >= 'a' && (ref[letters] | 0x20) <= 'z'))
                ++letters;
            // A letter past ASCII is no column letter either.
            at = letters < ref.size() && static_cast<unsigned char>(ref[letters]) >= 0x80
                     ? -1
                     : xlsxColumn(ref.substr(0, letters));
        }
        if (at <= _column || at < 0 || at >= 16384)
            xlsxRefuse(Failure::corrupt, QStringLiteral("cell references out of order"));
        _column = at;
        _cell = {};
        _cell.column = at;
        // Copied, since the view from attribute() may be overwritten by the next call and the type
        // is needed at the end tag.
        _cellType = xml.attribute("t");
        const std::string_view style = xml.attribute("s");
        if (!style.empty()) {
            qint64 index = 0;
            // Index 0 passes even when the list of styles is empty and then counts as not a date.
            if (!xlsxInteger(style, std::numeric_limits<int>::max(), index) || index < 0
                || (index >= _parts.dateStyles.size() && index > 0))
                xlsxRefuse(Failure::corrupt, QStringLiteral("bad cell style index"));
            _cell.dateStyle = index < _parts.dateStyles.size() && _parts.dateStyles.at(qsizetype(index));
        }
        _inCell = true;
        _formula = _hasValue = _hasInline = _inValue = false;
        _value.clear();
        _units = 0;
    }

    void _endCell()
    {
        _inCell = false;
        // Runs before the cell is finished, so a skipped column costs no budget and doesn't mark
        // its row as holding a value.
        if (_cell.column >= _limits.maxColumns)
            return;
        if (!xlsxFinishCell(_cell, _cellType, _formula, _hasValue, _value, _hasInline, _parts))
            return;
        // Set before the row limit is tested, because _endRow() counts late rows by this flag
        // though their cells are dropped.
        _rowHeldValue = true;
        if (_rowNumber > _limits.maxRow)
            return;
        if (--_cellBudget < 0)
            xlsxRefuse(Failure::tooLarge, QStringLiteral("too many cells"));
        _row.cells.append(std::move(_cell));
    }

    void _endRow()
    {
        if (_rowNumber > _limits.maxRow) {
            if (_rowHeldValue)
                ++_sheet.ignoredRows;
        } else if (!_row.cells.isEmpty()) {
            _sheet.rows.append(std::move(_row));
        }
        // Also renews a row that was moved from; _rowNumber stays, as the next row must exceed it.
        _row = {};
        _rowHeldValue = false;
    }

    const XlsxParts &_parts;
    const XlsxReader::Limits &_limits;
    qint64 &_cellBudget;
    // In bytes: a UTF-16 unit takes at most 3 bytes of UTF-8, so 32767 units need up to 98301 and
    // no text within the unit limit hits this cap.
    const size_t _cap;
    XlsxReader::Sheet _sheet;
    bool _inData = false;
    int _rowNumber = 0;
    int _column = -1;
    XlsxReader::Row _row;
    bool _rowHeldValue = false;

    XlsxReader::Cell _cell;
    std::string _cellType;
    bool _inCell = false, _formula = false, _hasValue = false, _hasInline = false, _inValue = false;
    std::string _value; // the value's text as UTF-8
    qsizetype _units = 0; // and its length in UTF-16 units
};

} // namespace

XlsxReader::Sheet xlsxSheet(XlsxArchive &archive, const QString &path, const XlsxParts &parts,
                            const XlsxReader::Limits &limits, qint64 &cellBudget)
{
    XlsxScan xml(archive.part(path));
    return XlsxSheetRead(parts, limits, cellBudget).read(xml);
}

} // namespace vantrel::xlsxread
