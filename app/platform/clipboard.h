#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace vantrel {

// The system clipboard: text and PNG images.
class Clipboard
{
public:
    virtual ~Clipboard();
    virtual void setText(const QString &text) = 0;
    virtual QString text() const = 0;
    // Puts the image on the clipboard as PNG (and as a plain image).
    virtual void setImage(const QImage &image) = 0;
    // PNG bytes; false when they are not a readable PNG (the clipboard stays as it was).
    virtual bool setPng(const QByteArray &png) = 0;
    // A null image when the clipboard holds none.
    virtual QImage image() const = 0;
};

} // namespace vantrel
