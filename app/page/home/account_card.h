#pragma once

#include "model/photog.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace vantrel {

// The account at the top of the home page's side pane: an empty box until
// the account is loaded; a round avatar alone while the pane is narrow; a
// card with the studio (and, for a staff member, the member and the role
// names) and the user-menu button while it is wide.
class AccountCard : public QWidget
{
    Q_OBJECT
public:
    struct Actions
    {
        // Opens the user menu next to the given view.
        std::function<void(QWidget *target)> userMenu;
        // A staff member's avatar or name was pressed.
        std::function<void()> staffInfo;
    };

    static constexpr int wideWidth = 235;

    AccountCard(std::shared_ptr<Photog> photog, bool expanded, Actions actions, QWidget *parent = nullptr);

    // The view that opens the user menu (the avatar alone, or the chevron).
    QWidget *userMenuButton() const { return _menuButton; }
    // The staff member's avatar and name (nullptr for the main account).
    QWidget *staffButton() const { return _staffButton; }
    bool isPlaceholder() const { return !_photog; }

    // The studio's avatar as the card requests it, whatever size it is drawn at.
    static QWidget *studioAvatar(const Photog &photog, int diameter, QWidget *context);

private:
    void _buildCompact();
    void _buildWide();

    std::shared_ptr<Photog> _photog;
    Actions _actions;
    QWidget *_menuButton = nullptr;
    QWidget *_staffButton = nullptr;
};

} // namespace vantrel
