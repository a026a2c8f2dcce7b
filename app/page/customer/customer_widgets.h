#pragma once

#include <QColor>
#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace vantrel {

// The small pieces the customer screens build alike.
// A label in the theme's font of that pixel size and colour (white by default).
QLabel *customerLabel(const QString &text, QWidget *parent, const QColor &color = QColor(), int pixelSize = 14,
                      bool bold = false);
// A button 34 pixels high; the accent one filled green with black text.
QPushButton *customerButton(const QString &text, bool accent, QWidget *parent);
// A flat accent-coloured text link.
QPushButton *customerLink(const QString &text, QWidget *parent);

} // namespace vantrel
