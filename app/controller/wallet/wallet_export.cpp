/*
 * Exports the wallet's project orders and reservations, then tells the user what failed or was
 * left out. Project orders go through four steps: a save dialog, one fetch, parsing and writing on
 * a worker thread, and a return to the application's thread for the bars. Reservations are parsed
 * in the fetch's own callback and handed on to ScheduleUtil. Both fetches are tied to the
 * application object rather than to the caller, and a QPointer to the caller's context tells
 * afterwards whether it is still there. The helpers that build the sheet touch no widgets, so the
 * worker can run them.
 */
#include "controller/wallet/wallet_export.h"

#include "controller/home/home_controller.h"
#include "controller/wallet/wallet_controller.h"
#include "model/project_order.h"
#include "platform/background_work.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "service/reservation_service.h"
#include "utils/date_format_util.h"
#include "controller/schedule/schedule_util.h"
#include "utils/xlsx/xlsx_writer.h"
#include "widget/view_util.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>
#include <QtConcurrent>

namespace vantrel {

namespace {

// Each export makes one request with this size and sends no second one for a further page.
constexpr qint64 kExportSize = 99999;

// Types count from 1, so type 2 reads texts[1]. A value outside 1 to 3 gives an empty cell instead
// of a read past the table.
QString walletScene(qint64 type)
{
    static const char *const texts[] = {"加片", "底片下载", "精修片下载"};
    return type >= 1 && type <= 3 ? QString::fromUtf8(texts[type - 1]) : QString();
}

// States count from 0, unlike the scenes above, so the status indexes the table directly: 3 gives
// "已部分退款". Unknown values give an empty text.
QString walletState(qint64 status)
{
    static const char *const texts[] = {"待支付", "已支付", "已申请退款", "已部分退款", "已退款"};
    return status >= 0 && status <= 4 ? QString::fromUtf8(texts[status]) : QString();
}

void reportExportFailure(const QString &reason)
{
    ViewUtil::showGlobalInfoBar(QStringLiteral("导出失败："), reason);
}

// How an unreadable record is named: its number when it has one, else its place.
QString walletRecordName(const Json &item, int place)
{
    // This runs on records whose parsing has just failed, so every type is checked before it is
    // read.
    if (item.is_object()) {
        const auto id = item.find("id");
        if (id != item.end() && id->is_string() && !id->get<std::string>().empty())
            return QString::fromStdString(id->get<std::string>());
        if (id != item.end() && id->is_number_integer())
            return QString::number(id->get<qint64>());
    }
    // An id that is missing, empty, or neither text nor an integer ends up here: the seventh
    // record of the list is named "第7条".
    return QStringLiteral("第%1条").arg(place);
}

} // namespace

QString WalletExport::projectFileName(qint64 nowMs)
{
    return QStringLiteral("提现明细%1.xlsx").arg(nowMs);
}

void WalletExport::reportSkipped(const QString &what, const QStringList &skipped)
{
    if (skipped.isEmpty())
        return;
    // Names beyond the fifth are cut to keep the bar short, while the count still covers them all:
    // seven skipped records show "7", five names and "等".
    constexpr int kNamed = 5;
    QString names = skipped.mid(0, kNamed).join(QStringLiteral("、"));
    if (skipped.size() > kNamed)
        names += QStringLiteral("等");
    // The count is filled in first. It consists of digits, so the second arg() still finds %2 as
    // its marker.
    ViewUtil::showGlobalInfoBar(QStringLiteral("已导出，%1条%2无法读取，未写入：").arg(skipped.size()).arg(what), names,
                                InfoBarSeverity::warning);
}

// Turns each readable order into one row below the titles. An order that cannot be read costs its
// own row and not the export, and a list that is no array gives a sheet with titles alone.
XlsxSheet WalletExport::projectOrderSheet(const Json &list, const QString &studio, QStringList *skipped)
{
    const DateFormatUtil::LocalTimeBatch batch;
    XlsxSheet sheet;
    const char *const titles[] = {"商户订单号", "项目", "摄影师", "场景", "加片套餐", "支付时间", "交易状态", "金额", "提现情况"};
    for (int c = 0; c < int(std::size(titles)); ++c)
        sheet.setText(0, c, QString::fromUtf8(titles[c]));
    if (!list.is_array())
        return sheet;
    // In these parts "mm" stands in the month's place and "nn" in the minutes', unlike Qt's own
    // format strings, where "mm" means minutes.
    const QStringList timeParts{QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"), QStringLiteral("-"),
                                QStringLiteral("dd"), QStringLiteral(" "), QStringLiteral("HH"), QStringLiteral(":"),
                                QStringLiteral("nn")};
    // `row` counts written rows and `place` counts records read, so a skipped order leaves no gap
    // in the sheet but is still named by its position. When the second of three orders fails, the
    // third lands in row 2 with place 3.
    int row = 1;
    int place = 0;
    // Nine cells for each order and for the title row: 100 orders reserve 909.
    sheet.cells.reserve(qsizetype(list.size() + 1) * 9);
    for (const Json &item : list) {
        ++place;
        ProjectOrder order;
        try {
            order = ProjectOrder::fromJson(item);
        } catch (const std::exception &) {
            if (skipped)
                skipped->append(walletRecordName(item, place));
            continue;
        }
        QString packs;
        // Add-on text that cannot be interpreted does not cost the order its row: the raw text
        // goes into the cell, or an empty one when there is none.
        try {
            packs = ProjectOrder::getAddService(order.addServicePrice);
        } catch (const std::exception &) {
            packs = order.addServicePrice.value_or(QString());
        }
        // The order must match `titles` above, as cells are placed by index. In the last column 0
        // means not yet withdrawn, and every other value counts as withdrawn.
        const QString texts[] = {
            order.id,
            order.project.title,
            order.staff ? order.staff->nickname + QStringLiteral("（") + order.staff->mobileNum + QStringLiteral("）") : studio,
            walletScene(order.type),
            packs,
            DateFormatUtil::formatSimple(order.payTime, timeParts),
            walletState(order.status),
            WalletController::yuanText(order.amount),
            order.statusWithdraw == 0 ? QStringLiteral("待提现") : QStringLiteral("已提现"),
        };
        // The 9 is the length of `texts` and of `titles`. A new column needs both arrays, this
        // bound and the reserve() above changed together.
        for (int c = 0; c < 9; ++c)
            sheet.setText(row, c, texts[c]);
        ++row;
    }
    return sheet;
}

XlsxWriter::Outcome WalletExport::writeProjectOrders(const Json &answer, const QString &studio, const QString &path,
                                                     QStringList *skipped)
{
    // Looked up in place: the list of a long export is never copied.
    static const Json none = Json::array();
    // The pointer stays on the empty array when "data" or "list" is missing, and a file holding
    // just the titles is then written. Otherwise it points into `answer`, which must outlive the
    // call.
    const Json *list = &none;
    if (const auto data = answer.find("data"); data != answer.end() && data->is_object())
        if (const auto found = data->find("list"); found != data->end())
            list = &*found;
    return XlsxWriter::write({projectOrderSheet(*list, studio, skipped)}, path);
}

void WalletExport::exportProjectOrders(const ProjectOrderService::Filter &filter, QObject *context,
                                       std::function<void(bool written)> done)
{
    // Without a dialog service there is no place to write to, so the export ends here with false
    // and no bar.
    FileDialogs *dialogs = platform::fileDialogs();
    if (!dialogs) {
        if (done)
            done(false);
        return;
    }
    SaveLocationOptions options;
    options.title = QStringLiteral("导出Excel");
    options.suggestedName = projectFileName(QDateTime::currentMSecsSinceEpoch());
    options.filters = {FileFilter{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}};
    QPointer<QObject> guard(context);
    // Everything is captured by value because the callback may run after this function has
    // returned.
    dialogs->saveLocation(options, context, [filter, guard, done](const QString &path) {
        // An empty path means no place was chosen. That is no failure, so no bar appears.
        if (path.isEmpty()) {
            if (done)
                done(false);
            return;
        }
        // Read here as plain text, so that the worker need not reach into the controller. Without
        // a signed-in photographer it stays empty, and so does the column for orders without
        // staff.
        QString studio;
        if (const HomeController *home = HomeController::find(); home && home->photog())
            studio = home->photog()->nickname + QStringLiteral("（") + home->photog()->mobileNum + QStringLiteral("）");
        const DialogHandle loading = ViewUtil::showLoading();
        // Answered on the application, so the loading dialog goes even when
        // the list went meanwhile.
        QObject *app = QCoreApplication::instance();
        ProjectOrderService().getExportList(kExportSize, filter, app,
                                            [path, studio, loading, guard, done, app](BaseService::SharedAnswer answer,
                                                                                       const CallStatus &status) {
            if (!status.ok()) {
                ViewUtil::hideLoading(loading);
                reportExportFailure(status.message.isEmpty() ? QStringLiteral("订单获取失败") : status.message);
                if (guard && done)
                    done(false);
                return;
            }
            // Reading 20,000 orders and writing them takes a while: off the UI thread.
            using Written = std::pair<XlsxWriter::Outcome, QStringList>;
            // The answer is moved into the worker, which leaves this callback without a share of
            // its own. The worker's lambda is mutable because reset() changes the captured copy.
            BackgroundWork::whenReady(
                app,
                QtConcurrent::run([answer = std::move(answer), path, studio]() mutable {
                    QStringList skipped;
                    const XlsxWriter::Outcome outcome = writeProjectOrders(*answer, studio, path, &skipped);
                    // The answer is freed here, not on the UI thread.
                    answer.reset();
                    return Written{outcome, skipped};
                }),
                [loading, guard, done](const Written &written) {
                    const auto &[outcome, skipped] = written;
                    // The dialog and the bars do not depend on the guard, so the user learns the
                    // result even when the page has closed. Just `done` needs the context alive.
                    ViewUtil::hideLoading(loading);
                    if (!outcome.ok)
                        reportExportFailure(outcome.error);
                    else
                        reportSkipped(QStringLiteral("订单"), skipped);
                    if (guard && done)
                        done(outcome.ok);
                });
        });
    });
}

// No save dialog comes first here, so the loading dialog opens at once, and each way out below has
// to hide it.
void WalletExport::exportReservations(std::optional<qint64> startTime, std::optional<qint64> endTime,
                                      std::optional<qint64> statusWithdraw, QObject *context,
                                      std::function<void(bool written)> done)
{
    const DialogHandle loading = ViewUtil::showLoading();
    QPointer<QObject> guard(context);
    ReservationService().getOrderList(
        1, kExportSize, QCoreApplication::instance(),
        [loading, guard, done](Json data, const CallStatus &status) {
            if (!status.ok()) {
                ViewUtil::hideLoading(loading);
                reportExportFailure(status.message.isEmpty() ? QStringLiteral("订单获取失败") : status.message);
                if (guard && done)
                    done(false);
                return;
            }
            QList<Reservation> reservations;
            QStringList skipped;
            int place = 0;
            // A missing "list" reads as empty, and the export still goes on with no reservations.
            // Records that fail to parse are collected by name and reported after the write.
            for (const Json &item : data.value("list", Json::array())) {
                ++place;
                try {
                    reservations.append(Reservation::fromJson(item));
                } catch (const std::exception &) {
                    skipped.append(walletRecordName(item, place));
                }
            }
            // With the context gone the export stops before anything is written, and `done` is not
            // called.
            if (!guard) {
                ViewUtil::hideLoading(loading);
                return;
            }
            ScheduleUtil::exportReservations(reservations, guard, [loading, done, skipped](bool written, const QString &error) {
                ViewUtil::hideLoading(loading);
                // False with an empty reason shows no bar, though `done` still hears of it.
                // Skipped records are reported after a successful write alone, since that bar's
                // text says the export was made.
                if (!written && !error.isEmpty())
                    reportExportFailure(error);
                else if (written)
                    reportSkipped(QStringLiteral("预约订单"), skipped);
                if (done)
                    done(written);
            });
        },
        startTime, endTime, statusWithdraw);
}

} // namespace vantrel
