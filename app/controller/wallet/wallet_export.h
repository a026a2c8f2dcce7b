#pragma once

#include "model/json.h"
#include "service/project_order_service.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QString>

#include <functional>
#include <optional>

class QObject;

namespace vantrel {

// The wallet's exports. Nothing is written when the orders cannot be
// fetched (the bar says so); a failed write shows "导出失败：" with the
// writer's reason and leaves an older file of that name as it was; records
// that cannot be read are left out, and a bar names them.
class WalletExport
{
public:
    // "提现明细" + epoch ms + ".xlsx".
    static QString projectFileName(qint64 nowMs);
    // The withdrawal sheet of the orders of a "/project/order/list" answer;
    // `studio` stands in column C for orders without staff. An order that
    // cannot be read is left out and named in `skipped` (its number, or its
    // place in the list). Any thread.
    static XlsxSheet projectOrderSheet(const Json &list, const QString &studio, QStringList *skipped = nullptr);
    // The sheet of the answer's "data"."list" written to `path`. Any thread.
    static XlsxWriter::Outcome writeProjectOrders(const Json &answer, const QString &studio, const QString &path,
                                                  QStringList *skipped = nullptr);
    // The bar after an export that left records out: how many, and which.
    static void reportSkipped(const QString &what, const QStringList &skipped);

    // Asks for the place, fetches every order of the filter and writes them.
    // `done` (optional) gets whether a file was written.
    static void exportProjectOrders(const ProjectOrderService::Filter &filter, QObject *context,
                                    std::function<void(bool written)> done = {});
    // Fetches every reservation payment of the filter and hands them to
    // ScheduleUtil::exportReservations.
    static void exportReservations(std::optional<qint64> startTime, std::optional<qint64> endTime,
                                   std::optional<qint64> statusWithdraw, QObject *context,
                                   std::function<void(bool written)> done = {});
};

} // namespace vantrel
