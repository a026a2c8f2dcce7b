// The package editor's SKU table: three option groups whose values are
// added one by one up to ten each (1,000 SKUs at the end), a price typed
// into every row before each add; each regeneration is timed until the
// table has painted. Then 200 keystrokes into the price of row 500, each
// painted, and one 5 x 10 regeneration (100,000 SKUs) with the peak memory.
// In the same run a bare QTableView over the same model does the same
// resets and keystrokes (through setData). Last line:
// "sku table vs QTableView: R".
//
//   build-bench/bench/sku_table_bench
#include "bench_frames.h"

#include "controller/combo/combo_detail_controller.h"
#include "page/combo/combo_sku_table.h"
#include "widget/theme.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

#include <cstdio>

using namespace vantrel;

namespace {

ComboSpec skuBenchSpec(const QString &title, int id)
{
    ComboSpec spec;
    spec.id = id;
    spec.title = title;
    return spec;
}

// Times are in milliseconds. The typing figures add up single keystrokes, each with its repaint,
// so scrolling to the row and opening the editor are in neither of them.
struct SkuBenchRun
{
    double regenerateMs = 0;   // all 30 adds
    double lastRegenerateMs = 0; // the add that made 1,000 rows
    double typingMs = 0;       // 200 keystrokes
    double worstKeyMs = 0;
};

// Runs the same load on either view, so that the two results can be compared. The SKU list is a
// local here and the model only borrows it by pointer, from the first setSource to the one that
// clears it.
SkuBenchRun skuBenchRun(QTableView *view, ComboSkuModel *model, bool delegateTyping)
{
    SkuBenchRun run;
    QList<ComboSpec> specs{skuBenchSpec(QStringLiteral("尺寸"), 1), skuBenchSpec(QStringLiteral("风格"), 2),
                           skuBenchSpec(QStringLiteral("场地"), 3)};
    QList<ComboSku> skus;
    model->setSource(&skus, {});
    // Adding a value to one group at a time multiplies the rows: the last round starts from 9 x 9
    // x 9 = 729 and goes through 810 and 900 to 1,000.
    for (int round = 0; round < 10; ++round) {
        for (int s = 0; s < 3; ++s) {
            // Prices go straight into the list, outside the timed part; the reset below is what
            // tells the model.
            for (int i = 0; i < skus.size(); ++i)
                skus[i].price = 1000 + i;
            ComboSpecVal value;
            value.specId = s + 1;
            value.content = QStringLiteral("值%1").arg(round);
            specs[s].values << value;
            const double ms = bench::timedFrame(view, [&] {
                // Assigning into the same list object keeps the model's pointer valid. The reset
                // has to follow before the view paints, as the rows have changed under the model.
                skus = ComboDetailController::regenerateSkus(specs, skus);
                QStringList titles;
                // In the first round the later groups are still empty, so the titles grow from one
                // to three.
                for (const ComboSpec &spec : specs)
                    if (!spec.values.isEmpty())
                        titles << spec.title;
                model->reset(titles);
            });
            run.regenerateMs += ms;
            run.lastRegenerateMs = ms;
        }
    }
    // Made after the last reset, because a plain QModelIndex is not meant to be kept across one.
    const QModelIndex cell = model->index(500, model->priceColumn());
    view->scrollTo(cell);
    // Stays null for the bare view, and that null sends the keystrokes through setData below.
    QLineEdit *box = nullptr;
    if (delegateTyping) {
        view->edit(cell);
        box = view->findChild<QLineEdit *>(QStringLiteral("comboSkuPriceBox"));
    }
    // Tracks the digits sent, to cap them at nine; the box itself is never read back.
    QString typed;
    for (int k = 0; k < 200; ++k) {
        // A null character stands for a backspace. Keys 0 to 8 type 012345678, key 9 finds nine
        // digits and deletes one, and key 10 deletes another because 10 % 11 is 10.
        const QChar c = k % 11 == 10 ? QChar() : QChar(u'0' + k % 10);
        QElapsedTimer timer;
        timer.start();
        if (box) {
            if (c.isNull() || typed.size() >= 9) {
                QKeyEvent back(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
                QApplication::sendEvent(box, &back);
                typed.chop(1);
            } else {
                QKeyEvent key(QEvent::KeyPress, Qt::Key_0 + (c.unicode() - u'0'), Qt::NoModifier, QString(c));
                QApplication::sendEvent(box, &key);
                typed += c;
            }
        } else {
            if (c.isNull() || typed.size() >= 9)
                typed.chop(1);
            else
                typed += c;
            model->setData(cell, typed, Qt::EditRole);
            view->update(cell);
        }
        // Paints at once instead of waiting for the event loop, so the cost of drawing falls
        // inside this keystroke's time.
        view->viewport()->repaint();
        const double ms = timer.nsecsElapsed() / 1e6;
        run.typingMs += ms;
        run.worstKeyMs = std::max(run.worstKeyMs, ms);
    }
    // The model outlives this function, so it must let go of the local list before returning.
    model->setSource(nullptr, {});
    return run;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    Theme::apply(&app);

    ComboSkuTable table;
    table.resize(900, 600);
    table.setFixedHeight(600);
    table.show();
    QApplication::processEvents();
    const SkuBenchRun ours = skuBenchRun(&table, table.skuModel(), true);

    QTableView bare;
    ComboSkuModel bareModel;
    bare.setModel(&bareModel);
    bare.resize(900, 600);
    bare.show();
    QApplication::processEvents();
    const SkuBenchRun plain = skuBenchRun(&bare, &bareModel, false);

    // One 5 x 10 regeneration: 100,000 SKUs.
    QList<ComboSpec> five;
    for (int s = 0; s < 5; ++s) {
        ComboSpec spec = skuBenchSpec(QStringLiteral("规格%1").arg(s), s + 1);
        for (int v = 0; v < 10; ++v) {
            ComboSpecVal value;
            value.content = QStringLiteral("值%1").arg(v);
            spec.values << value;
        }
        five << spec;
    }
    QList<ComboSku> big;
    table.skuModel()->setSource(&big, {});
    QElapsedTimer timer;
    timer.start();
    const double bigMs = bench::timedFrame(&table, [&] {
        big = ComboDetailController::regenerateSkus(five, big);
        // One title for each group built above, in the same order.
        table.skuModel()->reset({QStringLiteral("规格0"), QStringLiteral("规格1"), QStringLiteral("规格2"),
                                 QStringLiteral("规格3"), QStringLiteral("规格4")});
    });
    // The high-water mark covers the whole process so far, both earlier runs included.
    const qint64 peakKb = bench::statusKb("VmHWM:");

    std::printf("regeneration to 1,000 rows: %.1f ms (last add %.1f ms); bare QTableView %.1f ms (last %.1f ms)\n",
                ours.regenerateMs, ours.lastRegenerateMs, plain.regenerateMs, plain.lastRegenerateMs);
    std::printf("200 keystrokes into row 500: %.1f ms (worst %.2f ms); bare QTableView %.1f ms (worst %.2f ms)\n",
                ours.typingMs, ours.worstKeyMs, plain.typingMs, plain.worstKeyMs);
    std::printf("100,000 rows (5 x 10): %.1f ms, %lld SKUs, peak memory %.1f MB\n", bigMs, qlonglong(big.size()),
                peakKb / 1024.0);
    // The 100,000-row pass is left out. With 400 ms against 320 ms the ratio is 1.25; the floor of
    // 0.001 avoids a division by zero.
    const double ratio = (ours.regenerateMs + ours.typingMs) / std::max(0.001, plain.regenerateMs + plain.typingMs);
    std::printf("sku table vs QTableView: %.2f\n", ratio);
    return 0;
}
