/*
 * A number box stepping by 1 with "张" after the number: 9 shows as "9张".
 */
#include "widget/number_box/photo_number_box.h"

namespace vantrel {

PhotoNumberBox::PhotoNumberBox(int value, int min, int max, OnChanged onChanged, QWidget *parent)
    : MyNumberBox(value, min, max, std::move(onChanged), QStringLiteral("张"), 1, parent)
{
}

} // namespace vantrel
