/*
 * Supplies the small controls the settings sections are built from, and the helpers that lay out
 * headings, groups, scroll areas and dialog footers. SettingSwitch, SettingCheckBox and SettingBox
 * report what the user does through signals, while their setters only change what is shown, so an
 * owner can write its state back without causing another edit. sectionStack creates the five
 * sections on one controller, each inside its own scroll area, and shownSection finds the section
 * inside the current one.
 */
#include "page/setting/setting_form.h"

#include "widget/clear_layout.h"
#include "widget/plain_scroll_area.h"

#include <QScrollArea>

#include "iconfont/icon_font.h"
#include "widget/toggle_switch.h"
#include "page/setting/base_setting.h"
#include "page/setting/download_setting.h"
#include "page/setting/music_setting.h"
#include "page/setting/remark_setting.h"
#include "page/setting/rights_setting.h"
#include "widget/theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QStyle>

namespace vantrel {

namespace {

constexpr int kSettingCheckBox = 14;

} // namespace

SettingSwitch::SettingSwitch(QWidget *parent)
    : SettingSwitch(QStringLiteral("已开启"), QStringLiteral("已关闭"), parent)
{
}

SettingSwitch::SettingSwitch(const QString &onText, const QString &offText, QWidget *parent)
    : QWidget(parent), _onText(onText), _offText(offText)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    _toggle = new ToggleSwitch(this);
    row->addWidget(_toggle);
    _state = new QLabel(_offText, this);
    _state->setFont(Theme::font(13));
    row->addWidget(_state);
    // The toggle's request is passed on as it is; the text and colour change only when the owner
    // calls setOn.
    connect(_toggle, &ToggleSwitch::requested, this, &SettingSwitch::requested);
    // Gives the label its first colour. The _styled flag lets this call past the check in setOn
    // even though the toggle may already be off.
    setOn(false);
}

void SettingSwitch::setOn(bool on)
{
    // Every edit of the settings refreshes its sections: restyling the label
    // when nothing changed would polish and lay out the pane per keystroke.
    if (_styled && _toggle->isOn() == on)
        return;
    _styled = true;
    _toggle->setOn(on);
    _state->setText(on ? _onText : _offText);
    _state->setStyleSheet(Theme::textStyle(Theme::whiteAt(on ? 0.9 : 0.5)));
}

bool SettingSwitch::isOn() const
{
    return _toggle->isOn();
}

QString SettingSwitch::stateText() const
{
    return _state->text();
}

SettingCheckBox::SettingCheckBox(const QString &label, QWidget *parent) : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    // Leaves 14 + 6 = 20 pixels on the left for the box, which paintEvent draws and the layout
    // knows nothing about.
    row->setContentsMargins(kSettingCheckBox + 6, 0, 0, 0);
    row->setSpacing(0);
    _label = new QLabel(label, this);
    _label->setFont(Theme::font(13));
    // Lets clicks on the text go straight to this widget, so text and box act as one target.
    _label->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_label);
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(kSettingCheckBox + 4);
    _restyle();
}

void SettingCheckBox::setChecked(bool checked)
{
    if (_checked == checked)
        return;
    _checked = checked;
    _restyle();
    update();
}

QString SettingCheckBox::label() const
{
    return _label->text();
}

// Only announces the click: _checked stays as it is until the owner calls setChecked. Releasing
// the button outside the widget cancels.
void SettingCheckBox::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        emit pressed();
}

// Both the label's style and the painted box depend on the enabled state, so both are renewed when
// it changes.
void SettingCheckBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange) {
        _restyle();
        update();
    }
    QWidget::changeEvent(event);
}

void SettingCheckBox::_restyle()
{
    // Being disabled outweighs being checked: a checked but disabled label gets 0.3.
    const qreal alpha = !isEnabled() ? 0.3 : _checked ? 1.0 : 0.5;
    _label->setStyleSheet(Theme::textStyle(Theme::whiteAt(alpha)));
}

void SettingCheckBox::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel offset lets a one pixel outline fall on whole pixels. At a height of 18 the
    // box runs from 2.5 to 15.5, and its outline covers 2 to 16, the full 14 pixels.
    const QRectF box(0.5, (height() - kSettingCheckBox) / 2.0 + 0.5, kSettingCheckBox - 1, kSettingCheckBox - 1);
    const qreal alpha = isEnabled() ? 1.0 : 0.35;
    if (_checked) {
        QColor fill = Theme::accent();
        fill.setAlphaF(float(alpha));
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRoundedRect(box, 3, 3);
        QPen tick(Theme::pageBackground(), 1.8);
        tick.setCapStyle(Qt::RoundCap);
        p.setPen(tick);
        // The tick goes down to b, then up to c. With the box at (0.5, 2.5) the points are (3.5,
        // 9), (6.3, 12) and (10.5, 6).
        const QPointF a(box.left() + 3, box.center().y()), b(box.left() + 5.8, box.bottom() - 3.5),
            c(box.right() - 3, box.top() + 3.5);
        p.drawPolyline(QList<QPointF>{a, b, c});
    } else {
        QColor edge = Theme::text();
        edge.setAlphaF(float(0.5 * alpha));
        p.setPen(QPen(edge, 1));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(box, 3, 3);
    }
}

SettingBox::SettingBox(const QString &placeholder, const QString &suffix, int maxLength, QWidget *parent)
    : QWidget(parent)
{
    setProperty("settingBox", true);
    // A QWidget subclass does not paint its style sheet background and border without this
    // attribute.
    setAttribute(Qt::WA_StyledBackground);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, suffix.isEmpty() ? 0 : 10, 0);
    row->setSpacing(4);
    _edit = new QLineEdit(this);
    _edit->setPlaceholderText(placeholder);
    _edit->setMaxLength(maxLength);
    _edit->setFont(Theme::font(14));
    _edit->setFrame(false);
    _edit->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; padding: 0 10px;"
                                        " color: %1; } QLineEdit:disabled { color: %2; }")
                             .arg(Theme::css(Theme::text()), Theme::css(Theme::whiteAt(0.35))));
    row->addWidget(_edit, 1);
    if (!suffix.isEmpty()) {
        row->addWidget(Theme::label(suffix, 13, Theme::whiteAt(0.6), false, this));
    }
    setFixedHeight(35);
    // Giving the box the focus puts the cursor in the line edit.
    setFocusProxy(_edit);
    _edit->installEventFilter(this);
    // By property: owners name their boxes.
    setStyleSheet(QStringLiteral("QWidget[settingBox=\"true\"] { background: %1; border: 1px solid transparent;"
                                 " border-radius: 4px; }"
                                 "QWidget[settingBox=\"true\"][focused=\"true\"] { border: 1px solid %2; }")
                      .arg(Theme::css(Theme::surfaceRaised()), Theme::css(Theme::accent())));
    // textEdited reports typing but not setText, so setValue never comes back as an edit.
    connect(_edit, &QLineEdit::textEdited, this, &SettingBox::edited);
}

QString SettingBox::text() const
{
    return _edit->text();
}

// setText moves the cursor to the end and clears the undo history, so the box is left alone when
// the text already matches, as when a refresh echoes what was just typed.
void SettingBox::setValue(const QString &text)
{
    if (_edit->text() != text)
        _edit->setText(text);
}

// The cast relies on the constructor having installed a QHBoxLayout; replacing that layout means
// changing this too.
void SettingBox::addTrailing(QWidget *widget)
{
    static_cast<QHBoxLayout *>(layout())->addWidget(widget);
}

void SettingBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::EnabledChange)
        setCursor(isEnabled() ? Qt::IBeamCursor : Qt::ForbiddenCursor);
    QWidget::changeEvent(event);
}

// Turns the line edit's focus into a property of the box, which the style sheet's focused rule
// matches. The event is then passed on, so the edit still handles it.
bool SettingBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        setProperty("focused", event->type() == QEvent::FocusIn);
        // Qt does not re-evaluate property selectors when a property changes; polishing again
        // applies the border.
        style()->unpolish(this);
        style()->polish(this);
    }
    return QWidget::eventFilter(watched, event);
}

SettingLink::SettingLink(const QString &text, const QColor &colour, int pixelSize, QWidget *parent) : QLabel(parent)
{
    // The underline needs rich text, so the text is escaped first to keep any angle bracket or
    // ampersand in it literal.
    setText(QStringLiteral("<u>") + text.toHtmlEscaped() + QStringLiteral("</u>"));
    setTextFormat(Qt::RichText);
    Theme::styleLabel(this, pixelSize, colour);
    setCursor(Qt::PointingHandCursor);
}

void SettingLink::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        emit pressed();
    QLabel::mouseReleaseEvent(event);
}

namespace SettingForm {

// The tooltip mark and the trailing widget are left out when empty or null. The final stretch
// keeps the rest together on the left.
QWidget *heading(const QString &title, const QString &tooltip, QWidget *trailing)
{
    auto *box = new QWidget;
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    auto *label = new QLabel(title, box);
    label->setObjectName(QStringLiteral("settingHeading"));
    QFont font = Theme::font(15);
    font.setWeight(QFont::Medium);
    label->setFont(font);
    label->setStyleSheet(Theme::textStyle(Theme::text()));
    row->addWidget(label);
    if (!tooltip.isEmpty()) {
        auto *mark = new IconFont(IconNames::icon_question, 14, Theme::faintText().name(QColor::HexArgb), box);
        mark->setObjectName(QStringLiteral("settingTip"));
        mark->setToolTip(tooltip);
        mark->setCursor(Qt::WhatsThisCursor);
        row->addWidget(mark);
    }
    if (trailing) {
        row->addSpacing(14);
        row->addWidget(trailing);
    }
    row->addStretch(1);
    return box;
}

// Title and lines are escaped one by one, so the bold title and the line breaks are the only
// markup in the result.
QString tooltip(const QString &title, const QStringList &lines)
{
    QString html = QStringLiteral("<b>") + title.toHtmlEscaped() + QStringLiteral("</b>");
    for (const QString &line : lines)
        html += QStringLiteral("<br>") + line.toHtmlEscaped();
    return html;
}

QWidget *divider()
{
    auto *line = new QWidget;
    line->setFixedHeight(1);
    line->setAttribute(Qt::WA_StyledBackground);
    line->setStyleSheet(Theme::fillStyle(Theme::divider()));
    return line;
}

// Returns the box and hands its layout back through column, which must not be null. The box has no
// parent until the caller places it.
QWidget *group(int spacing, QVBoxLayout **column)
{
    auto *box = new QWidget;
    *column = new QVBoxLayout(box);
    (*column)->setContentsMargins(0, 0, 0, 0);
    (*column)->setSpacing(spacing);
    return box;
}

} // namespace SettingForm

QScrollArea *SettingForm::scrolled(QWidget *section)
{
    section->setAutoFillBackground(false);
    QScrollArea *scroll = plainScrollArea(section);
    scroll->setObjectName(QStringLiteral("sectionScroll"));
    scroll->viewport()->setAutoFillBackground(false);
    return scroll;
}

// Null when there is no stack, when it is empty, or when its current page is not a scroll area.
QWidget *SettingForm::shownSection(const QStackedWidget *stack)
{
    auto *scroll = stack ? qobject_cast<QScrollArea *>(stack->currentWidget()) : nullptr;
    return scroll ? scroll->widget() : nullptr;
}

// The order fixes the page indices: base 0, download 1, remark 2, rights 3, music 4. If made is
// given, it receives the sections themselves in that order, not the scroll areas around them.
QStackedWidget *SettingForm::sectionStack(SettingStateController *controller, QList<QWidget *> *made)
{
    auto *stack = new QStackedWidget;
    const QList<QWidget *> sections{new BaseSetting(controller), new DownloadSetting(controller),
                                    new RemarkSetting(controller), new RightsSetting(controller),
                                    new MusicSetting(controller)};
    for (QWidget *section : sections)
        stack->addWidget(scrolled(section));
    if (made)
        *made = sections;
    return stack;
}

// Appends the note and the button to the column and returns the button; connecting its click is
// left to the caller.
QPushButton *SettingForm::dialogFooter(QVBoxLayout *column, const QString &note, const QString &button)
{
    QLabel *text = Theme::label(note, 14, Theme::faintText());
    text->setObjectName(QStringLiteral("settingFooterNote"));
    text->setAlignment(Qt::AlignCenter);
    column->addWidget(text);
    column->addSpacing(10);
    auto *save = new QPushButton(button);
    save->setFixedSize(200, 38);
    save->setCursor(Qt::PointingHandCursor);
    save->setStyleSheet(QStringLiteral("QPushButton { color: %1; %2 border: none; }")
                            .arg(Theme::css(Theme::pageBackground()), Theme::fillStyle(Theme::accent(), 4)));
    column->addWidget(save, 0, Qt::AlignHCenter);
    return save;
}

} // namespace vantrel
