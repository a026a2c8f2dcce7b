/*
 * Checks widget geometry and text for screen tests, giving an empty string on success and
 * otherwise a message naming the widgets at fault. The text checks first reduce a label to the
 * text it displays, then measure it or lay it out. The placement checks translate widgets into the
 * coordinates of a common ancestor through `rectIn` and compare the rectangles there.
 */
#include "support/layout_checks.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QGlyphRun>
#include <QLabel>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextLayout>
#include <QWidget>

namespace vantrel::test {

namespace {

QString layoutName(const QWidget *widget)
{
    if (!widget)
        return QStringLiteral("(none)");
    QString name = QString::fromLatin1(widget->metaObject()->className());
    if (!widget->objectName().isEmpty())
        name += QLatin1Char('#') + widget->objectName();
    // Only the first 40 characters are quoted, which keeps messages short.
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        name += QStringLiteral(" \"%1\"").arg(label->text().left(40));
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        name += QStringLiteral(" \"%1\"").arg(button->text().left(40));
    return name;
}

// What a label shows of its text: rich text without its markup.
QString labelShownText(const QLabel *label)
{
    // AutoText labels are judged by Qt's own guess, so tags count as markup only where Qt would
    // take them so.
    const bool rich = label->textFormat() == Qt::RichText
                      || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
    return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
}

} // namespace

std::string textCut(const QWidget *widget)
{
    if (const auto *label = qobject_cast<const QLabel *>(widget)) {
        // A wrapping label can continue on another line, so its width alone proves nothing.
        if (label->wordWrap() || label->text().isEmpty())
            return {};
        const QString shown = labelShownText(label);
        const int needed = label->fontMetrics().horizontalAdvance(shown);
        // The contents rectangle leaves out the frame but not the label's margin, which applies on
        // both sides: 100 wide with a margin of 4 leaves 92, so a text of 92 passes and one of 93
        // is reported.
        const int room = label->contentsRect().width() - 2 * label->margin();
        if (needed > room)
            return QStringLiteral("%1: text %2 wide in %3").arg(layoutName(widget)).arg(needed).arg(room).toStdString();
        return {};
    }
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget)) {
        if (button->text().isEmpty())
            return {};
        // The size hint includes the style's padding, so a button can be reported even when its
        // bare text would fit.
        const int needed = button->sizeHint().width();
        if (needed > button->width())
            return QStringLiteral("%1: needs %2, is %3 wide").arg(layoutName(widget)).arg(needed).arg(button->width()).toStdString();
    }
    return {};
}

std::string textInBoxes(const QWidget *widget)
{
    QString shown;
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        shown = labelShownText(label);
    else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        shown = button->text();
    shown.replace(QLatin1Char('\n'), QLatin1Char(' '));
    if (shown.isEmpty())
        return {};
    // Laid out as the widget draws it, a character no font has comes out as
    // glyph 0, the font's "missing" glyph.
    QTextLayout layout(shown, widget->font());
    layout.beginLayout();
    // With no width set, this one line takes the whole text, so no character is left out of the
    // glyph runs.
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    for (const QGlyphRun &run : runs)
        if (run.glyphIndexes().contains(0))
            return QStringLiteral("%1: a character in no font").arg(layoutName(widget)).toStdString();
    return {};
}

QRect rectIn(const QWidget *widget, const QWidget *outer)
{
    return QRect(widget->mapTo(outer, QPoint(0, 0)), widget->size());
}

std::string outside(const QWidget *inner, const QWidget *outer)
{
    if (!inner || !outer)
        return "missing widget";
    // Must come before the rectangle is computed, since `mapTo` needs `outer` to be an ancestor.
    if (!outer->isAncestorOf(inner))
        return QStringLiteral("%1 is not inside %2").arg(layoutName(inner), layoutName(outer)).toStdString();
    // Judged relative to `outer`, so a test need not have shown `outer` itself.
    if (!inner->isVisibleTo(outer))
        return QStringLiteral("%1 is not shown").arg(layoutName(inner)).toStdString();
    const QRect r = rectIn(inner, outer);
    // Shared edges count as inside: in an `outer` 100 wide, a widget at x = 60 may be 40 wide but
    // not 41.
    if (!outer->rect().contains(r))
        return QStringLiteral("%1 at (%2,%3 %4x%5) outside %6 (%7x%8)")
            .arg(layoutName(inner))
            .arg(r.x())
            .arg(r.y())
            .arg(r.width())
            .arg(r.height())
            .arg(layoutName(outer))
            .arg(outer->width())
            .arg(outer->height())
            .toStdString();
    return {};
}

std::string overlapping(const QList<const QWidget *> &widgets, const QWidget *outer)
{
    // Starting `j` after `i` compares each pair once. Entries must be non-null and lie under
    // `outer`, as nothing here checks it.
    for (qsizetype i = 0; i < widgets.size(); ++i)
        for (qsizetype j = i + 1; j < widgets.size(); ++j) {
            const QWidget *a = widgets[i];
            const QWidget *b = widgets[j];
            // A child normally lies over its parent, so nested pairs are not counted as overlaps.
            if (!a->isVisibleTo(outer) || !b->isVisibleTo(outer) || a->isAncestorOf(b) || b->isAncestorOf(a))
                continue;
            // Widgets that only touch pass: one spanning x = 0 to 49 does not intersect one
            // starting at 50.
            if (rectIn(a, outer).intersects(rectIn(b, outer)))
                return (layoutName(a) + QStringLiteral(" / ") + layoutName(b)).toStdString();
        }
    return {};
}

} // namespace vantrel::test
