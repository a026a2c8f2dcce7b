#pragma once

#include "iconfont/icon_font.h"
#include "service/call_status.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;

namespace vantrel {

class PressableCard;

// A dashboard card of figures: a header with an icon, the title and the
// accent link "更多", and a row of equal-width counters (a large number over
// its name, with an optional "有新的预约" badge); or, for a user who may not
// see them, a dimmed "无查看权限". New figures for the same counters set
// their texts; the widgets stay.
class OverviewCard : public QWidget
{
    Q_OBJECT
public:
    struct Counter
    {
        QString total;
        QString name;
        bool badge = false;
        std::function<void()> onPressed;
    };

    OverviewCard(IconNames icon, const QString &title, std::function<void()> onMore, QWidget *parent = nullptr);

    static constexpr int kHeight = 158;

    void setCounters(const QList<Counter> &counters);
    void setNoRight();
    // The figures could not be read: the failed state, whose "重新加载"
    // runs `retry`.
    void setFailed(const CallStatus &status, std::function<void()> retry);

    // The status names of the project counters (1 to 6; others empty).
    static QString projectStatusName(qint64 status);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // One counter's widgets.
    struct Cell
    {
        PressableCard *card = nullptr;
        QLabel *number = nullptr;
        QLabel *name = nullptr;
        QLabel *badge = nullptr;
    };
    void _clear();
    void _addCell();

    QHBoxLayout *_row;
    QList<Cell> _cells;
};

} // namespace vantrel
