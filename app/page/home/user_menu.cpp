/*
 * Builds the account menu from the stored account, choosing the entries by its staff flag and
 * wiring each to the caller's callback.
 */
#include "page/home/user_menu.h"

#include "model/photog.h"

namespace vantrel {

QList<MenuFlyoutItem> UserMenu::items(const Photog *stored, const Actions &actions)
{
    QList<MenuFlyoutItem> items;
    // The null test comes first, so a missing account gets the main account's entries.
    if (!stored || !stored->staff) {
        items << MenuFlyoutItem::entry(QStringLiteral("编辑资料"), actions.editProfile)
              << MenuFlyoutItem::entry(QStringLiteral("商户认证"), actions.merchantVerification);
    } else {
        items << MenuFlyoutItem::entry(QStringLiteral("账号信息"), actions.accountInfo);
    }
    items << MenuFlyoutItem::separator() << MenuFlyoutItem::entry(QStringLiteral("退出登录"), actions.signOut);
    return items;
}

} // namespace vantrel
