#pragma once

#include "widget/number_box/my_number_box.h"

namespace vantrel {

// A count of photos, shown with "张".
class PhotoNumberBox : public MyNumberBox
{
    Q_OBJECT
public:
    PhotoNumberBox(int value, int min, int max, OnChanged onChanged, QWidget *parent = nullptr);
};

} // namespace vantrel
