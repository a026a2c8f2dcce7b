#pragma once

#include <QPointer>
#include <QSize>

#include <QWidget>

namespace vantrel {

// The window-size facility: the limits the user can resize the window to.
class WindowSizeLimits
{
public:
    explicit WindowSizeLimits(QWidget *window);
    virtual ~WindowSizeLimits();

    void setMinimumSize(const QSize &size);
    QSize minimumSize() const;
    // An empty size lifts the limit.
    void setMaximumSize(const QSize &size);
    QSize maximumSize() const;

private:
    QPointer<QWidget> _window;
};

} // namespace vantrel
