#pragma once

// Helpers of the widget tests: the dark theme once per run, and shots of
// controls as PNG files under the build folder for checking by eye.
#include <QString>

#include <functional>

class QWidget;
class QImage;

namespace vantrel::test {

void applyDarkTheme();
// Renders the widget (shown offscreen at its size) into <output>/widget/<name>.png
// and answers the picture.
QImage saveShot(QWidget *widget, const QString &name);
QString outputDir();
// Runs the event loop until the condition holds; false when it did not in time.
bool waitUntil(const std::function<bool()> &condition, int milliseconds = 3000);

} // namespace vantrel::test
