#pragma once

// Info bars go by themselves when their time runs out. On a busy machine a
// test may look for a notice only after it has gone, although it was on the
// screen for its whole time. The recorder notes each bar as it is painted,
// so that such a notice still counts as shown.

#include <QStringList>

class QWidget;

namespace vantrel {
class InfoBar;
}

namespace vantrel::test {

// Starts noting painted bars for the rest of the process (the tests' main).
void recordPaintedBars();

// The bars painted in `root`'s window since they were last taken, under
// `root` while they lived, "title|content" each, in the order they were first
// painted; each is marked taken. Bars that were never painted are not here.
QStringList takePaintedBars(const QWidget *root);

// Marks a living bar taken, so that takePaintedBars leaves it out.
void markBarTaken(const InfoBar *bar);

} // namespace vantrel::test
