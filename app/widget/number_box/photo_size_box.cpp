/*
 * A number box stepping by 100: up from 1200 shows "1300万像素" if the maximum allows.
 */
#include "widget/number_box/photo_size_box.h"

namespace vantrel {

PhotoSizeBox::PhotoSizeBox(int value, int min, int max, OnChanged onChanged, QWidget *parent)
    : MyNumberBox(value, min, max, std::move(onChanged), QStringLiteral("万像素"), 100, parent)
{
}

} // namespace vantrel
