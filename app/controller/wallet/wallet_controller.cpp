/*
 * Keeps today's income and the current day up to date for the wallet pane, and checks and sends
 * the Alipay binding. onInit starts the first read, the event listener and the date timer; onClose
 * ends the last two. The event, the timer and refreshData all lead to loadSumToday, which stores
 * its result in members and announces it with changed(). The static helpers at the end use no
 * controller state.
 */
#include "controller/wallet/wallet_controller.h"

#include "controller/home/home_controller.h"
#include "controller/main/main_controller.h"
#include "widget/view_util.h"
#include "platform/events.h"
#include "platform/registry.h"
#include "service/photog_service.h"
#include "service/project_order_service.h"
#include "service/reservation_service.h"
#include "model/setting_text.h"

#include <QPointer>
#include <QRegularExpression>

namespace vantrel {

WalletController::WalletController(QObject *parent)
    : Controller(parent), _now([] { return QDateTime::currentDateTime(); })
{
    _currentDate = _now();
    _refreshTimer.setInterval(kDateCheckMs);
    connect(&_refreshTimer, &QTimer::timeout, this, &WalletController::checkDate);
}

WalletController::~WalletController() = default;

WalletController *WalletController::find()
{
    return Registry::shared().find<WalletController>();
}

void WalletController::onInit()
{
    // Read again because setNow may have replaced the clock since construction.
    _currentDate = _now();
    loadSumToday();
    _photogListener = bus().on(Events::photogUpdated, [this](const QVariant &) { loadSumToday(); }, this);
    _refreshTimer.start();
}

void WalletController::onClose()
{
    bus().off(_photogListener);
    _photogListener = 0;
    _refreshTimer.stop();
}

void WalletController::setSelectedTab(int tab)
{
    // Only tabs 0 and 1 exist; another value, or the tab already chosen, is ignored without a
    // changed().
    if (tab == _selectedTab || tab < 0 || tab > 1)
        return;
    _selectedTab = tab;
    emit changed();
}

void WalletController::loadSumToday()
{
    // The answer of the read started last wins, whatever order they end in.
    const int generation = ++_sumGeneration;
    ProjectOrderService().sumToday(this, [this, generation](qint64 projects, const CallStatus &first) {
        // If reads 5 and 6 overlap, an answer to 5 finds the counter at 6 and is dropped, without
        // touching the state or starting the second request.
        if (generation != _sumGeneration)
            return;
        if (!first.ok()) {
            // Half a sum is no figure: the income is not known.
            _todayFailed = true;
            emit changed();
            return;
        }
        // The project sum travels in the capture and reaches _todayIncome only together with the
        // reservation sum, so no partial total is stored.
        ReservationService().sumToday(this, [this, generation, projects](qint64 reservations, const CallStatus &second) {
            if (generation != _sumGeneration)
                return;
            // After a failure _todayIncome still holds the last good sum, so todayFailed() must be
            // asked before showing it.
            _todayFailed = !second.ok();
            if (second.ok())
                _todayIncome = projects + reservations;
            emit changed();
        });
    });
}

void WalletController::checkDate()
{
    const QDateTime now = _now();
    // Only the date counts: going from 23:59:30 to 00:00:10 reloads, and so does a clock set back
    // by a day.
    if (now.date() == _currentDate.date())
        return;
    _currentDate = now;
    // Yesterday's figure would otherwise stand as today's.
    loadSumToday();
    emit changed();
}

void WalletController::refreshData(std::function<void(bool ok)> done)
{
    // The account read may outlast this controller; in that case nothing is refreshed and done is
    // not called.
    QPointer<WalletController> self(this);
    const auto finish = [self, done = std::move(done)](bool ok) {
        if (!self)
            return;
        // Runs after a failed account read too: the income and the lists are refreshed either way,
        // and only ok tells the difference.
        self->loadSumToday();
        bus().emitEvent(Events::walletPaneRefresh);
        if (done)
            done(ok);
    };
    HomeController *home = HomeController::find();
    if (!home) {
        finish(false);
        return;
    }
    home->loadPhotog(finish);
}

void WalletController::bindAlipayAccount(const QString &account, const QString &name,
                                         std::function<void(WriteEnding)> done)
{
    const MainController *main = MainController::find();
    // A missing main controller counts as no permission, and done then runs before this method
    // returns.
    if (!main || !main->hasPermission(PermissionKeys::manageWallet)) {
        ViewUtil::showGlobalInfoBar(QStringLiteral("抱歉："), MainController::noRightText());
        if (done)
            done(WriteEnding::Refused);
        return;
    }
    // The studio's record reads again on the write's touched event, whatever
    // the ending; a lost answer is settled by that record.
    PhotogService().bindAlipayCount(account, name, this, [done = std::move(done)](const Written<NoData> &written) {
        if (done)
            done(written.ending);
    });
}

QString WalletController::yuanText(qint64 cents)
{
    // The sign is set apart and the magnitude formatted: -1250 gives "-" followed by the text for
    // 1250.
    return cents < 0 ? QStringLiteral("-") + SettingText::yuan(-cents) : SettingText::yuan(cents);
}

QString WalletController::feeText(qint64 rate)
{
    // Division truncates toward zero, so -6 gives whole 0 and loses its sign; the "-" is added
    // back for "-0.6%". For -16 whole is -1 and carries the sign itself: "-1.6%".
    const qint64 whole = rate / 10;
    const qint64 tenth = qAbs(rate % 10);
    return QStringLiteral("%1%2.%3%").arg(rate < 0 && whole == 0 ? QStringLiteral("-") : QString()).arg(whole).arg(tenth);
}

QString WalletController::maskedName(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("*");
    // By characters, so a name outside the basic plane keeps whole letters.
    const QList<uint> letters = name.toUcs4();
    const auto letter = [](uint c) { return QString::fromUcs4(reinterpret_cast<const char32_t *>(&c), 1); };
    // A name of one character shows it twice, around the star, as it is both first and last.
    return letter(letters.first()) + QLatin1Char('*') + letter(letters.last());
}

bool WalletController::isAlipayAccount(const QString &account)
{
    // Eleven digits starting with 13 to 19. \A and \z bind the whole text, where "$" would also
    // let a trailing line break through.
    static const QRegularExpression mobile(QStringLiteral("\\A(?:((13\\d)|(14\\d)|(15\\d)|(16\\d)|(17\\d)|(18\\d)|(19\\d))\\d{8})\\z"));
    static const QRegularExpression mail(QStringLiteral(
        "\\A(?:(([^<>()[\\]\\\\.,;:\\s@\"]+(\\.[^<>()[\\]\\\\.,;:\\s@\"]+)*)|(\".+\"))@((\\[\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\.\\d{1,3}\\])"
        "|(([a-zA-Z\\-\\d]+\\.)+[a-zA-Z]{2,})))\\z"));
    return mobile.match(account).hasMatch() || mail.match(account).hasMatch();
}

bool WalletController::isRealName(const QString &name)
{
    // Two or more characters from U+4E00 to U+9FA5; a single character, a Latin letter or a space
    // fails.
    static const QRegularExpression pattern(QStringLiteral("\\A[\\x{4e00}-\\x{9fa5}]{2,}\\z"));
    return pattern.match(name).hasMatch();
}

std::optional<std::pair<QString, QString>> WalletController::bindingError(const QString &account, const QString &name)
{
    // Empty texts are tested before the patterns, which would reject them too but with the wrong
    // message. The account goes first: "abc" with an empty name reports the account's format.
    if (account.isEmpty())
        return std::pair{QStringLiteral("请填写支付宝账号"), QString()};
    if (!isAlipayAccount(account))
        return std::pair{QStringLiteral("账号格式错误："), QStringLiteral("通常是手机号或邮箱")};
    if (name.isEmpty())
        return std::pair{QStringLiteral("请填写支付宝姓名"), QString()};
    if (!isRealName(name))
        return std::pair{QStringLiteral("请填写有效的真实姓名"), QString()};
    return std::nullopt;
}

} // namespace vantrel
