/*
 * Shows the running version above a button that asks for a version check, with a red dot on the
 * button while an update is known. A click only starts the check through HomeController. The page
 * redraws name and dot whenever that controller signals a change, and once at construction for
 * what is already known.
 */
#include "page/setting/version_setting.h"

#include "controller/home/home_controller.h"
#include "widget/theme.h"
#include "page/setting/version_check.h"
#include "platform/key_value_store.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace vantrel {

VersionSetting::VersionSetting(QWidget *parent) : QWidget(parent)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(40, 40, 40, 40);
    column->setSpacing(0);
    column->addStretch(1);
    _running = Theme::label(QString());
    _running->setAlignment(Qt::AlignCenter);
    column->addWidget(_running);
    column->addSpacing(20);

    _check = new QPushButton(QStringLiteral("检查更新"));
    _check->setFixedSize(150, 36);
    _check->setCursor(Qt::PointingHandCursor);
    _dot = new QWidget(_check);
    _dot->setFixedSize(8, 8);
    // Placed by hand, outside the layout: on the 150 wide button the dot spans 136 to 144, leaving
    // 6 pixels at the right.
    _dot->move(_check->width() - 14, 6);
    _dot->setAttribute(Qt::WA_StyledBackground);
    _dot->setAttribute(Qt::WA_TransparentForMouseEvents);
    _dot->setStyleSheet(Theme::fillStyle(Theme::error(), 4));
    column->addWidget(_check, 0, Qt::AlignHCenter);
    column->addStretch(2);

    connect(_check, &QPushButton::clicked, this, [] {
        if (HomeController *home = HomeController::find())
            home->checkVersion(false);
    });
    if (HomeController *home = HomeController::find())
        connect(home, &HomeController::changed, this, &VersionSetting::_rebuild);
    _rebuild();
}

// isHidden() holds the dot's own state, so the answer is right even while the page is off screen.
bool VersionSetting::showsDot() const { return !_dot->isHidden(); }

void VersionSetting::_rebuild()
{
    _running->setText(QStringLiteral("当前版本：") + VersionCheck::runningName(KeyValueStore::shared()));
    _dot->setVisible(VersionCheck::hasUpdate());
}

} // namespace vantrel
