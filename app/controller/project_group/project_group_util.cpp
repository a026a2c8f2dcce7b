/*
 * Turns a group's export data into one spreadsheet and writes it on a worker thread. `buildSheet`
 * first indexes orders and tags by member, then reduces each member to a plain row, and last lays
 * out the heading, rows, totals and column widths. Money stays in whole cents until a cell is
 * written, so sums gather no rounding errors. `exportExcel` runs all of that in the file pool and
 * brings the answer back to the application's thread.
 */
#include "controller/project_group/project_group_util.h"

#include "model/project_order.h"
#include "platform/background_work.h"
#include "service/project_group_export_data.h"
#include "utils/common_util.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QStringTokenizer>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

constexpr int kGroupSheetColumns = 9;

// Cents as the sheet's yuan: rounded to cents, nothing below 0.
double groupSheetYuan(qint64 cents)
{
    // The formatted text is parsed back, so it must stay a plain number: 12345 cents become
    // 123.45.
    return CommonUtil::formatPrice(double(cents) / 100.0).toDouble();
}

struct GroupSheetRow
{
    QString title;
    // A count that is absent leaves its cell blank and adds nothing to the total, unlike a count
    // of 0.
    std::optional<qint64> drafts;
    std::optional<qint64> finals;
    QString tags;
    QString packages;
    qint64 extraCents = 0;
    qint64 paidCents = 0;
    QString status;
    QString creator;
};

} // namespace

// Counts UTF-16 units, those from 0x1100 up as 2: "A标签" gives 1 + 2 + 2 = 5. A character outside
// the basic plane takes two such units and so counts 4.
int ProjectGroupUtil::textWidth(const QString &text)
{
    int width = 0;
    for (const QChar c : text)
        width += c.unicode() >= 0x1100 ? 2 : 1;
    return width;
}

// Splits each text at commas, skips empty pieces and counts equal ones: "A,B" and "A" give
// "Ax2、Bx1". Pieces are compared exactly, without trimming. The views point into `tagTexts`, which
// must stay unchanged until the tally is built.
QString ProjectGroupUtil::tagTally(const QList<QString> &tagTexts)
{
    // A member's photos carry a handful of distinct tags: a short list, in
    // first-seen order, beats a hash, and the views need no copies.
    QList<std::pair<QStringView, int>> counts;
    for (const QString &text : tagTexts) {
        for (const QStringView piece : QStringTokenizer(text, u',')) {
            if (piece.isEmpty())
                continue;
            const auto seen = std::find_if(counts.begin(), counts.end(),
                                           [piece](const std::pair<QStringView, int> &c) { return c.first == piece; });
            if (seen != counts.end())
                ++seen->second;
            else
                counts.append({piece, 1});
        }
    }
    QString tally;
    for (const auto &[tag, count] : std::as_const(counts)) {
        if (!tally.isEmpty())
            tally += QStringLiteral("、");
        tally += tag;
        tally += QLatin1Char('x');
        tally += QString::number(count);
    }
    return tally;
}

// Members appear in the order of `projectList`; an order or photo whose project is not in that
// list is never looked up and so adds nothing.
XlsxSheet ProjectGroupUtil::buildSheet(const QString &studioNickname, const ProjectGroupExportData &data)
{
    // The orders and tagged photos by member, so each list is read once.
    QHash<qint64, QList<const ProjectOrderOptional *>> ordersOf;
    // The index holds pointers into `data.orderList`, so `data` must stay alive and unchanged
    // until the rows are built.
    for (const ProjectOrderOptional &order : data.orderList)
        ordersOf[order.projectId].append(&order);
    QHash<qint64, QList<QString>> tagsOf;
    for (const PhotoDraftHasTags &photo : data.selectedSimpleHasTagList)
        if (photo.tags)
            tagsOf[photo.projectId].append(*photo.tags);
    // The orders of a group mostly offer the same packages: each distinct
    // text is read once.
    struct Packages
    {
        QString text;
        qint64 cents = 0;
    };
    QHash<QString, Packages> packagesOf;
    // The returned reference points into the hash, and a later insert may move its entries: use it
    // before asking for the next offer.
    const auto packagesFor = [&packagesOf](const QString &offer) -> const Packages & {
        auto found = packagesOf.constFind(offer);
        if (found == packagesOf.cend()) {
            Packages read;
            read.text = ProjectOrder::getAddService(offer);
            for (const PhotosPack &pack : ProjectOrder::getPacks(offer))
                read.cents += pack.price;
            found = packagesOf.insert(offer, read);
        }
        return *found;
    };
    // Shared empty lists give both arms of the conditionals below the same type, so a member's
    // list is used in place and not copied.
    static const QList<const ProjectOrderOptional *> noOrders;
    static const QList<QString> noTags;

    QList<GroupSheetRow> rows;
    rows.reserve(data.projectList.size());
    for (const ProjectOptional &member : data.projectList) {
        GroupSheetRow row;
        row.title = member.title;
        row.drafts = member.draftPhotoCount;
        row.finals = member.finalPhotoCount;
        const auto tags = tagsOf.constFind(member.id);
        row.tags = tagTally(tags == tagsOf.cend() ? noTags : *tags);
        QStringList packages;
        const auto orders = ordersOf.constFind(member.id);
        for (const ProjectOrderOptional *order : orders == ordersOf.cend() ? noOrders : *orders) {
            // Only what was paid and not refunded counts: an unpaid or a
            // refunded order bought nothing, and a partly refunded one
            // counts what the studio kept.
            if (!order->isPaid())
                continue;
            const qint64 paid = order->paidCents();
            row.paidCents += paid;
            // An order without an offer text still counts in the amount paid, but adds no package
            // and no extra money.
            if (!order->addServicePrice)
                continue;
            const Packages &offer = packagesFor(*order->addServicePrice);
            packages.append(offer.text);
            // Each order adds what it paid beyond its packages, never less than nothing.
            row.extraCents += std::max<qint64>(0, paid - offer.cents);
        }
        row.packages = packages.join(QStringLiteral("，"));
        row.status = member.statusDesc();
        row.creator = member.staff ? member.staff->nickname : studioNickname;
        rows.append(row);
    }

    XlsxSheet sheet;
    // The heading, a row a member, the totals: no regrowth of a long list.
    sheet.cells.reserve((rows.size() + 2) * kGroupSheetColumns);
    XlsxFormat titleLook;
    titleLook.title = true;
    const int title = sheet.format(titleLook);
    XlsxFormat boldLook;
    boldLook.bold = true;
    const int bold = sheet.format(boldLook);
    // The order here fixes the column numbers used below: 1 and 2 are counts, 5 and 6 are money,
    // the rest are text.
    static const char *const headers[kGroupSheetColumns] = {"子项目名称", "底片数量（张）", "精修片数量（张）",
                                                            "标签", "选择套餐", "单张加片（元）",
                                                            "实付款（元）", "状态", "创建者"};
    int widths[kGroupSheetColumns] = {};
    for (int c = 0; c < kGroupSheetColumns; ++c) {
        const QString header = QString::fromUtf8(headers[c]);
        sheet.setText(0, c, header, title);
        // The heading is set in 18 pt against the body's 11 pt.
        widths[c] = int(std::ceil(textWidth(header) * 18.0 / 11.0));
    }
    const auto widen = [&widths](int column, const QString &text) {
        widths[column] = std::max(widths[column], textWidth(text));
    };
    // Columns 1 and 2 add up photos, 5 and 6 add up cents; the other entries stay 0 and are not
    // read.
    qint64 totals[kGroupSheetColumns] = {};
    for (int i = 0; i < rows.size(); ++i) {
        const GroupSheetRow &row = rows.at(i);
        // Sheet rows count from 0 here and row 0 is the heading, so the first member lands in row
        // 1.
        const int r = i + 1;
        sheet.setText(r, 0, row.title);
        widen(0, row.title);
        if (row.drafts) {
            sheet.setNumber(r, 1, double(*row.drafts));
            widen(1, QString::number(*row.drafts));
            totals[1] += *row.drafts;
        }
        if (row.finals) {
            sheet.setNumber(r, 2, double(*row.finals));
            widen(2, QString::number(*row.finals));
            totals[2] += *row.finals;
        }
        sheet.setText(r, 3, row.tags);
        widen(3, row.tags);
        sheet.setText(r, 4, row.packages);
        widen(4, row.packages);
        const double extra = groupSheetYuan(row.extraCents);
        const double paid = groupSheetYuan(row.paidCents);
        sheet.setNumber(r, 5, extra);
        widen(5, CommonUtil::formatPrice(extra));
        totals[5] += std::max<qint64>(0, row.extraCents);
        sheet.setNumber(r, 6, paid);
        widen(6, CommonUtil::formatPrice(paid));
        // Held at 0 like the cell itself, so the stored total agrees with the sum of the cells
        // shown.
        totals[6] += std::max<qint64>(0, row.paidCents);
        sheet.setText(r, 7, row.status);
        widen(7, row.status);
        sheet.setText(r, 8, row.creator);
        widen(8, row.creator);
    }
    // Without members there is no totals row: the range would run from row 2 back to row 1, the
    // heading.
    if (!rows.isEmpty()) {
        // One empty row, then the totals.
        const int sumRow = int(rows.size()) + 2;
        // Formulas count rows from 1. Three members fill sheet rows 2 to 4, so `last` is 4 and
        // column B gets "=SUM(B2:B4)"; `sumRow` is 5 counted from 0, which is sheet row 6, leaving
        // row 5 empty.
        const QString last = QString::number(rows.size() + 1);
        for (int c = 0; c < kGroupSheetColumns; ++c) {
            const QChar letter(QLatin1Char(char('A' + c)));
            if (c == 0) {
                sheet.setText(sumRow, c, QStringLiteral("合计"), bold);
            } else if (c == 1 || c == 2 || c == 5 || c == 6) {
                const QString formula = QStringLiteral("=SUM(%1%2:%1%3)").arg(letter).arg(2).arg(last);
                // Only the money columns are turned from cents into yuan; the photo counts go in
                // as they are.
                const double value = c >= 5 ? groupSheetYuan(totals[c]) : double(totals[c]);
                sheet.setFormula(sumRow, c, formula, value, bold);
                widen(c, CommonUtil::formatPrice(value));
            } else {
                sheet.setText(sumRow, c, QString(), bold);
            }
        }
    }
    // Two characters of room, capped at 100. "状态" is 4 wide, the larger heading makes it 7, and
    // the column gets 9 unless a status is wider.
    for (int c = 0; c < kGroupSheetColumns; ++c)
        sheet.setColumnWidth(c, std::min(widths[c] + 2, 100));
    return sheet;
}

// The worker owns copies of the texts and the data, so the caller's may go once this returns. If
// `context` is null or gone by the time the answer arrives, the file is still written but `done`
// does not run.
void ProjectGroupUtil::exportExcel(const QString &studioNickname, const ProjectGroupExportData &data,
                                   const QString &path, QObject *context, std::function<void(const QString &)> done)
{
    QPointer<QObject> guard(context);
    BackgroundWork::filePool()->start([studioNickname, data, path, guard, done = std::move(done)] {
        const XlsxWriter::Outcome outcome = XlsxWriter::write({buildSheet(studioNickname, data)}, path);
        // Queued to the application object, so that `guard` is tested and `done` is called on its
        // thread and not in the worker.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, outcome] {
                if (guard && done)
                    done(outcome.ok ? QString() : outcome.error);
            },
            Qt::QueuedConnection);
    });
}

} // namespace vantrel
