#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace vantrel {

struct ScreenDetails
{
    QString name;
    QRect geometry;          // logical pixels
    QRect availableGeometry; // without the menu bar and the Dock
    double devicePixelRatio = 1.0;
    bool isPrimary = false;
};

// The screens attached to the computer.
class ScreenInfo
{
public:
    virtual ~ScreenInfo();
    virtual QList<ScreenDetails> screens() const = 0;
    virtual ScreenDetails primary() const = 0;
    // The screen showing most of the widget's window (the primary one if none).
    virtual ScreenDetails screenOf(const QWidget *widget) const = 0;
};

} // namespace vantrel
