/*
 * Builds the home page's title bar as one horizontal row and turns clicks into signals, leaving
 * every reaction to the page. The shortcut buttons share one flat class whose icon and label are
 * child widgets; the update button extends it with an animated rocket and a red dot. State flows
 * the other way through setDrawerOpen and setUpdate, which only change what is drawn. The concrete
 * button classes are local here, so the header holds them as QAbstractButton and the setters cast
 * back to the types the constructor created.
 */
#include "page/home/home_title_bar.h"

#include "iconfont/icon_font.h"
#include "widget/theme.h"
#include "widget/pane/pane_entry.h"
#include "widget/window_buttons/mac_buttons.h"
#include "widget/window_buttons/my_move_window.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVariantAnimation>

namespace vantrel {

namespace {

// The text colour as "#rrggbb"; any alpha is dropped.
QString whiteCss()
{
    return Theme::text().name();
}

// An icon and a short text side by side, flat until hovered.
class ShortcutButton : public QPushButton
{
public:
    ShortcutButton(QWidget *icon, const QString &text, QWidget *parent) : QPushButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
        setFixedHeight(30);
        setStyleSheet(QStringLiteral("QPushButton { background: transparent; border: none; border-radius: 6px;"
                                     " padding: 0; }"
                                     "QPushButton:hover { %1 }")
                          .arg(Theme::fillStyle(Theme::whiteAt(0.08))));
        auto *row = new QHBoxLayout(this);
        row->setContentsMargins(8, 0, 10, 0);
        row->setSpacing(5);
        // The icon and the label lie on top of the button, so they must let the mouse through for
        // clicks and hover to reach it.
        icon->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(icon);
        _label = new QLabel(text, this);
        _label->setFont(Theme::font(13));
        _label->setAttribute(Qt::WA_TransparentForMouseEvents);
        row->addWidget(_label);
        // The button's own text stays empty, so assistive tools would otherwise find no name.
        // setLabel keeps the two in step.
        setAccessibleName(text);
    }
    void setLabel(const QString &text)
    {
        _label->setText(text);
        setAccessibleName(text);
    }
    // QPushButton would measure its own empty text; the real content is in the layout.
    QSize sizeHint() const override { return layout()->sizeHint(); }

private:
    QLabel *_label;
};

// The rocket of the update button: rises while it fades out, every 1.6 s.
class Rocket : public QWidget
{
public:
    // The endless loop is only prepared here. It runs while setRunning(true) holds, so a hidden
    // update button causes no repaints.
    explicit Rocket(QWidget *parent) : QWidget(parent)
    {
        setFixedSize(16, 16);
        _loop = new QVariantAnimation(this);
        _loop->setStartValue(0.0);
        _loop->setEndValue(1.0);
        _loop->setDuration(1600);
        _loop->setLoopCount(-1);
        connect(_loop, &QVariantAnimation::valueChanged, this, [this](const QVariant &value) {
            _phase = value.toReal();
            update();
        });
    }
    void setRunning(bool running)
    {
        if (running)
            _loop->start();
        else
            _loop->stop();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        // As the phase goes from 0 to 1, opacity falls from 1.0 to 0.2 and the top edge moves from
        // 2 to -4. Halfway, at 0.5, that is opacity 0.6 and y = -1. Whatever rises above the
        // widget's top is clipped.
        p.setOpacity(1.0 - _phase * 0.8);
        p.drawPixmap(2, int(2 - _phase * 6), IconFont::pixmap(IconNames::huojian, 12, whiteCss(), devicePixelRatioF()));
    }

private:
    QVariantAnimation *_loop;
    qreal _phase = 0;
};

// The update button carries a red dot on its top right corner.
class UpdateButton : public ShortcutButton
{
public:
    UpdateButton(Rocket *rocket, QWidget *parent)
        : ShortcutButton(rocket, QStringLiteral("更新"), parent), _rocket(rocket)
    {
    }
    // Visibility and animation are switched together, so the rocket never runs on a button hidden
    // through here.
    void setShown(bool shown)
    {
        setVisible(shown);
        _rocket->setRunning(shown);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        ShortcutButton::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(Theme::error());
        // The dot spans 7.5 to 0.5 pixels from the right edge, inside the layout's right margin of
        // 10, so the label, which paints after its parent, doesn't cover it.
        p.drawEllipse(QPointF(width() - 4, 4), 3.5, 3.5);
    }

private:
    Rocket *_rocket;
};

// Takes the side pane's glyph font but sets its own size, for symbols drawn as text.
QLabel *glyph(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont font = PaneEntry::glyphFont();
    font.setPixelSize(15);
    label->setFont(font);
    return label;
}

} // namespace

HomeTitleBar::HomeTitleBar(QWidget *parent) : QWidget(parent)
{
    setFixedHeight(50);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 16, 0);
    row->setSpacing(4);
    _mac = new MacButtons(false, {}, this);
    row->addWidget(_mac);
    row->addWidget(new IconFont(IconNames::ostrand_1, 72, whiteCss(), this));
    row->addSpacing(24);

    auto *switcher = new QToolButton(this);
    switcher->setCursor(Qt::PointingHandCursor);
    switcher->setFocusPolicy(Qt::NoFocus);
    switcher->setAutoRaise(true);
    switcher->setFixedSize(30, 30);
    switcher->setIconSize(QSize(18, 18));
    connect(switcher, &QToolButton::clicked, this, &HomeTitleBar::sidebarSwitched);
    row->addWidget(switcher);
    _switcher = switcher;
    // Must follow the assignment of _switcher, which setDrawerOpen dereferences to set the icon.
    setDrawerOpen(true);

    // The only stretching item: it takes the spare width and pushes the shortcuts to the right
    // edge.
    row->addWidget(new MyMoveWindow(this), 1);

    auto *update = new UpdateButton(new Rocket(this), this);
    connect(update, &QPushButton::clicked, this, &HomeTitleBar::updatePressed);
    row->addWidget(update);
    // Hidden until setUpdate reports a version; a hidden widget takes no room in the row.
    update->setShown(false);
    _update = update;

    // The icon is created without a parent; adding it to the button's layout gives it one.
    _service = new ShortcutButton(new IconFont(IconNames::kefu, 14, whiteCss()), QStringLiteral("客服"), this);
    connect(_service, &QPushButton::clicked, this, &HomeTitleBar::servicePressed);
    row->addWidget(_service);
    _mobile = new ShortcutButton(new IconFont(IconNames::dianhua, 14, whiteCss()), QStringLiteral("移动端"), this);
    connect(_mobile, &QPushButton::clicked, this, &HomeTitleBar::mobilePressed);
    row->addWidget(_mobile);
    _settings = new ShortcutButton(glyph(QStringLiteral("\u2699"), this), QStringLiteral("设置"), this);
    connect(_settings, &QPushButton::clicked, this, &HomeTitleBar::settingsPressed);
    row->addWidget(_settings);
}

// Changes the remembered flag and the icon but emits nothing, so the page can call it while
// handling sidebarSwitched without a loop.
void HomeTitleBar::setDrawerOpen(bool open)
{
    _drawerOpen = open;
    const IconNames name = open ? IconNames::cebianlan_tianchong : IconNames::cebianlan_xianxing;
    static_cast<QToolButton *>(_switcher)->setIcon(IconFont::icon(name, 18, whiteCss()));
}

// The name is appended directly, so "2.0" gives "更新2.0"; `available` alone decides whether the
// button shows.
void HomeTitleBar::setUpdate(bool available, const QString &versionName)
{
    auto *update = static_cast<UpdateButton *>(_update);
    update->setLabel(QStringLiteral("更新") + versionName);
    update->setShown(available);
}

} // namespace vantrel
