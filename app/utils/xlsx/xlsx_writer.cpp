/*
 * Turns sheets held in memory into an .xlsx file through libxlsxwriter, whose functions are looked
 * up at run time. A caller registers looks with format(), passes the returned indexes along with
 * its cells, and hands the sheets to write(). That reserves a temporary file, has xlsxWriteTo fill
 * it, and renames it over the target or removes it. The asynchronous calls run the same work on a
 * pool thread and post the outcome back to the application's thread. The loaded function table is
 * the only state the writes share here.
 */
#include "utils/xlsx/xlsx_writer.h"

#include "platform/background_work.h"
#include "platform/runtime_library.h"
#include "utils/file/file_failure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QStringEncoder>
#include <QTemporaryFile>

#include <xlsxwriter.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace vantrel {

// Cells keep the returned index, so entries of `formats` must not be reordered or removed
// afterwards. Asking for bold, then wrap, then bold again gives 0, 1, 0.
int XlsxSheet::format(const XlsxFormat &format)
{
    const qsizetype found = formats.indexOf(format);
    if (found >= 0)
        return int(found);
    formats.append(format);
    return int(formats.size() - 1);
}

void XlsxSheet::setText(int row, int column, const QString &text, int format)
{
    // The library takes C strings: a NUL would end the cell there.
    cells.append(XlsxCell{row, column, QString(text).remove(QChar(u'\0')), std::nullopt, {}, format});
}

void XlsxSheet::setNumber(int row, int column, double value, int format)
{
    // With no formula and a number present, xlsxWriteTo takes its number branch, even for 0.
    cells.append(XlsxCell{row, column, {}, value, {}, format});
}

void XlsxSheet::setFormula(int row, int column, const QString &formula, double result, int format)
{
    // The result travels in `number`, which is why xlsxWriteTo has to test the formula before the
    // number. An empty formula therefore ends up as a plain number.
    cells.append(XlsxCell{row, column, {}, result, formula, format});
}

void XlsxSheet::setColumnWidth(int column, double width)
{
    // Widths are not merged: for a column set twice, both entries reach the library in this order,
    // the later one last.
    columnWidths.append({column, width});
}

namespace {

// The spreadsheet library's functions this writer calls.
struct XlsxLibrary
{
    // decltype takes each signature from the library's header without calling the function, so
    // these pointers match the declarations and need no link to the library.
    decltype(&::format_set_bg_color) format_set_bg_color = nullptr;
    decltype(&::format_set_bold) format_set_bold = nullptr;
    decltype(&::format_set_font_color) format_set_font_color = nullptr;
    decltype(&::format_set_font_name) format_set_font_name = nullptr;
    decltype(&::format_set_font_scheme) format_set_font_scheme = nullptr;
    decltype(&::format_set_font_size) format_set_font_size = nullptr;
    decltype(&::format_set_pattern) format_set_pattern = nullptr;
    decltype(&::format_set_text_wrap) format_set_text_wrap = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_write_blank) worksheet_write_blank = nullptr;
    decltype(&::worksheet_write_formula_num) worksheet_write_formula_num = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
};

// The library, opened by the first workbook written; nothing when it
// cannot be.
const XlsxLibrary *xlsxLibrary()
{
    // A static local is initialised once even when several threads arrive together, so concurrent
    // writes share one load. A failed load is kept as well: later calls get the same empty result
    // without trying again.
    static const std::optional<XlsxLibrary> library =
        RuntimeLibrary::load<XlsxLibrary>(VANTREL_XLSXWRITER_SONAME, [](RuntimeLibrary &opened, XlsxLibrary &functions) {
            // The compiler cannot check the names in quotes. A new library function needs both a
            // field above and a line here, with the same name.
            opened.bind(functions.format_set_bg_color, "format_set_bg_color");
            opened.bind(functions.format_set_bold, "format_set_bold");
            opened.bind(functions.format_set_font_color, "format_set_font_color");
            opened.bind(functions.format_set_font_name, "format_set_font_name");
            opened.bind(functions.format_set_font_scheme, "format_set_font_scheme");
            opened.bind(functions.format_set_font_size, "format_set_font_size");
            opened.bind(functions.format_set_pattern, "format_set_pattern");
            opened.bind(functions.format_set_text_wrap, "format_set_text_wrap");
            opened.bind(functions.lxw_strerror, "lxw_strerror");
            opened.bind(functions.workbook_add_format, "workbook_add_format");
            opened.bind(functions.workbook_add_worksheet, "workbook_add_worksheet");
            opened.bind(functions.workbook_close, "workbook_close");
            opened.bind(functions.workbook_new_opt, "workbook_new_opt");
            opened.bind(functions.worksheet_set_column, "worksheet_set_column");
            opened.bind(functions.worksheet_write_blank, "worksheet_write_blank");
            opened.bind(functions.worksheet_write_formula_num, "worksheet_write_formula_num");
            opened.bind(functions.worksheet_write_number, "worksheet_write_number");
            opened.bind(functions.worksheet_write_string, "worksheet_write_string");
        });
    // Points into the static, so the table stays valid for later writes too.
    return library ? &*library : nullptr;
}

// Returns null for a plain look, which the library's write calls accept as "no format". Otherwise
// the workbook owns the result and frees it on closing, so callers must not.
lxw_format *xlsxMakeFormat(const XlsxLibrary &lib, lxw_workbook *workbook, const XlsxFormat &look)
{
    if (look.isPlain())
        return nullptr;
    lxw_format *format = lib.workbook_add_format(workbook);
    if (look.title) {
        lib.format_set_font_name(format, "Calibri Light");
        lib.format_set_font_scheme(format, "major");
        lib.format_set_font_size(format, 18);
        lib.format_set_font_color(format, 0x44546A);
    }
    if (look.bold)
        lib.format_set_bold(format);
    if (look.wrap)
        lib.format_set_text_wrap(format);
    if (look.fill) {
        lib.format_set_pattern(format, LXW_PATTERN_SOLID);
        // Drops the top byte, so a colour that carries alpha still fits the library's RGB value:
        // 0xFF336699 becomes 0x336699.
        lib.format_set_bg_color(format, lxw_color_t(*look.fill & 0xFFFFFFu));
    }
    return format;
}

// The user's words for the library's error; `systemError` is errno as the
// library left it, `folder` the target's folder.
XlsxWriter::Outcome xlsxFailed(const XlsxLibrary &lib, lxw_error error, int systemError, const QString &folder)
{
    FileFailure failure = FileFailure::writeFailed;
    // The listed codes come from what the sheets contain, such as an overlong string or a sheet
    // name already in use, so errno is not consulted for them. Every other code is judged by errno
    // and the folder.
    switch (error) {
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
    case LXW_ERROR_WORKSHEET_MAX_NUMBER_URLS_EXCEEDED:
    case LXW_ERROR_MAX_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_128_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_255_STRING_LENGTH_EXCEEDED:
    case LXW_ERROR_SHEETNAME_LENGTH_EXCEEDED:
    case LXW_ERROR_INVALID_SHEETNAME_CHARACTER:
    case LXW_ERROR_SHEETNAME_START_END_APOSTROPHE:
    case LXW_ERROR_SHEETNAME_ALREADY_USED:
        failure = FileFailure::sheetTooLarge;
        break;
    default:
        failure = FileFailures::ofWrite(systemError, folder);
        break;
    }
    return {false, FileFailures::text(failure), failure, QString::fromUtf8(lib.lxw_strerror(error))};
}

// The workbook at `file`: every sheet, every cell. The first error stops it.
XlsxWriter::Outcome xlsxWriteTo(const XlsxLibrary &lib, const QList<XlsxSheet> &sheets, const QByteArray &file, const QByteArray &tmpdir,
                                const QString &folder)
{
    lxw_workbook_options options{};
    // The C struct wants a non-const pointer. The bytes belong to the caller's array, which lives
    // until this function returns.
    options.tmpdir = const_cast<char *>(tmpdir.constData());
    // Each row goes to disk once the next one starts: memory stays flat for
    // long sheets, and strings are written in place, with no shared table.
    // The cells are therefore written in row order (see below).
    options.constant_memory = LXW_TRUE;
    // Cleared first, so that a value left by some earlier call is not reported as the reason for
    // this failure.
    errno = 0;
    lxw_workbook *workbook = lib.workbook_new_opt(file.constData(), &options);
    if (!workbook)
        return xlsxFailed(lib, LXW_ERROR_CREATING_XLSX_FILE, errno, folder);
    lxw_error error = LXW_NO_ERROR;
    for (const XlsxSheet &sheet : sheets) {
        const QByteArray name = sheet.name.toUtf8();
        // A null name lets the library number the sheet itself (Sheet1, Sheet2). `name` is a local
        // because the pointer must stay valid during the call.
        lxw_worksheet *worksheet = lib.workbook_add_worksheet(workbook, name.isEmpty() ? nullptr : name.constData());
        // A null worksheet brings no error code, so one is chosen here. The break still leads to
        // workbook_close below.
        if (!worksheet) {
            error = LXW_ERROR_SHEETNAME_ALREADY_USED;
            break;
        }
        // Runs parallel to sheet.formats, with null standing for plain looks, so that a cell's
        // index fits both lists. Skipping the plain ones would shift the styles of the cells after
        // them.
        QList<lxw_format *> formats;
        for (const XlsxFormat &look : sheet.formats)
            formats.append(xlsxMakeFormat(lib, workbook, look));
        // First and last column are the same, so each entry sets one column. The check keeps a
        // later success from overwriting the first error.
        for (const auto &[column, width] : sheet.columnWidths)
            if (error == LXW_NO_ERROR)
                error = lib.worksheet_set_column(worksheet, lxw_col_t(column), lxw_col_t(column), width, nullptr);
        // A row left behind is closed: every cell of it must come before the next.
        QList<const XlsxCell *> ordered;
        // Sorting moves these pointers rather than whole cells with their strings. They stay valid
        // because the sheet is const and outlives the loop.
        ordered.reserve(sheet.cells.size());
        for (const XlsxCell &cell : sheet.cells)
            ordered.append(&cell);
        const auto byRow = [](const XlsxCell *a, const XlsxCell *b) { return a->row < b->row; };
        // One buffer for every cell's UTF-8, grown as needed.
        QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
        QByteArray buffer;
        const auto utf8Text = [&](const QString &text) {
            // Room for the longest possible encoding plus the closing NUL, which goes where the
            // encoder stopped: for "abc", at index 3. The returned pointer holds only until the
            // next call, which reuses the buffer.
            buffer.resize(utf8.requiredSpace(text.size()) + 1);
            *utf8.appendToBuffer(buffer.data(), text) = '\0';
            return buffer.constData();
        };
        // Sheets filled row by row skip the sort. Otherwise rows 0, 2, 1 become 0, 1, 2, and the
        // stable sort keeps the order of adding within a row, so of two entries for one cell the
        // later is still written last.
        if (!std::is_sorted(ordered.begin(), ordered.end(), byRow))
            std::stable_sort(ordered.begin(), ordered.end(), byRow);
        for (const XlsxCell *each : std::as_const(ordered)) {
            if (error != LXW_NO_ERROR)
                break;
            const XlsxCell &cell = *each;
            // An index outside the list, including the default -1, gives an unstyled cell instead
            // of reading past the end.
            lxw_format *format = cell.format >= 0 && cell.format < formats.size() ? formats.at(cell.format) : nullptr;
            // The order of the tests matters: formula, then number, then text. A formula cell also
            // holds a number, its result; when that is absent, 0 is written as the computed value.
            if (!cell.formula.isEmpty()) {
                const QByteArray formula = cell.formula.toUtf8();
                error = lib.worksheet_write_formula_num(worksheet, lxw_row_t(cell.row), lxw_col_t(cell.column),
                                                    formula.constData(), format, cell.number.value_or(0));
            } else if (cell.number) {
                error = lib.worksheet_write_number(worksheet, lxw_row_t(cell.row), lxw_col_t(cell.column), *cell.number,
                                               format);
            } else if (cell.text.isEmpty()) {
                // An empty text is no string; a styled empty cell keeps its look.
                if (format)
                    error = lib.worksheet_write_blank(worksheet, lxw_row_t(cell.row), lxw_col_t(cell.column), format);
            } else {
                error = lib.worksheet_write_string(worksheet, lxw_row_t(cell.row), lxw_col_t(cell.column),
                                               utf8Text(cell.text), format);
            }
        }
        // Leaves the sheet loop too; the next sheet would otherwise overwrite the error.
        if (error != LXW_NO_ERROR)
            break;
    }
    // Closing writes out the file and frees the workbook, so it must run after a failed cell as
    // well. errno is saved at once, before another call can change it, and an error from the cells
    // takes precedence over one from closing.
    errno = 0;
    const lxw_error closed = lib.workbook_close(workbook);
    const int systemError = errno;
    if (error == LXW_NO_ERROR)
        error = closed;
    if (error != LXW_NO_ERROR)
        return xlsxFailed(lib, error, systemError, folder);
    return {true, {}, FileFailure::none, {}};
}

} // namespace

// Blocks until the file is in place or has failed. The steps depend on their order: reserve a
// name, fill the file, set its permissions, rename it.
XlsxWriter::Outcome XlsxWriter::write(const QList<XlsxSheet> &sheets, const QString &path)
{
    const QFileInfo target(path);
    const QString folder = target.absolutePath();
    const XlsxLibrary *library = xlsxLibrary();
    if (!library)
        return {false, FileFailures::text(FileFailure::writeFailed), FileFailure::writeFailed,
                QStringLiteral("the spreadsheet library could not be opened")};
    const XlsxLibrary &lib = *library;
    QString temp;
    {
        // A unique name beside the target, so the final rename stays on one file system.
        QTemporaryFile reserve(folder + QStringLiteral("/.") + target.fileName() + QStringLiteral(".XXXXXX"));
        // The file has to outlive this object, which goes at the end of the block and closes its
        // handle before the library opens the same name. From here on, removing it is up to the
        // code below.
        reserve.setAutoRemove(false);
        errno = 0;
        if (!reserve.open())
            return xlsxFailed(lib, LXW_ERROR_CREATING_XLSX_FILE, errno, folder);
        temp = reserve.fileName();
    }
    Outcome outcome = xlsxWriteTo(lib, sheets, QFile::encodeName(temp), QFile::encodeName(QDir::tempPath()), folder);
    // Permissions are set before the rename, so the target never appears under its final name with
    // the private ones.
    if (outcome.ok) {
        // The reserved name was private to its owner; the export is an ordinary file.
        QFile::setPermissions(temp, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup
                                        | QFileDevice::ReadOther);
        // rename(2) replaces the target in one step.
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
            != 0)
            outcome = xlsxFailed(lib, LXW_ERROR_CREATING_XLSX_FILE, errno, folder);
    }
    // Also covers a failed rename, where the finished temporary file would otherwise stay beside
    // the target.
    if (!outcome.ok)
        QFile::remove(temp);
    return outcome;
}

// The sheets are moved into the task, so the worker has its own list and the caller may go on
// changing or drop the one it passed.
void XlsxWriter::writeAsync(QList<XlsxSheet> sheets, const QString &path, QObject *context,
                            std::function<void(Outcome)> done)
{
    runAsync([sheets = std::move(sheets), path] { return write(sheets, path); }, context, std::move(done));
}

// `done` is called on the application's thread, so the context should live there. Without a
// context the work still runs, but nobody is answered.
void XlsxWriter::runAsync(std::function<Outcome()> work, QObject *context, std::function<void(Outcome)> done)
{
    // Turns null when the context is destroyed, so the task never holds a dangling pointer.
    QPointer<QObject> guard(context);
    BackgroundWork::filePool()->start([work = std::move(work), guard, done = std::move(done)] {
        Outcome outcome = work();
        // The context is looked at on the application's thread only.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, outcome] {
                // Check and call happen in one event on one thread, so a context living there
                // cannot vanish in between.
                if (guard && done)
                    done(outcome);
            },
            Qt::QueuedConnection);
    });
}

} // namespace vantrel
