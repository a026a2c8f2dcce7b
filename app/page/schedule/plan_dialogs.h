#pragma once

#include "calendar/model/date_model.h"
#include "controller/schedule/plan_edit_controller.h"
#include "model/plan.h"
#include "widget/dialog_handle.h"

#include <QPointer>
#include <QWidget>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class CommonDialog;
class MyDatePicker;
class MyTimePicker;
class ReadFailedView;

// "计划详情": one plan read-only, reloaded once when it opens, with
// "复制信息" and "编辑内容".
class PlanDetailDialog : public QWidget
{
    Q_OBJECT
public:
    explicit PlanDetailDialog(const Plan &plan, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const Plan &plan);

    const Plan &plan() const { return _plan; }
    // The label and value rows as "label|value".
    QStringList rows() const;
    void copyInfo();
    void edit();

private:
    void _loadPlan();
    void _rebuild();
    // The rows from "拍摄套系：" to "备注：".
    void _addRows();

    Plan _plan;
    QVBoxLayout *_column = nullptr;
};

// "相关计划": the small summary of the plan a reservation produced.
class PlanInfoDialog : public QWidget
{
    Q_OBJECT
public:
    explicit PlanInfoDialog(const Plan &plan, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, const Plan &plan);
    static QList<QPair<QString, QString>> rowsOf(const Plan &plan);
};

// "创建计划" / "编辑计划": the plan editor over a PlanEditController.
class PlanEditDialog : public QWidget
{
    Q_OBJECT
public:
    using Opening = PlanEditController::Opening;

    explicit PlanEditDialog(Opening opening, QWidget *parent = nullptr);
    // Opens the editor; it loads after 100 ms under the loading overlay.
    static DialogHandle open(QWidget *context, Opening opening);

    PlanEditController *controller() const { return _controller; }
    QLineEdit *nameBox() const { return _name; }
    QLineEdit *mobileBox() const { return _mobile; }
    QLineEdit *priceBox() const { return _price; }
    QLineEdit *payAmountBox() const { return _payAmount; }
    QComboBox *slotBox() const { return _slotBox; }
    QCheckBox *pendingBox() const { return _pendingBox; }
    QLineEdit *addressBox() const { return _address; }
    QPlainTextEdit *remarkBox() const { return _remark; }
    QPushButton *saveButton() const { return _save; }
    // The messages shown under the boxes.
    QStringList errors() const;
    // "保存": validates, then saves once.
    void save();
    void chooseSlot(int index);
    void pickHead();
    void pickOthers();
    void pickCombo();
    void pickCustomer();

private:
    void _build();
    // The parts of the form, top to bottom.
    void _buildNames(QVBoxLayout *form);
    void _buildTimeAndPlace(QVBoxLayout *form);
    void _buildMoney(QVBoxLayout *form);
    void _buildRemark(QVBoxLayout *form);
    // Sets what the form shows from the controller; a part whose content
    // did not change keeps its widgets.
    void _refresh();
    void _refreshTimeRow();
    void _refreshDayFailure();
    void _refreshCombo();
    void _refreshPeople();
    bool _validate();

    PlanEditController *_controller = nullptr;
    QLineEdit *_name = nullptr;
    QLineEdit *_mobile = nullptr;
    QLabel *_nameError = nullptr;
    QLabel *_mobileError = nullptr;
    QLabel *_priceError = nullptr;
    QWidget *_timeRow = nullptr;
    // The failed read of the day's setting or plans, under the time row.
    QWidget *_dayFailedRow = nullptr;
    ReadFailedView *_dayFailed = nullptr;
    MyDatePicker *_datePicker = nullptr;
    MyTimePicker *_timePicker = nullptr;
    QComboBox *_slotBox = nullptr;
    QCheckBox *_pendingBox = nullptr;
    QLineEdit *_address = nullptr;
    QWidget *_comboRow = nullptr;
    QLineEdit *_price = nullptr;
    QComboBox *_payStatus = nullptr;
    QWidget *_payAmountRow = nullptr;
    QLineEdit *_payAmount = nullptr;
    QWidget *_peopleRow = nullptr;
    QPlainTextEdit *_remark = nullptr;
    QPushButton *_save = nullptr;
    QString _shownTimeKey;
    QString _shownComboKey;
    QString _shownPeopleKey;
};

// "选择负责人" / "选择参与人": picks accounts among the offered ones.
class SelectParticipantDialog : public QWidget
{
    Q_OBJECT
public:
    // The people the controller offers for the role and those it starts
    // with; when the people could not be read, the failed state reads them again.
    SelectParticipantDialog(bool head, PlanEditController *controller, QWidget *parent = nullptr);
    static DialogHandle open(QWidget *context, bool head, PlanEditController *controller,
                             std::function<void(const QList<PlanParticipant> &)> answered);
    void toggle(int row);
    QList<PlanParticipant> selected() const { return _selected; }
    QList<PlanParticipant> offered() const { return _offered; }

signals:
    void confirmed();

private:
    void _rebuild();
    bool _head;
    QPointer<PlanEditController> _controller;
    QList<PlanParticipant> _offered;
    QList<PlanParticipant> _selected;
    QVBoxLayout *_rows = nullptr;
};

} // namespace vantrel

namespace vantrel {

// The permission test of the plan screens: the signed-in user's unless a
// test sets another.
std::function<bool(PermissionKey key)> &planPermissionTest();
bool planAllowed(PermissionKey key);
// A package of a plan or a booking: needs "viewCombo", reads it and shows
// it, or "套系未找到".
void openPlanCombo(QWidget *context, qint64 comboId);

// Opens a detail of the schedule (a plan, a reservation): body at a fixed
// width in a dialog with its title and close button, at most 700 high.
DialogHandle openScheduleDetail(QWidget *context, QWidget *body, const QString &title, int width, const QString &name,
                                bool barrierDismissible);

} // namespace vantrel
