/*
 * Builds the card of one plan and fills it again in place whenever the plan changes. The
 * constructor creates the parts once, wires them to PlanActions and ends with setPlan(), which
 * writes the texts and decides what is visible; the avatar alone is made anew, when its person
 * changes. Clicks and menu entries go through _actions, which holds the card's one copy of the
 * plan, so what is shown and what is acted on stay the same. Colours come from styleRules() by
 * property and object name, apart from the card background and the chip, which follow the plan's
 * state.
 */
#include "page/schedule/plan_detail_item.h"

#include "controller/dashboard/dashboard_controller.h"
#include "controller/schedule/schedule_util.h"
#include "widget/pressable_card.h"
#include "page/schedule/plan_dialogs.h"
#include "utils/common_util.h"
#include "widget/avatar/char_avatar.h"
#include "widget/flyout/flyout.h"
#include "widget/flyout/menu_flyout.h"
#include "widget/theme.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantrel {

namespace {

// The card's texts let presses through to the card; their colour comes
// from the card's rules by the property "planText".
QLabel *planCardText(int pixelSize, const char *tone, bool bold = false)
{
    auto *label = new QLabel;
    QFont font = Theme::font(pixelSize);
    font.setBold(bold);
    label->setFont(font);
    label->setProperty("planText", QString::fromLatin1(tone));
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// Scales the alpha the colour already has instead of replacing it: an opaque colour with 0.10 ends
// at 0.10, one at 0.5 ends at 0.05.
QColor planCardAlpha(QColor color, qreal alpha)
{
    color.setAlphaF(color.alphaF() * alpha);
    return color;
}

// The plan's state on a chip of the state's colour, painted (the colour
// changes with the state; a style sheet per colour would be parsed anew).
class PlanStatusChip : public QLabel
{
public:
    // The object name ties the chip to its rule in styleRules(), whose transparent background lets
    // the painted colour show behind the text.
    PlanStatusChip()
    {
        setFont(Theme::font(11));
        setObjectName(QStringLiteral("planStatusChip"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    void setColour(const QColor &colour)
    {
        // Refreshing a plan whose state is unchanged costs no repaint.
        if (colour == _colour)
            return;
        _colour = colour;
        update();
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        {
            // The inner block ends this painter before QLabel::paintEvent() opens its own, as a
            // widget takes one active painter at a time. The shape is drawn first so that the text
            // lands on top.
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(_colour);
            // Half the height caps the radius on low chips: a height of 12 gives 6, a height of 20
            // gives 8.
            const qreal radius = std::min<qreal>(8, height() / 2.0);
            painter.drawRoundedRect(QRectF(rect()), radius, radius);
        }
        QLabel::paintEvent(event);
    }

private:
    QColor _colour;
};

// A part is shown, or hidden with its text emptied (a hidden part never
// answers what the card shows).
template <class Part> void planCardPart(Part *part, bool shown, const QString &text = {})
{
    part->setText(shown ? text : QString());
    part->setVisible(shown);
}

// The search starts at the widget itself and answers false for null. The constructor asks once, so
// an ancestor must carry the property before its cards are created.
bool planRulesAbove(const QWidget *widget)
{
    for (const QWidget *up = widget; up; up = up->parentWidget())
        if (up->property("planCardRules").toBool())
            return true;
    return false;
}

} // namespace

const QString &PlanDetailItem::styleRules()
{
    // Built on the first call and shared by all cards, with the theme colours of that moment. The
    // seven colours are filled in by one arg() call, so their order must match %1 to %7: %1 is the
    // main text, %4 the accent.
    static const QString rules =
        QStringLiteral("QLabel[planText] { background: transparent; }"
                       "QLabel[planText=\"main\"] { color: %1; }"
                       "QLabel[planText=\"soft\"] { color: %2; }"
                       "QLabel[planText=\"dim\"] { color: %3; }"
                       "QLabel#planStatusChip { color: black; background: transparent; padding: 1px 6px; }"
                       "QToolButton#planCardMenu { border: none; color: %1; background: transparent; }"
                       "QToolButton#planCardMenu:hover { color: %4; }"
                       "QPushButton#planProjectButton { color: %1; font-size: 12px; text-align: left; border: none;"
                       " padding: 4px 8px; background: %5; border-radius: 4px; }"
                       "QPushButton#planDetailButton, QPushButton#planEditButton, QPushButton#planCreateProjectButton"
                       " { border-radius: 4px; padding: 4px; background: transparent; font-size: 12px; }"
                       "QPushButton#planDetailButton { color: %1; border: 1px solid %6; }"
                       "QPushButton#planEditButton, QPushButton#planCreateProjectButton { color: %4; border: 1px solid %7; }")
            .arg(Theme::css(Theme::text()), Theme::css(Theme::whiteAt(0.85)), Theme::css(Theme::whiteAt(0.6)),
                 Theme::css(Theme::accent()), Theme::css(QColor(0, 0, 0, 64)), Theme::css(Theme::disabledText()),
                 Theme::css(Theme::accentAt(0.5)));
    return rules;
}

// The function for creating projects holds the context as a QPointer and does nothing once that is
// gone. The other members are set in the body, and setPlan() must stay the last call because it
// writes to nearly all of them.
PlanDetailItem::PlanDetailItem(const Plan &plan, QObject *context, bool showFullDate, QWidget *parent)
    : QWidget(parent),
      _actions(this, plan, context, planAllowed,
               [context = QPointer<QObject>(context)](std::optional<qint64> planId, qint64 settingId,
                                                      std::optional<QList<qint64>> tagIds, const QString &title,
                                                      qint64 type, std::function<void(const CreatedProject &)> done) {
                   if (context)
                       DashboardController::createProjectIn(context, planId, settingId, tagIds, title, type,
                                                            std::move(done));
               },
               &PlanDetailItem::copyText),
      _showFullDate(showFullDate)
{
    setFixedWidth(kWidth);
    // With the rules already held above, a sheet per card would just be parsed again for each one.
    if (!planRulesAbove(parent))
        setStyleSheet(styleRules());
    PressableCard::Options options;
    options.onPressed = [this] { _actions.openDetail(); };
    options.onContextMenu = [this](const QPoint &at) { openMenuAt(at); };
    _card = new PressableCard(options, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_card);
    auto *column = new QVBoxLayout(_card);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(6);

    auto *first = new QHBoxLayout;
    first->setSpacing(4);
    _name = planCardText(14, "main", true);
    _name->setObjectName(QStringLiteral("planCardName"));
    first->addWidget(_name);
    _menuButton = PlanActions::menuButton(_card, [this](const QPoint &at) { openMenuAt(at); });
    _menuButton->setObjectName(QStringLiteral("planCardMenu"));
    // Clears any sheet of the button's own, so that the planCardMenu rules decide its look.
    _menuButton->setStyleSheet({});
    first->addWidget(_menuButton);
    first->addStretch();
    _time = planCardText(12, "soft");
    first->addWidget(_time);
    column->addLayout(first);
    _mobile = planCardText(18, "main");
    column->addWidget(_mobile);
    _combo = planCardText(12, "soft");
    _combo->setWordWrap(true);
    column->addWidget(_combo);

    _headRow = new QWidget;
    _headLayout = new QHBoxLayout(_headRow);
    _headLayout->setContentsMargins(0, 0, 0, 0);
    _headLayout->setSpacing(4);
    auto *headCaption = planCardText(12, "dim");
    headCaption->setText(QStringLiteral("负责人："));
    _headLayout->addWidget(headCaption);
    // Caption at index 0, stretch at 1: setPlan() inserts the avatar at index 1, between the two.
    // Another widget in this row would shift that index.
    _headLayout->addStretch();
    column->addWidget(_headRow);

    auto *states = new QHBoxLayout;
    // Kept in a QLabel pointer; setPlan() casts it back to PlanStatusChip, so no other label type
    // may be put here.
    _status = new PlanStatusChip;
    states->addWidget(_status);
    states->addStretch();
    _pay = planCardText(12, "soft");
    states->addWidget(_pay);
    column->addLayout(states);

    _project = new QPushButton;
    _project->setObjectName(QStringLiteral("planProjectButton"));
    _project->setCursor(Qt::PointingHandCursor);
    connect(_project, &QPushButton::clicked, this, [this] { _actions.openProject(); });
    column->addWidget(_project);

    // An undated plan takes no project: it is looked at, or edited to get a time.
    _undatedRow = new QWidget;
    auto *undated = new QHBoxLayout(_undatedRow);
    undated->setContentsMargins(0, 0, 0, 0);
    undated->setSpacing(10);
    auto *detail = new QPushButton(QStringLiteral("查看详情"));
    detail->setObjectName(QStringLiteral("planDetailButton"));
    connect(detail, &QPushButton::clicked, this, [this] { _actions.openDetail(); });
    auto *edit = new QPushButton(QStringLiteral("编辑转档"));
    edit->setObjectName(QStringLiteral("planEditButton"));
    connect(edit, &QPushButton::clicked, this, [this] { _actions.edit(); });
    for (QPushButton *button : {detail, edit}) {
        button->setCursor(Qt::PointingHandCursor);
        // Equal stretch gives both buttons half of the row.
        undated->addWidget(button, 1);
    }
    column->addWidget(_undatedRow);

    _create = new QPushButton(QStringLiteral("+ 创建选片项目"));
    _create->setObjectName(QStringLiteral("planCreateProjectButton"));
    _create->setCursor(Qt::PointingHandCursor);
    connect(_create, &QPushButton::clicked, this, [this] { _actions.createProject(); });
    column->addWidget(_create);

    setPlan(plan);
}

void PlanDetailItem::setPlan(const Plan &plan)
{
    // The actions get the plan first, so a click or a menu opened later acts on what the card
    // shows.
    _actions.setPlan(plan);
    const QColor color = plan.statusColor();
    // Cards with the full date have a neutral white background; the others are tinted with the
    // state's colour, at 10 and 22 percent of its alpha.
    _card->setBackgrounds(_showFullDate ? QColor(255, 255, 255, 15) : planCardAlpha(color, 0.10),
                          _showFullDate ? QColor(255, 255, 255, 30) : planCardAlpha(color, 0.22));
    _name->setText(_name->fontMetrics().elidedText(plan.name, Qt::ElideRight, 100));
    _time->setText((_showFullDate ? QString() : QStringLiteral("◷ ")) + timeText(plan, _showFullDate));
    _mobile->setText(CommonUtil::formatMobile(plan.mobile));
    // The separator appears just when there are both a package and a price; with one of them the
    // line is that one alone, and with neither it is hidden.
    QString comboLine = plan.combo ? plan.combo->title : QString();
    if (plan.combo && plan.price)
        comboLine += QStringLiteral("｜");
    if (plan.price)
        comboLine += ScheduleUtil::yuan(*plan.price);
    planCardPart(_combo, plan.combo || plan.price, comboLine);

    const std::optional<PlanParticipant> head = plan.head();
    // The key joins picture and name, so the avatar is rebuilt when either changes and kept
    // through other refreshes. With a head it holds at least the "|", so it never equals the empty
    // starting value and the first head always gets an avatar.
    const QString avatarKey = head ? head->avatar + QLatin1Char('|') + head->nickname : QString();
    if (avatarKey != _avatarShown || !head) {
        // Deleting the widget also takes it out of the row's layout; the pointer is cleared
        // because the next call tests it.
        delete _avatar;
        _avatar = nullptr;
        if (head) {
            _avatar = new CharAvatar(head->avatar, head->nickname, 18);
            _headLayout->insertWidget(1, _avatar);
        }
        _avatarShown = avatarKey;
    }
    // An avatar exists only when there is a head, so head can be read here. The tip is set on
    // every call, as a changed phone number does not alter the key.
    if (_avatar)
        _avatar->setToolTip(head->nickname + QStringLiteral("(") + CommonUtil::formatStarMobile(head->mobileNum)
                            + QStringLiteral(")"));
    _headRow->setVisible(head.has_value());

    _status->setText(plan.statusDesc());
    static_cast<PlanStatusChip *>(_status)->setColour(color);
    _pay->setText(QStringLiteral("付款情况：") + ScheduleUtil::payText(plan.payStatus));

    const bool project = plan.project.has_value();
    // The title is cut to 240 - 60 = 180 pixels before the arrow is added, so a long title never
    // swallows the arrow.
    planCardPart(_project, project,
                 project ? _project->fontMetrics().elidedText(QStringLiteral("项目：") + plan.project->title,
                                                              Qt::ElideRight, kWidth - 60)
                               + QStringLiteral("  ›")
                         : QString());
    // At most one of three parts shows: the project button for a bound plan, the two buttons for
    // an undated one, the create button for a dated plan in state 0 or 1. A dated plan in state 2
    // without a project shows none of them.
    _undatedRow->setVisible(!project && !plan.time);
    _create->setVisible(!project && plan.time.has_value() && (plan.status == 0 || plan.status == 1));
}

PlanDetailItem::~PlanDetailItem()
{
    // Menu entries point into _actions, which dies with the card, so an open menu is asked to
    // close first.
    if (_flyout)
        _flyout->requestClose();
}

QString PlanDetailItem::timeText(const Plan &plan, bool showFullDate)
{
    // Only a missing time counts as undecided; a stored 0 is a real time and prints as the epoch
    // in local time.
    if (!plan.time)
        return QStringLiteral("待定");
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(*plan.time);
    return local.toString(showFullDate ? QStringLiteral("yyyy-MM-dd HH:mm") : QStringLiteral("HH:mm"));
}

QString PlanDetailItem::copyText(const Plan &plan)
{
    // Missing values leave their label with nothing after it, so those lines keep their place;
    // just the line of the person in charge is dropped when there is none.
    QStringList lines;
    lines << QStringLiteral("客户姓名：") + plan.name << QStringLiteral("联系电话：") + plan.mobile
          << QStringLiteral("套系：") + (plan.combo ? plan.combo->title : QString())
          << QStringLiteral("拍摄价格：") + (plan.price ? ScheduleUtil::yuan(*plan.price) : QString())
          << QStringLiteral("付款情况：") + ScheduleUtil::payText(plan.payStatus);
    if (const auto head = plan.head())
        lines << QStringLiteral("负责人：") + head->nickname + QStringLiteral("(")
                     + CommonUtil::formatStarMobile(head->mobileNum) + QStringLiteral(")");
    lines << QStringLiteral("拍摄时间：") + plan.timeFormat()
          << QStringLiteral("拍摄地点：") + plan.address.value_or(QString())
          << QStringLiteral("备注：") + plan.remark.value_or(QString());
    return lines.join(QLatin1Char('\n'));
}

QList<MenuFlyoutItem> PlanDetailItem::menuItems() const
{
    return _actions.menuItems();
}

void PlanDetailItem::openMenuAt(const QPoint &windowPoint)
{
    // One menu at a time: _flyout is a QPointer and turns null when the flyout is destroyed, which
    // allows the next one.
    if (_flyout)
        return;
    FlyoutOptions options;
    options.at = windowPoint;
    options.barrierColor = QColor(0, 0, 0, 26);
    _flyout = MenuFlyout::open(this, menuItems(), std::move(options));
}

QStringList PlanDetailItem::texts() const
{
    auto *self = const_cast<PlanDetailItem *>(this);
    QStringList out;
    // Visibility is judged relative to the card, so the texts are found even while the card itself
    // is not on screen. Labels come first, then push buttons; the menu button is a QToolButton and
    // is left out.
    for (QLabel *label : findChildren<QLabel *>())
        if (!label->text().isEmpty() && label->isVisibleTo(self))
            out << label->text();
    for (QPushButton *button : findChildren<QPushButton *>())
        if (button->isVisibleTo(self))
            out << button->text();
    return out;
}

} // namespace vantrel
