#pragma once

#include "platform/event_bus.h"
#include "platform/controller.h"
#include "service/call_status.h"
#include "service/write.h"

#include <QDateTime>
#include <QString>
#include <QTimer>

#include <functional>
#include <optional>

namespace vantrel {

// The wallet pane's state beside the account record of HomeController:
// today's income, the chosen tab and the day the views were drawn for.
// Today's income is read again on "photogUpdated" and when the date check
// finds a new day; a newer read drops the answer of an older one.
class WalletController : public Controller
{
    Q_OBJECT
public:
    static constexpr int kDateCheckMs = 60 * 1000;

    explicit WalletController(QObject *parent = nullptr);
    ~WalletController() override;

    // The registered one, or nullptr.
    static WalletController *find();

    void onInit() override;
    void onClose() override;

    qint64 todayIncome() const { return _todayIncome; }
    // The last read of today's income failed (or carried no number): the
    // figure is not known, and the pane says so instead of a sum.
    bool todayFailed() const { return _todayFailed; }
    int selectedTab() const { return _selectedTab; }
    void setSelectedTab(int tab);
    const QDateTime &currentDate() const { return _currentDate; }
    bool isTimerActive() const { return _refreshTimer.isActive(); }

    // Project income then reservation income, one after the other.
    void loadSumToday();
    // The 60 s check; a new day stores the time, reloads today's income
    // and updates the views.
    void checkDate();
    // Reads the account again, then today's income, and tells the lists
    // ("walletPaneRefresh"). `done` gets whether the account was read.
    void refreshData(std::function<void(bool ok)> done);
    // Stores the Alipay account; `done` gets the write's ending ("manageWallet"
    // is tested first: Refused without it).
    void bindAlipayAccount(const QString &account, const QString &name, std::function<void(WriteEnding)> done);

    // Texts of the pane and its dialogs.
    static QString yuanText(qint64 cents);
    // A rate in tenths of a percent: "0.6%".
    static QString feeText(qint64 rate);
    // First character, "*", last character; "*" for an empty name.
    static QString maskedName(const QString &name);
    // The binding dialog's checks, whole text, case-sensitive.
    static bool isAlipayAccount(const QString &account);
    static bool isRealName(const QString &name);
    // The first failing check of the binding dialog as (title, content),
    // or no value when both texts pass.
    static std::optional<std::pair<QString, QString>> bindingError(const QString &account, const QString &name);

    // Tests move the clock.
    void setNow(std::function<QDateTime()> now) { _now = std::move(now); }

signals:
    void changed();

private:
    qint64 _todayIncome = 0;
    bool _todayFailed = false;
    int _selectedTab = 0;
    QDateTime _currentDate;
    std::function<QDateTime()> _now;
    EventBus::ListenerId _photogListener = 0;
    QTimer _refreshTimer;
    int _sumGeneration = 0;
};

} // namespace vantrel
