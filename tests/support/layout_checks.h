#pragma once

// Layout rules a person sees broken at a glance, for screen tests: a text
// cut by its control, a character drawn as an empty box, a control outside
// the frame that should hold it, two controls over each other. Each answers what is wrong (empty when nothing
// is), to be shown by the failing assertion:
//   EXPECT_EQ(textCut(label), "");

#include <QList>
#include <QRect>
#include <QString>

#include <string>

class QWidget;

namespace vantrel::test {

// Why the widget's text does not show whole: a one-line label (plain or rich
// text) whose text is wider than its contents, a button narrower than its
// text and padding ask for. Empty when it fits, or for any other widget.
std::string textCut(const QWidget *widget);

// Why the widget's text (a label's, plain or rich, or a button's) shows a
// character as an empty box: none of the fonts, with the system's fallbacks,
// has a glyph for it. Empty when every character has one, or for any other
// widget.
std::string textInBoxes(const QWidget *widget);

// The widget's rectangle in the coordinates of `outer`, an ancestor.
QRect rectIn(const QWidget *widget, const QWidget *outer);

// Why `inner` is not wholly shown inside `outer` (one of its ancestors): not
// shown, or sticking out of it. Empty when it lies within.
std::string outside(const QWidget *inner, const QWidget *outer);

// The first two of the shown widgets that overlap, as "a / b"; empty when none do.
std::string overlapping(const QList<const QWidget *> &widgets, const QWidget *outer);

} // namespace vantrel::test
