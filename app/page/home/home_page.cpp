#include "page/home/home_page.h"

namespace vantrel {

HomePage::HomePage(QWidget *parent)
    : QWidget(parent)
{
}

HomePage::~HomePage() = default;

} // namespace vantrel
