#pragma once

#include "controller/customer/customer_controller.h"
#include "controller/customer/customer_detail_controller.h"
#include "controller/customer/customer_edit_controller.h"
#include "platform/registry.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace vantrel {

class ProgressRing;

// "客户详情": one customer in full, pushed over the home page. The page
// leases its own CustomerDetailController (and the summary and edit
// controllers when none is registered) and hands it to its dialogs.
class CustomerDetailPane : public QWidget
{
    Q_OBJECT
public:
    static QString routeName() { return QStringLiteral("customerDetail"); }
    // Pushes the page for the customer of the list under `tag`; `closed`
    // runs once it has left the stack.
    static bool open(const QString &tag, const Customer &customer, std::function<void()> closed = {});

    // The plan list of the plan card, set by the schedule's screens.
    static std::function<void(QWidget *context, const Customer &customer)> &planListScreen();

    CustomerDetailPane(QString tag, Customer customer, QWidget *parent = nullptr);
    ~CustomerDetailPane() override;

    CustomerDetailController *controller() const { return _controller; }
    QWidget *planCard() const { return _planCard; }
    QWidget *fieldsCard() const { return _fieldsCard; }
    // The texts the cards show now, for the checks of the page.
    QStringList baseTexts() const;
    QStringList consumeTexts() const;
    QStringList footprintTexts() const;
    QPushButton *consumeMoreButton() const { return _consumeMore; }
    QPushButton *footprintMoreButton() const { return _footprintMore; }

    // The title bar's actions.
    void edit();
    void merge();
    void askDelete();
    void deleteNow();
    // The consumption card's actions.
    void addRecord();
    void askDeleteRecord(const CustomerConsumeRecord &record);
    void deleteRecordNow(const CustomerConsumeRecord &record);

signals:
    // The page has asked to close (after a delete or a merge, or "返回").
    void closeRequested();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // The parts the constructor puts together.
    QWidget *_buildBar();
    QWidget *_buildPlanCard(QWidget *body);
    QWidget *_buildConsumeCard(QWidget *body);
    QWidget *_buildFootprintCard(QWidget *body);
    void _redraw(const QString &name);
    void _buildBase();
    void _buildFields();
    void _buildPlan();
    void _buildConsumeList();
    void _buildFootprints();
    void _closePage();
    void _fitHeights();

    Lease<CustomerSummaryController> _summaryLease;
    Lease<CustomerEditController> _editLease;
    Lease<CustomerDetailController> _lease;
    QPointer<CustomerSummaryController> _summary;
    QPointer<CustomerEditController> _edit;
    QPointer<CustomerDetailController> _controller;
    QWidget *_base = nullptr;
    QWidget *_planCard = nullptr;
    QLabel *_planTotal = nullptr;
    QLabel *_planToday = nullptr;
    QLabel *_totals = nullptr;
    QWidget *_consumeHost = nullptr;
    QVBoxLayout *_consumeRows = nullptr;
    ProgressRing *_consumeRing = nullptr;
    QPushButton *_consumeMore = nullptr;
    QWidget *_fieldsCard = nullptr;
    QWidget *_fieldsHost = nullptr;
    QWidget *_footprintHost = nullptr;
    QVBoxLayout *_footprintRows = nullptr;
    ProgressRing *_footprintRing = nullptr;
    QPushButton *_footprintMore = nullptr;
    QList<QWidget *> _scrolledCards;
};

} // namespace vantrel
