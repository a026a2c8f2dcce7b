#pragma once

// The parts the plan screens share: the avatars and their tips, the
// dividers, the package tile, the dialog frame around a body.

#include "model/combo_simple.h"
#include "model/plan_participant.h"

#include <QString>

#include <functional>
#include <optional>

class QFrame;
class QWidget;

namespace vantrel {

class CommonDialog;

// "2024年05月01日  10:00".
QString planDlgEnteredText(qint64 ms);
// "name(138****0000)".
QString planDlgStarTip(const PlanParticipant &p);
// The account's picture, or its initials, with the tip.
QWidget *planDlgAvatarOf(const PlanParticipant &p, int size);
QFrame *planDlgDivider();
// The money, or "无".
QString planDlgPriceOrNone(const std::optional<qint64> &cents);
// "抱歉：" and the sentence on the page in view.
void planDlgRefuseGlobally();
// The package's cover, "title | price" and "详情"; a click runs `onClick`.
QWidget *planDlgComboTile(const ComboSimple &combo, std::function<void()> onClick);
// The dialog frame that holds the body, if any.
CommonDialog *planDlgFrameOf(QWidget *body);

} // namespace vantrel
