#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace vantrel {

class HomeController;

// The studio's storage use: the line "已用 … / 共 …" over a progress bar,
// following the home controller's storage figures by itself.
class StorageBar : public QWidget
{
    Q_OBJECT
public:
    struct Options
    {
        int textSize = 12;
        bool boldText = false;
        int barHeight = 4;
        int gap = 6;               // between the line and the bar
        bool warnAbove80 = true;   // red bar above 80 %
        QWidget *trailing = nullptr; // after the line (taken over)
        int trailingGap = 40;
    };

    explicit StorageBar(Options options, QWidget *parent = nullptr);

    // Shows the figures of the controller, now and whenever they change.
    void follow(HomeController *controller);
    void setFigures(qint64 usedKb, qint64 quotaKb);

    double value() const { return _value; }
    QString text() const;
    QColor barColor() const;

    // used x 100 / quota, capped at 100: 100 when storage is in use without
    // a quota, 0 when nothing is used.
    static double percent(qint64 usedKb, qint64 quotaKb);
    // "已用 500.0MB / 共 10.0GB".
    static QString usageText(qint64 usedKb, qint64 quotaKb);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Options _options;
    QLabel *_line;
    QWidget *_barArea;
    double _value = 0;
};

} // namespace vantrel
