#pragma once

#include "utils/file/file_failure.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vantrel {

// The look of a cell. A default format leaves the cell unstyled.
struct XlsxFormat
{
    // Like the built-in cell style "Title": an 18 pt heading font in dark
    // blue-grey. Workbooks made here carry no named styles.
    bool title = false;
    bool bold = false;
    bool wrap = false;
    // A solid background, 0xRRGGBB.
    std::optional<quint32> fill;

    bool isPlain() const { return !title && !bold && !wrap && !fill; }
    bool operator==(const XlsxFormat &other) const = default;
};

struct XlsxCell
{
    int row = 0;    // from 0
    int column = 0; // from 0
    QString text;
    std::optional<double> number; // written as a number instead of the text
    // A formula ("=SUM(B2:B11)"), written with `number` as its computed value.
    QString formula;
    int format = -1;              // an index into XlsxSheet::formats, -1 none
};

// One worksheet's content, filled on any thread and written in one go.
class XlsxSheet
{
public:
    explicit XlsxSheet(QString name = {}) : name(std::move(name)) {}

    // The index of the format (an equal one is shared).
    int format(const XlsxFormat &format);
    // Text is always stored as text, also when it looks like a formula or a number.
    void setText(int row, int column, const QString &text, int format = -1);
    void setNumber(int row, int column, double value, int format = -1);
    // A formula and the value it computes to, which readers show without
    // recalculating.
    void setFormula(int row, int column, const QString &formula, double result, int format = -1);
    void setColumnWidth(int column, double width);

    QString name;
    QList<XlsxFormat> formats;
    QList<XlsxCell> cells;
    QList<std::pair<int, double>> columnWidths;
};

// Writes workbooks through libxlsxwriter. The file is made under a
// temporary name in the target's folder and renamed over the target only
// once the workbook closed without error, so a failed write leaves an
// existing file as it was.
class XlsxWriter
{
public:
    struct Outcome
    {
        bool ok = false;
        QString error; // why, in the user's words (FileFailures::text)
        FileFailure failure = FileFailure::none;
        QString detail; // the library's own text, for the log only
    };

    // Blocking; safe on any thread.
    static Outcome write(const QList<XlsxSheet> &sheets, const QString &path);
    // Writes on a worker thread and answers on the context's thread (never
    // once the context is gone).
    static void writeAsync(QList<XlsxSheet> sheets, const QString &path, QObject *context,
                           std::function<void(Outcome)> done);
    // Runs any writing work on a worker thread and answers the same way.
    static void runAsync(std::function<Outcome()> work, QObject *context, std::function<void(Outcome)> done);
};

} // namespace vantrel
