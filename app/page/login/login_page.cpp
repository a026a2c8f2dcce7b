#include "page/login/login_page.h"

namespace vantrel {

LoginPage::LoginPage(QWidget *parent)
    : QWidget(parent)
{
}

LoginPage::~LoginPage() = default;

} // namespace vantrel
