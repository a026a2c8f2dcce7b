#pragma once

#include <QPointF>
#include <QSize>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;

namespace vantrel {

enum class InfoBarSeverity { info, success, warning, error };

// A short notice over a page: the severity's icon, the title, the content
// and a cross that removes it at once; otherwise it goes by itself when its
// time runs out. The time counts from the bar's first paint: a window busy
// when the bar was raised (a long rebuild right after it) still shows it for
// its whole time instead of letting it go unseen. It sits at an alignment of
// its layer in -1..1 coordinates ((0, 0.7): centred, low in the page); bars
// at one place stack upwards, and the oldest give way where the stack would
// rise above the layer. A stack never covers the buttons of the dialog on
// top: it moves right below or above it, or to the top of the layer; with
// no dialog open, it moves up (or else down) off the page's buttons.
// A failure stays at least kFailureMs, whatever time it was raised with:
// it carries a reason to read, and a short time would take it away first.
class InfoBar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kFailureMs = 8000;

    InfoBar(const QString &title, const QString &content, InfoBarSeverity severity, int milliseconds,
            QPointF alignment, QWidget *layer);

    QString title() const;
    QString content() const;
    InfoBarSeverity severity() const { return _severity; }
    int duration() const { return _duration; }
    QPointF alignment() const { return _alignment; }
    QWidget *closeButton() const { return _close; }

    // A link before the cross ("查看") that runs `onClick` and removes the bar.
    void setAction(const QString &text, std::function<void()> onClick);
    QPushButton *actionButton() const { return _action; }
    const std::function<void()> &actionHandler() const { return _onAction; }

    // Removes the bar now.
    void dismiss();

    static QColor accentOf(InfoBarSeverity severity);

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static void _relayout(QWidget *layer);
    // How far a stack of bars covering `spread` moves to clear the topmost
    // dialog of the layer's page: below, above, else beside it (none when it
    // covers none).
    static QPoint _shiftBesideDialog(QWidget *layer, const QRect &spread);
    // How far such a stack moves off the buttons of the page itself (0 when
    // it covers none, or has no room beside them).
    static int _shiftOffButtons(QWidget *layer, const QRect &spread);
    // The bar's size in a layer's room `width` wide: never wider, and as
    // tall as its wrapped lines are.
    QSize sizeWithin(int width);
    void _startCountdown();

    InfoBarSeverity _severity;
    int _duration;
    QPointF _alignment;
    QLabel *_title;
    int _titleWidth = 0;
    QLabel *_content;
    int _contentWidth = 0;
    QWidget *_close;
    QPushButton *_action = nullptr;
    std::function<void()> _onAction;
    bool _dismissed = false;
    bool _counting = false;
    quint64 _sequence = 0;
};

} // namespace vantrel
