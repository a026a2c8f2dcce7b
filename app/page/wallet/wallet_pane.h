#pragma once

#include "platform/registry.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QStackedWidget;
class QVBoxLayout;

namespace vantrel {

class ReadFailedView;
class WalletController;

// The navigation pane "我的收入": total and today's income, the temporary
// and the independent account with the withdrawal accounts, and the two
// income lists under their tabs.
class WalletPane : public QWidget
{
    Q_OBJECT
public:
    explicit WalletPane(QWidget *parent = nullptr);
    ~WalletPane() override;

    // "刷新": reloads the account, today's income and both lists.
    void refresh();
    // Presses an account chip: 1 WeChat, 2 Alipay (also "+添加").
    void pressAccount(int kind);
    void selectTab(int tab);
    // The list under the selected tab.
    QWidget *orderPane() const { return _orders; }
    QWidget *incomeBox() const { return _incomeBox; }

    // The merchant state's group: 0 not open (none, 0, -3), 1 under way,
    // 2 open (3).
    static int merchantGroup(qint64 status, bool hasApplication);

private:
    void _rebuildIncome();
    // What decides which parts the income cards have, as one text; the
    // figures within them are set in place.
    QString _incomeShape() const;
    void _setIncomeFigures();
    void _rebuildTabs();
    void _openAuthPage();
    QWidget *_incomeCard();
    QWidget *_temporaryCard();
    // The failed state of the account's figures, its retry reading again.
    ReadFailedView *_figuresFailed(const QString &name);
    QWidget *_independentCard();
    QWidget *_accountButton(int kind);

    Lease<WalletController> _lease;
    QPointer<WalletController> _controller;
    QWidget *_incomeBox = nullptr;
    QWidget *_tabBar = nullptr;
    QVBoxLayout *_tabColumn = nullptr;
    QWidget *_orders = nullptr;
    int _shownTab = -1;
    // The shape of the income cards shown (see _incomeShape).
    QString _incomeShown;
    QPushButton *_tabTitles[2] = {};
};

} // namespace vantrel
