#pragma once

#include "widget/number_box/my_number_box.h"

namespace vantrel {

// A pixel count in units of ten thousand ("万像素"), stepped by one million
// pixels (100).
class PhotoSizeBox : public MyNumberBox
{
    Q_OBJECT
public:
    PhotoSizeBox(int value, int min, int max, OnChanged onChanged, QWidget *parent = nullptr);
};

} // namespace vantrel
