/*
 * Turns plans and reservations into text for people: a summary for the clipboard, short labels for
 * times and payment states, and two spreadsheets. Both exports share one helper, which asks where
 * to save and only then builds the sheet and writes it on a worker. Amounts come in as cents and
 * go out in yuan, and moments are epoch milliseconds shown as local time. Nothing is kept between
 * calls.
 */
#include "controller/schedule/schedule_util.h"

#include "platform/clipboard.h"
#include "platform/file_dialogs.h"
#include "platform/platform_services.h"
#include "utils/common_util.h"
#include "utils/date_format_util.h"
#include "model/setting_text.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QClipboard>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>

namespace vantrel {

QString ScheduleUtil::payText(qint64 payStatus)
{
    // Plans know three states here. The codes 3 and -1, which reservationPayText() also names,
    // give an empty text.
    switch (payStatus) {
    case 0: return QStringLiteral("未付款");
    case 1: return QStringLiteral("已付定金");
    case 2: return QStringLiteral("已付全款");
    default: return {};
    }
}

QString ScheduleUtil::yuan(qint64 cents)
{
    // The cast comes before the division so that the cents survive: 12345 becomes 123.45, where
    // whole-number division would give 123.
    return QStringLiteral("￥") + CommonUtil::formatPrice(double(cents) / 100);
}

QString ScheduleUtil::copyPlanText(const Plan &plan)
{
    QStringList lines;
    // Missing values leave the label with nothing after it, so these lines keep their places. The
    // paid amount needs both a payment state of at least 1 and a stored amount.
    lines << QStringLiteral("客户姓名：") + plan.name << QStringLiteral("联系电话：") + plan.mobile
          << QStringLiteral("套系：") + (plan.combo ? plan.combo->title : QString())
          << QStringLiteral("拍摄价格：") + (plan.price ? yuan(*plan.price) : QString())
          << QStringLiteral("付款情况：") + payText(plan.payStatus)
          << QStringLiteral("付款金额：") + (plan.payStatus >= 1 && plan.payAmount ? yuan(*plan.payAmount) : QString());
    // This is the one line that is dropped altogether, so a reader of the text can't count on
    // fixed line numbers after it.
    if (const auto head = plan.head())
        lines << QStringLiteral("负责人：") + head->nickname + QStringLiteral("(")
                     + CommonUtil::formatStarMobile(head->mobileNum) + QStringLiteral(")");
    lines << QStringLiteral("拍摄时间：") + plan.timeFormat()
          << QStringLiteral("拍摄地点：") + plan.address.value_or(QString())
          << QStringLiteral("备注：") + plan.remark.value_or(QString())
          << QStringLiteral("录入时间：") + QDateTime::fromMSecsSinceEpoch(plan.createTime).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    return lines.join(QLatin1Char('\n'));
}

void ScheduleUtil::copyPlan(const Plan &plan)
{
    const QString text = copyPlanText(plan);
    Clipboard *clipboardService = platform::clipboard();
    // Without a platform clipboard service the text goes to Qt's own clipboard, so the copy is
    // attempted either way.
    if (clipboardService)
        clipboardService->setText(text);
    else
        QGuiApplication::clipboard()->setText(text);
}

QString ScheduleUtil::reservationFileName(qint64 nowMs)
{
    return QStringLiteral("预约订单-%1.xlsx").arg(nowMs);
}

namespace {

// The pieces formatSimple() is given for "2024-05-01 09:30". Here "mm" is the month and "nn" the
// minutes, unlike the Qt patterns below, where "MM" is the month and "mm" the minutes.
const QStringList scheduleUtilDateTime{QStringLiteral("yyyy"), QStringLiteral("-"), QStringLiteral("mm"),
                                       QStringLiteral("-"),    QStringLiteral("dd"), QStringLiteral(" "),
                                       QStringLiteral("HH"),   QStringLiteral(":"), QStringLiteral("nn")};

QString scheduleUtilDateTimeText(qint64 ms)
{
    return DateFormatUtil::wallClock(ms).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

QString scheduleUtilHours(qint64 ms)
{
    return DateFormatUtil::wallClock(ms).toString(QStringLiteral("HH:mm"));
}

QString scheduleUtilSlot(const OpenTime &slot)
{
    return scheduleUtilHours(slot.startTime) + QStringLiteral(" - ") + scheduleUtilHours(slot.endTime);
}

// Row 1: the titles in the "Title" look, each column as wide as it reads.
void scheduleUtilTitles(XlsxSheet &sheet, const QStringList &titles, const QList<double> &widths)
{
    XlsxFormat title;
    title.title = true;
    // The look is registered with the sheet once, and the number it returns is reused for the
    // title cells.
    const int format = sheet.format(title);
    for (int c = 0; c < titles.size(); ++c) {
        sheet.setText(0, c, titles[c], format);
        // QList::value() falls back to 16 for a column that has no width in the list, where plain
        // indexing would run past the end.
        sheet.setColumnWidth(c, widths.value(c, 16));
    }
}

// The sheet is made with the file, on the writer's worker.
void scheduleUtilExport(std::function<XlsxSheet()> makeSheet, const QString &suggestedName, QObject *context,
                        std::function<void(bool written, const QString &error)> done)
{
    FileDialogs *dialogs = platform::fileDialogs();
    // Without file dialogs the caller hears the same answer as for a cancelled one: nothing
    // written and no reason.
    if (!dialogs) {
        if (done)
            done(false, {});
        return;
    }
    SaveLocationOptions options;
    options.title = QStringLiteral("导出Excel");
    options.suggestedName = suggestedName;
    options.filters = {FileFilter{QStringLiteral("Excel"), {QStringLiteral("xlsx")}}};
    // makeSheet is moved into the callback because the dialog answers after this function may have
    // returned.
    dialogs->saveLocation(options, context, [makeSheet = std::move(makeSheet), context, done](const QString &path) {
        if (path.isEmpty()) {
            if (done)
                done(false, {});
            return;
        }
        // The worker's lambda holds its own copies of makeSheet and the path, so building the
        // sheet doesn't depend on this callback still being alive.
        XlsxWriter::runAsync([makeSheet, path] { return XlsxWriter::write({makeSheet()}, path); }, context,
                             [done](XlsxWriter::Outcome outcome) {
            // A failed write always carries a text: the writer's own reason, or "写入失败" when it
            // gave none. That keeps false with an empty error free to mean that no write was
            // tried.
            if (done)
                done(outcome.ok, outcome.ok ? QString() : (outcome.error.isEmpty() ? QStringLiteral("写入失败") : outcome.error));
        });
    });
}

} // namespace

QString ScheduleUtil::weekdayName(qint64 ms)
{
    static const char *const names[] = {"周一", "周二", "周三", "周四", "周五", "周六", "周日"};
    // Qt counts Monday as 1 and Sunday as 7, hence the minus one: 2024-05-01 is a Wednesday, 3,
    // and takes names[2], "周三". The moment must give a valid date.
    return QString::fromUtf8(names[DateFormatUtil::wallClock(ms).date().dayOfWeek() - 1]);
}

QString ScheduleUtil::reservationTimeText(const Reservation &r)
{
    if (!r.time)
        return QStringLiteral("暂不确定时间");
    const QDateTime at = DateFormatUtil::wallClock(*r.time);
    // Midnight marks a reservation that has a date but no hour of its own. With any other time the
    // slot is left out: 14:30 on 2024-05-01 gives "2024-05-01 14:30" even if openTime is set.
    if (at.time() != QTime(0, 0))
        return at.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    QString text = at.toString(QStringLiteral("yyyy-MM-dd"));
    if (r.openTime)
        text += QLatin1Char(' ') + scheduleUtilSlot(*r.openTime);
    return text;
}

QString ScheduleUtil::reservationPayText(qint64 payStatus)
{
    switch (payStatus) {
    case 0: return QStringLiteral("待付款");
    case 1: return QStringLiteral("已付定金");
    case 2: return QStringLiteral("已付全款");
    case 3: return QStringLiteral("已退款");
    case -1: return QStringLiteral("无需付款");
    default: return {};
    }
}

QString ScheduleUtil::reservationPayTextWithAmount(const Reservation &r)
{
    QString text = reservationPayText(r.payStatus);
    // The lower bound keeps amounts away from 0 and -1, where nothing was paid. State 1 with 12345
    // cents gives "已付定金 ￥" followed by formatPrice(123.45).
    if (r.payStatus >= 1 && r.payStatus <= 3 && r.amount)
        text += QStringLiteral(" ￥") + CommonUtil::formatPrice(double(*r.amount) / 100);
    return text;
}

XlsxSheet ScheduleUtil::planSheet(const QList<Plan> &plans)
{
    // The batch is a named local so that it lives until the function returns and spans the time
    // conversions of every row. An unnamed one would end on this line.
    const DateFormatUtil::LocalTimeBatch batch;
    XlsxSheet sheet;
    // Ten columns for the title row and for each plan, so three plans reserve 40 cells. A new
    // column changes this factor too.
    sheet.cells.reserve((plans.size() + 1) * 10);
    scheduleUtilTitles(sheet,
                       {QStringLiteral("拍摄时间"), QStringLiteral("姓名"), QStringLiteral("联系电话"), QStringLiteral("套系"),
                        QStringLiteral("金额"), QStringLiteral("付款情况"), QStringLiteral("付款金额"),
                        QStringLiteral("拍摄地点"), QStringLiteral("备注"), QStringLiteral("录入时间")},
                       {20, 14, 16, 24, 10, 12, 12, 24, 30, 20});
    // Rows count from 0 and the titles took row 0.
    int row = 1;
    for (const Plan &p : plans) {
        // The order must match the titles and widths above, since a cell's column is just its
        // index here. The price columns carry no "￥", unlike copyPlanText().
        const QString texts[] = {
            p.time ? scheduleUtilDateTimeText(*p.time) : QString(),
            p.name,
            p.mobile,
            p.combo ? p.combo->title : QString(),
            p.price ? CommonUtil::formatPrice(double(*p.price) / 100) : QString(),
            payText(p.payStatus),
            p.payStatus >= 1 && p.payStatus <= 2 && p.payAmount ? CommonUtil::formatPrice(double(*p.payAmount) / 100) : QString(),
            p.address.value_or(QString()),
            p.remark.value_or(QString()),
            scheduleUtilDateTimeText(p.createTime),
        };
        for (int c = 0; c < int(std::size(texts)); ++c)
            sheet.setText(row, c, texts[c]);
        ++row;
    }
    return sheet;
}

void ScheduleUtil::exportPlanExcel(const QString &fileName, const QList<Plan> &plans, QObject *context,
                                   std::function<void(bool written, const QString &error)> done)
{
    // The lambda owns a copy of the list, because the sheet is built on the worker after the
    // caller has moved on.
    scheduleUtilExport([plans] { return planSheet(plans); }, fileName, context, std::move(done));
}

XlsxSheet ScheduleUtil::reservationSheet(const QList<Reservation> &reservations)
{
    const DateFormatUtil::LocalTimeBatch batch;
    XlsxSheet sheet;
    sheet.cells.reserve((reservations.size() + 1) * 10);
    scheduleUtilTitles(sheet,
                       {QStringLiteral("客户姓名"), QStringLiteral("联系电话"), QStringLiteral("服务时间"),
                        QStringLiteral("预约套系"), QStringLiteral("付款情况"), QStringLiteral("付款金额"),
                        QStringLiteral("提交时间"), QStringLiteral("当前状态"), QStringLiteral("备注"),
                        QStringLiteral("套系价格面议")},
                       {14, 16, 34, 30, 12, 12, 20, 12, 30, 14});
    int row = 1;
    for (const Reservation &r : reservations) {
        QString time;
        // Only the weekday and date of r.time are written, without its clock time:
        // "（周三）2024-05-01".
        if (!r.time)
            time = QStringLiteral("暂不确定时间");
        else
            time = QStringLiteral("（") + weekdayName(*r.time) + QStringLiteral("）")
                   + DateFormatUtil::wallClock(*r.time).toString(QStringLiteral("yyyy-MM-dd"));
        // The slot follows whatever was written before it, giving "（周三）2024-05-01 09:00 - 10:00".
        // Unlike reservationTimeText(), this doesn't look at whether the time is midnight.
        if (r.openTime)
            time += QLatin1Char(' ') + scheduleUtilSlot(*r.openTime);
        // Same order as the titles. The package cell joins title and price with "｜￥". The paid
        // amount appears whenever one is stored, whatever the payment state. The last cell is
        // empty without a package, so "否" always speaks of an existing one.
        const QString texts[] = {
            r.name,
            r.mobile,
            time,
            r.combo ? r.combo->title + QStringLiteral("｜￥") + CommonUtil::formatPrice(double(r.combo->price) / 100) : QString(),
            reservationPayText(r.payStatus),
            r.amount ? SettingText::yuan(*r.amount) : QString(),
            DateFormatUtil::formatSimple(r.createTime, scheduleUtilDateTime),
            r.statusDesc(),
            r.remark.value_or(QString()),
            r.combo ? (r.combo->priceDiscuss == 1 ? QStringLiteral("是") : QStringLiteral("否")) : QString(),
        };
        for (int c = 0; c < int(std::size(texts)); ++c)
            sheet.setText(row, c, texts[c]);
        ++row;
    }
    return sheet;
}

void ScheduleUtil::exportReservations(const QList<Reservation> &reservations, QObject *context, std::function<void(bool written, const QString &error)> done)
{
    // The name is made when the export starts, so exports begun at different milliseconds suggest
    // different files.
    scheduleUtilExport([reservations] { return reservationSheet(reservations); }, reservationFileName(QDateTime::currentMSecsSinceEpoch()), context,
                       std::move(done));
}

} // namespace vantrel
