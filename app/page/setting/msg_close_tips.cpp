/*
 * Shows a notice with a link while reminders are not known to be on, and collapses to nothing once
 * they are. The constructor builds the strip once. _rebuild() then sets its text, link target and
 * visibility from HomeController's record, first directly and afterwards on each changed signal.
 */
#include "page/setting/msg_close_tips.h"

#include "controller/home/home_controller.h"
#include "widget/theme.h"
#include "page/setting/msg_setting_dialog.h"
#include "widget/view_util.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace vantrel {

// The faint accent band, rounded when asked, with the information mark.
class MsgCloseTips::Strip : public QWidget
{
public:
    explicit Strip(bool rounded) : _rounded(rounded) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor tint = Theme::accent();
        tint.setAlphaF(0.1);
        p.setPen(Qt::NoPen);
        p.setBrush(tint);
        const qreal radius = _rounded ? 6 : 0;
        // The mark below is centred vertically: in a strip 40 high its 16 px square starts at y =
        // 12.
        p.drawRoundedRect(QRectF(rect()), radius, radius);

        // The information mark: a ring with an "i".
        const QRectF mark(16, (height() - 16) / 2.0, 16, 16);
        p.setPen(QPen(Theme::accent(), 1.4));
        p.setBrush(Qt::NoBrush);
        // Inset by half the 1.4 pen width, so the stroke stays inside the 16 px square.
        p.drawEllipse(mark.adjusted(0.7, 0.7, -0.7, -0.7));
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::accent());
        p.drawEllipse(QPointF(mark.center().x(), mark.top() + 4.6), 1.0, 1.0);
        p.drawRoundedRect(QRectF(mark.center().x() - 0.8, mark.top() + 6.8, 1.6, 5.4), 0.6, 0.6);
    }

private:
    bool _rounded;
};

MsgCloseTips::MsgCloseTips(const QString &text, std::optional<QMargins> padding, bool rounded, QWidget *parent)
    : QWidget(parent), _padding(padding.value_or(QMargins()))
{
    _notice = text;
    auto *outer = new QHBoxLayout(this);
    outer->setContentsMargins(_padding);
    outer->setSpacing(0);
    _strip = new Strip(rounded);
    _strip->setMinimumHeight(40);
    auto *row = new QHBoxLayout(_strip);
    // The left margin clears the painted mark, which ends at x = 32, and leaves a gap of 10.
    row->setContentsMargins(42, 0, 16, 0);
    row->setSpacing(8);
    _text = Theme::label(text, 13);
    _text->setObjectName(QStringLiteral("msgCloseTipsText"));
    row->addWidget(_text);
    _link = new QLabel;
    _link->setFont(Theme::font(13));
    _link->setTextFormat(Qt::RichText);
    _link->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    _link->setCursor(Qt::PointingHandCursor);
    connect(_link, &QLabel::linkActivated, this, [this](const QString &link) {
        // The target is the href _rebuild() wrote last, either "reload" or "settings". Reloading
        // does nothing when there is no HomeController.
        if (link == QLatin1String("reload")) {
            if (HomeController *home = HomeController::find())
                home->loadMp();
            return;
        }
        openSettings();
    });
    row->addWidget(_link);
    row->addStretch(1);
    outer->addWidget(_strip);
    // A notice line is as tall as its text, whatever room its column has.
    _strip->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);

    // Without a HomeController nothing is followed, and _rebuild() shows the plain notice with the
    // settings link.
    if (HomeController *home = HomeController::find())
        connect(home, &HomeController::changed, this, &MsgCloseTips::_rebuild);
    _rebuild();
}

bool MsgCloseTips::isShowing() const { return !_strip->isHidden(); }

void MsgCloseTips::openSettings() { ViewUtil::showMyDialog(this, new MsgSettingDialog); }

void MsgCloseTips::_rebuild()
{
    const HomeController *home = HomeController::find();
    // Only a record that has been read and has msgOpen equal to 1 counts as on. If a later read
    // fails, the older record still decides.
    const bool on = home && home->photogMp() && home->photogMp()->msgOpen == 1;
    // A failed read with nothing read before: not known, so not told as off.
    const bool unknown = home && home->mpFailure() && !home->photogMp();
    _text->setText(unknown ? QStringLiteral("消息提醒状态加载失败：") + home->mpFailure()->message : _notice);
    // The placeholders are numbered by argument, not by position: %1 is the colour, %2 the target
    // and %3 the caption.
    _link->setText(QStringLiteral("<a href=\"%2\" style=\"color: %1; text-decoration: underline;\">%3</a>")
                       .arg(Theme::accent().name(), unknown ? QStringLiteral("reload") : QStringLiteral("settings"),
                            unknown ? QStringLiteral("重新加载") : QStringLiteral("前往设置")));
    _strip->setVisible(!on);
    // The padding goes along with the strip, otherwise the hidden notice would leave an empty gap
    // in its column. This is why _padding is kept as a member.
    layout()->setContentsMargins(on ? QMargins() : _padding);
}

} // namespace vantrel
