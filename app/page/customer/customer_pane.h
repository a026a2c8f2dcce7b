#pragma once

#include "controller/customer/customer_controller.h"
#include "platform/registry.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <functional>

class QHBoxLayout;
class QLabel;
class QScrollArea;
class QStackedWidget;

namespace vantrel {

class CustomerEditController;
class CustomerTableWidget;
class ReadFailedView;

// The home page's "客资管理": the dictionary buttons, the summary cards,
// the birthday strip and the register's table, and the entry to every other
// customer screen. It finds the controllers the home page's row leased (or
// leases its own when shown alone) and keeps no state of its own.
class CustomerPane : public QWidget
{
    Q_OBJECT
public:
    // The screens of the editing side, set by the code that builds them:
    // the dictionary of a type, the custom fields, the import, a new
    // customer, and a customer's detail and edit from a list of a tag.
    struct Screens
    {
        std::function<void(QWidget *context, int type)> dictionary;
        std::function<void(QWidget *context)> fields;
        std::function<void(QWidget *context)> batchEnter;
        std::function<void(QWidget *context)> create;
        // `closed` runs once the detail page has gone.
        std::function<void(QWidget *context, const QString &tag, const Customer &customer,
                           std::function<void()> closed)>
            detail;
        std::function<void(QWidget *context, const QString &tag, const Customer &customer)> edit;
    };
    static Screens &screens();

    explicit CustomerPane(QWidget *parent = nullptr);
    ~CustomerPane() override;

    CustomerController *controller() const { return _controller; }
    CustomerSummaryController *summaryController() const { return _summary; }
    CustomerTableWidget *table() const { return _table; }
    QString countdownText() const;
    // "n天后生日", "0天后生日" for a birthday today.
    static QString countdownFor(qint64 days);
    QWidget *visitorCard() const { return _visitorCard; }
    QWidget *birthdayStrip() const { return _strip; }
    // The summary could not be read: its cards give way to the failed state.
    bool showsSummaryFailed() const;

    // "刷新": the summary and the list again.
    void refresh();
    // The "未登记客户" card: clears the new-visitor badge first when shown.
    void openVisitors();
    // The birthday strip: nothing without reminders.
    void openBirthdays();
    void openSearch();
    void openExport();

    // The tooltip of a reminded customer's avatar.
    static QString reminderTooltip(const Customer &customer);

private:
    QWidget *_buildHeader();
    QWidget *_buildCards();
    QWidget *_buildStrip();
    QWidget *_buildRegister();
    void _syncSummary();

    Lease<CustomerSummaryController> _summaryLease;
    Lease<CustomerController> _lease;
    Lease<CustomerEditController> _editLease;
    QPointer<CustomerSummaryController> _summary;
    QPointer<CustomerController> _controller;
    QScrollArea *_scroll = nullptr;
    CustomerTableWidget *_table = nullptr;
    QStackedWidget *_cards = nullptr;
    ReadFailedView *_summaryFailed = nullptr;
    QList<QLabel *> _figures;
    QLabel *_yesterday = nullptr;
    QLabel *_consumers = nullptr;
    QWidget *_badge = nullptr;
    QWidget *_visitorCard = nullptr;
    QWidget *_strip = nullptr;
    QHBoxLayout *_avatars = nullptr;
    QLabel *_countdown = nullptr;
    QLabel *_noReminder = nullptr;
    // What the birthday strip's avatars show: avatar, name and tooltip of each.
    QStringList _avatarsShown;
};

} // namespace vantrel
