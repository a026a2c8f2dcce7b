#pragma once

// Helpers of the widget tests: the dark theme once per run, and shots of
// controls as PNG files under the build folder for checking by eye.
#include "support/wait.h"

#include <QString>

class QWidget;
class QImage;

namespace vantrel::test {

void applyDarkTheme();
// Renders the widget (shown offscreen at its size) into <output>/widget/<name>.png
// and answers the picture.
QImage saveShot(QWidget *widget, const QString &name);
QString outputDir();

} // namespace vantrel::test
