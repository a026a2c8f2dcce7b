#pragma once

#include "cdn/picture_spec.h"

#include <QImage>

namespace vantrel::standin {

// Paints the picture a PictureSpec describes: gradients, shapes and a caption in the look
// of its kind. Needs a QGuiApplication (fonts).
class PicturePainter
{
public:
    static QImage paint(const PictureSpec &spec);

    // A stable number for a text, the same in every run (qHash is seeded).
    static quint32 stableHash(const QString &text);
};

} // namespace vantrel::standin
