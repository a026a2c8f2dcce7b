/*
 * Gives the wallet tests a route to the merchant application page and screenshots at one or two
 * window sizes.
 */
#include "wallet_fixture.h"

#include "page/auth/auth_page.h"
#include "page/wallet/wallet_pane.h"

namespace vantrel::standin {

void WalletScreenFixture::addRoutes(Router &router)
{
    router.addRoute(AuthPage::routeName(), QStringLiteral("/auth"), [](const QVariantMap &) { return new AuthPage; });
}

void WalletScreenFixture::shoot(const QString &name, bool bothSizes)
{
    const QList<QSize> sizes = bothSizes ? ScreenFixture::bothSizes() : QList<QSize>{QSize(1318, 720)};
    // Tests set a pane's geometry by hand, so the callback fits it to the page again.
    shootWindow(QStringLiteral("wallet"), name, sizes, [this] {
        for (WalletPane *pane : page->findChildren<WalletPane *>())
            pane->setGeometry(page->rect());
    });
}

} // namespace vantrel::standin
