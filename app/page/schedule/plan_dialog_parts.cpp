/*
 * Small building blocks for the plan dialogs: texts for times, prices, packages and participants,
 * a few ready widgets, and the search for the dialog around a body. The functions keep no state.
 * Widgets are returned without a parent, so the caller must place them in a layout or give them
 * one.
 */
#include "page/schedule/plan_dialog_parts.h"

#include "page/schedule/plan_dialogs.h"

#include "controller/main/main_controller.h"
#include "controller/schedule/schedule_util.h"
#include "page/project/project_plan_dialogs.h"
#include "platform/event_bus.h"
#include "platform/events.h"
#include "page/schedule/plan_pickers.h"
#include "utils/common_util.h"
#include "widget/avatar/char_avatar.h"
#include "widget/cached_image/custom_cached_network_image.h"
#include "widget/common_dialog.h"
#include "widget/typing_limit.h"
#include "widget/view_util.h"
#include "widget/theme.h"

#include <algorithm>

#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>

#include <nlohmann/json.hpp>

namespace vantrel {

namespace {

// A priceDiscuss of 1 hides the number whatever price holds: title "A" then reads "A | 价格面议".
QString planDlgComboLine(const ComboSimple &combo)
{
    return combo.title + QStringLiteral(" | ")
           + (combo.priceDiscuss == 1 ? QStringLiteral("价格面议") : ScheduleUtil::yuan(combo.price));
}

} // namespace

// Takes milliseconds since the epoch and prints them in the computer's local time zone.
QString planDlgEnteredText(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms).toString(QStringLiteral("yyyy年MM月dd日  HH:mm"));
}

QString planDlgStarTip(const PlanParticipant &p)
{
    return p.nickname + QStringLiteral("(") + CommonUtil::formatStarMobile(p.mobileNum) + QStringLiteral(")");
}

QWidget *planDlgAvatarOf(const PlanParticipant &p, int size)
{
    QWidget *avatar = nullptr;
    // A main participant gets the network picture cut to a circle; the others get a CharAvatar,
    // which is also given the nickname. Both carry the same tip.
    if (p.isMain == 1) {
        CachedImageOptions image;
        image.url = CommonUtil::scaleImage(p.avatar, 200);
        image.width = size;
        image.height = size;
        image.circular = true;
        avatar = new CustomCachedNetworkImage(image);
    } else {
        avatar = new CharAvatar(p.avatar, p.nickname, size);
    }
    avatar->setToolTip(planDlgStarTip(p));
    return avatar;
}

QFrame *planDlgDivider()
{
    auto *line = new QFrame;
    line->setFixedHeight(1);
    line->setStyleSheet(Theme::fillStyle(Theme::whiteAt(0.1)));
    return line;
}

// A stored 0 is printed as a price; only an absent value reads "无".
QString planDlgPriceOrNone(const std::optional<qint64> &cents)
{
    return cents ? ScheduleUtil::yuan(*cents) : QStringLiteral("无");
}

void planDlgRefuseGlobally()
{
    ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
}

QWidget *planDlgComboTile(const ComboSimple &combo, std::function<void()> onClick)
{
    auto *tile = new QPushButton;
    tile->setObjectName(QStringLiteral("planComboTile"));
    tile->setCursor(Qt::PointingHandCursor);
    tile->setFixedHeight(54);
    // The rule names the tile by its object name, so the fill does not spread to the labels
    // inside.
    tile->setStyleSheet(QStringLiteral("QPushButton#planComboTile { %1 border: none; }")
                            .arg(Theme::fillStyle(Theme::whiteAt(0.06), 6)));
    auto *row = new QHBoxLayout(tile);
    row->setContentsMargins(10, 10, 10, 10);
    CachedImageOptions image;
    // The cover may list several pictures split by commas, and the first is used: "a.jpg,b.jpg"
    // gives "a.jpg".
    image.url = CommonUtil::scaleImage(combo.cover.section(QLatin1Char(','), 0, 0), 300);
    image.width = 34;
    image.height = 34;
    auto *cover = new CustomCachedNetworkImage(image);
    // Picture, title and link let the mouse through, so a press anywhere on the tile, the link
    // included, reaches the button.
    cover->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(cover);
    auto *title = Theme::label(planDlgComboLine(combo));
    title->setWordWrap(true);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(title, 1);
    auto *link = Theme::linkLabel(QStringLiteral("详情"));
    link->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(link);
    // Called without a test, so onClick must not be empty: calling an empty std::function throws.
    QObject::connect(tile, &QPushButton::clicked, tile, [onClick] { onClick(); });
    return tile;
}

// Starts at the body itself and climbs its parents. The result is null while the body is in no
// CommonDialog, so callers have to test it.
CommonDialog *planDlgFrameOf(QWidget *body)
{
    for (QWidget *w = body; w; w = w->parentWidget())
        if (auto *dialog = qobject_cast<CommonDialog *>(w))
            return dialog;
    return nullptr;
}

} // namespace vantrel
