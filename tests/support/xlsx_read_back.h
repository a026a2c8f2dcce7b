#pragma once

// Reads a written workbook back for the tests: the parts of the archive
// (libzip) and, from the first sheet, every cell with its kind, text (a
// formula's computed value), formula and format.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace vantrel {

struct XlsxReadCell
{
    QString text;
    QString kind; // "s" string (shared or in place), "n" number, "f" formula, "" blank
    QString formula;
    int style = 0;
};

struct XlsxBook
{
    QMap<QString, XlsxReadCell> cells;
    QList<double> fontSizes;        // by font index
    QStringList fontColors;         // by font index
    QList<bool> fontBold;           // by font index
    QStringList fills;              // by fill index, the fgColor rgb
    QList<std::pair<int, int>> xfs; // cellXfs: (fontId, fillId)
    QMap<int, double> columnWidths; // by column from 0
    bool hasColumnWidths = false;

    double fontSize(const QString &ref) const { return fontSizes.value(xfs.value(cells.value(ref).style).first); }
    QString fontColor(const QString &ref) const { return fontColors.value(xfs.value(cells.value(ref).style).first); }
    bool bold(const QString &ref) const { return fontBold.value(xfs.value(cells.value(ref).style).first); }
    QString fill(const QString &ref) const { return fills.value(xfs.value(cells.value(ref).style).second); }
};

class XlsxReadBack
{
public:
    // One part of the archive, "" when absent.
    static QByteArray part(const QString &path, const char *name);
    static XlsxBook read(const QString &path);
};

} // namespace vantrel
