#pragma once

// What a person can see of the feedback widgets: an info bar or a dialog
// counts only when it is shown (itself and every widget up to its window),
// lies on the page on top of the router (a page beneath is not seen, even
// when it is not hidden) and at least partly inside its window.

#include <QList>
#include <QString>
#include <QStringList>

class QWidget;

namespace vantrel {
class InfoBar;
}

namespace vantrel::test {

// True when the widget can be seen as above.
bool seenByUser(const QWidget *widget);

// The info bars under `root` (its window when null) that can be seen, in
// the order they were made.
QList<InfoBar *> seenInfoBars(const QWidget *root);

// As seenInfoBars, "title|content" each.
QStringList seenInfoBarTexts(const QWidget *root);

// The loading dialogs under `root` that can be seen.
int seenLoadingDialogs(const QWidget *root);

} // namespace vantrel::test
