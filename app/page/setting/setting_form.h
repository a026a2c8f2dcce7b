#pragma once

#include <QLabel>
#include <QString>
#include <QWidget>

class QLayout;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

class QScrollArea;

namespace vantrel {

class SettingStateController;
class ToggleSwitch;

// A switch with its state beside it: "已开启" while on, "已关闭" while off.
// A press asks for the other state; the owner sets the one that holds.
class SettingSwitch : public QWidget
{
    Q_OBJECT
public:
    explicit SettingSwitch(QWidget *parent = nullptr);
    SettingSwitch(const QString &onText, const QString &offText, QWidget *parent = nullptr);

    void setOn(bool on);
    bool isOn() const;
    QString stateText() const;
    ToggleSwitch *toggle() const { return _toggle; }

signals:
    void requested(bool on);

private:
    ToggleSwitch *_toggle;
    QLabel *_state;
    QString _onText;
    QString _offText;
    bool _styled = false;
};

// A small check box with its label; the label is dimmed to half opacity
// while unticked, and pressing the label presses the box too.
class SettingCheckBox : public QWidget
{
    Q_OBJECT
public:
    explicit SettingCheckBox(const QString &label, QWidget *parent = nullptr);

    void setChecked(bool checked);
    bool isChecked() const { return _checked; }
    QString label() const;

signals:
    // A press: the owner decides (ticked when it was not).
    void pressed();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void _restyle();

    QLabel *_label;
    bool _checked = false;
};

// A one-line box in the settings' framed look, with an optional suffix
// inside its right end. Values from the state are set in place, never by
// making the box anew, so focus and cursor stay while the user types.
class SettingBox : public QWidget
{
    Q_OBJECT
public:
    SettingBox(const QString &placeholder, const QString &suffix, int maxLength, QWidget *parent = nullptr);

    QLineEdit *edit() const { return _edit; }
    QString text() const;
    // Sets the text only when it differs from what the box shows.
    void setValue(const QString &text);
    // Adds a widget inside the box's right end (after the text).
    void addTrailing(QWidget *widget);

signals:
    // The user changed the text (not setValue).
    void edited(const QString &text);

protected:
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *_edit;
};

// Underlined text that reports a press (links to help pages and the like).
class SettingLink : public QLabel
{
    Q_OBJECT
public:
    SettingLink(const QString &text, const QColor &colour, int pixelSize, QWidget *parent = nullptr);

signals:
    void pressed();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The small pieces the settings sections are made of.
namespace SettingForm {
// A heading: the title and, when a tooltip is given, a question mark that
// shows it while hovered. `trailing` (a switch) follows after a gap.
QWidget *heading(const QString &title, const QString &tooltip = {}, QWidget *trailing = nullptr);
// A tooltip of a bold first line over its other lines.
QString tooltip(const QString &title, const QStringList &lines);
// A thin horizontal rule.
QWidget *divider();
// A box holding a column without margins; the column is put in `column`.
QWidget *group(int spacing, QVBoxLayout **column);
// A section in a scroll area of its own, so that a long section scrolls in a
// low window instead of squeezing its rows over each other.
QScrollArea *scrolled(QWidget *section);
// The section shown by a stack of scrolled sections.
QWidget *shownSection(const QStackedWidget *stack);
// The five sections of a settings dialog over the controller, in tab order,
// each scrolled (the sections themselves put in `made` when given).
QStackedWidget *sectionStack(SettingStateController *controller, QList<QWidget *> *made = nullptr);
// A settings dialog's foot: the dimmed centred note over the filled button.
QPushButton *dialogFooter(QVBoxLayout *column, const QString &note, const QString &button);
} // namespace SettingForm

} // namespace vantrel
