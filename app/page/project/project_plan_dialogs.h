#pragma once

#include "model/plan.h"
#include "service/call_status.h"
#include "widget/dialog_handle.h"

#include <QDate>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

class QAbstractButton;
class QLabel;
class QVBoxLayout;

namespace vantrel {

class MyDatePicker;
class ProjectDetailController;
class ReadFailedView;

// One plan as a card: name and time ("待定" without one), the mobile number,
// package "｜" price and the status tag, the payment and the head. The
// marker at its left is that of the plan list (none on the bound plan).
class PlanCard : public QWidget
{
    Q_OBJECT
public:
    enum class Marker { none, taken, chosen, open };

    PlanCard(const Plan &plan, Marker marker, QWidget *parent = nullptr);

    // The package, price and status line's leading text ("套系｜￥599").
    static QString comboPriceText(const Plan &plan);
    Marker marker() const { return _marker; }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    Marker _marker;
};

// "选择档期计划": the plans of one day (today first), from which one open
// plan without a project can be chosen. The choice survives a change of
// day; an answer for a day no longer shown is dropped.
class PlanSelectDialog : public QWidget
{
    Q_OBJECT
public:
    using Done = std::function<void(std::optional<Plan> plan)>;

    explicit PlanSelectDialog(QWidget *parent = nullptr);

    // Opens it; a click beside it closes it with nothing.
    static DialogHandle open(QWidget *context, Done done);
    // The drawer's "去绑定": choose, then bind under the page's loading
    // dialog; "planUpdated" and "绑定成功" after a binding.
    static void bindFor(ProjectDetailController *controller, QWidget *page);
    // Epoch ms of the local midnight of the date.
    static qint64 midnightOf(const QDate &day);

    void setDay(const QDate &day);
    QDate day() const { return _day; }
    const QList<Plan> &plans() const { return _plans; }
    bool isLoading() const { return _loading; }
    const std::optional<Plan> &chosen() const { return _chosen; }
    QList<PlanCard *> cards() const { return _cards; }
    // A click on the card of the plan at that row.
    void tap(int row);
    QAbstractButton *confirmButton() const { return _confirm; }
    QLabel *summary() const { return _summary; }
    // The day's plans could not be read and none are shown.
    ReadFailedView *failedView() const { return _failed; }

signals:
    void confirmed();

private:
    void _load();
    void _rebuild();

    QDate _day;
    QList<Plan> _plans;
    // The day the plans shown are of, and how the latest read ended.
    QDate _shownDay;
    CallStatus _loadStatus = CallStatus::done();
    bool _loading = false;
    quint64 _generation = 0;
    std::optional<Plan> _chosen;
    MyDatePicker *_picker;
    QWidget *_ring;
    QLabel *_summary;
    QVBoxLayout *_list;
    QList<PlanCard *> _cards;
    QAbstractButton *_confirm;
    QWidget *_scroll;
    ReadFailedView *_failed;
};

// "档期计划": the bound plan's card (a click opens its details) and
// "解除绑定", which asks, unbinds, and closes after "解绑成功".
class ProjectPlanDialog : public QWidget
{
    Q_OBJECT
public:
    explicit ProjectPlanDialog(ProjectDetailController *controller, QWidget *parent = nullptr);

    static DialogHandle open(QWidget *context, ProjectDetailController *controller);
    // The plan's detail, opened by a press on the card; set by the schedule's
    // screens.
    static std::function<void(QWidget *context, const Plan &plan)> &planScreen();

    PlanCard *card() const { return _card; }
    QAbstractButton *unbindButton() const { return _unbind; }
    void unbind();

signals:
    void unbound();

private:
    QPointer<ProjectDetailController> _controller;
    Plan _plan;
    PlanCard *_card;
    QAbstractButton *_unbind;
};

} // namespace vantrel
