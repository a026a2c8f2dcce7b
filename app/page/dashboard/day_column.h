#pragma once

#include "calendar/model/date_model.h"
#include "controller/dashboard/dashboard_controller.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace vantrel {

class DashboardPlanItem;
class ScaleBox;

// The narrow right column of the dashboard: the latest unread notice, the
// day with its lunar date, whether it takes plans, the number of plans, an
// entry to add one, and the plan cards grouped by start time.
class DayColumn : public QWidget
{
    Q_OBJECT
public:
    explicit DayColumn(DashboardController *controller, QWidget *parent = nullptr);

    // Rebuilds from the controller's fields.
    void rebuild();
    // Brings the column up to the controller's fields in place: the day's
    // texts, the notice, whether the day takes plans, the plan count and the
    // plan cards (which keep their widgets while the groups keep their
    // sizes).
    void refresh();

    // "农历" with the lunar month's name and the lunar day's text.
    static QString lunarText(const DateModel &day);
    // "2024年5月6日".
    static QString dateText(const DateModel &day);
    // "本日计划 3", or "本日暂无计划".
    static QString countText(qsizetype plans);

    // "+添加计划": the first refusal, or the plan editor for the day.
    void addPlan();

    ScaleBox *noticeBox() const { return _noticeBox; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The count line: the day's plans, or that their read failed (with "重新加载").
    void _showCount();
    void _showNotice();
    QWidget *_buildPlans();
    // Gives the shown cards their new plans when the groups kept their times
    // and sizes; false when the cards must be built again.
    bool _updatePlans();

    // The cards of one group of plans, as shown.
    struct ShownGroup
    {
        std::optional<qint64> time;
        QList<QPointer<DashboardPlanItem>> cards;
    };

    QPointer<DashboardController> _controller;
    QVBoxLayout *_layout;
    QWidget *_noticeSlot = nullptr;
    ScaleBox *_noticeBox = nullptr;
    // What the column was built from, and the parts `refresh` updates.
    DashboardController::Revisions _built;
    QLabel *_dateLabel = nullptr;
    QLabel *_lunarLabel = nullptr;
    QWidget *_closedSlot = nullptr;
    QLabel *_countLabel = nullptr;
    QWidget *_plans = nullptr;
    bool _plansAllowed = false;
    QList<ShownGroup> _cards;
};

} // namespace vantrel
