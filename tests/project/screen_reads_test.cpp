// The project and group screens a read fills, each read failing with a busy
// backend, an answer of the wrong shape and an answer that is no JSON: the
// screen shows the failed state with its reason and "重新加载" where a person
// looks, keeps its title, shows nothing that reads as "none" or "0" for it,
// and "重新加载" with a healthy backend shows what the backend holds.
#include "support/screen_fixture.h"

#include "controller/main/main_controller.h"
#include "page/dashboard/dashboard_pane.h"
#include "page/dashboard/recent_project_tile.h"
#include "page/photo/user_photos_dialog.h"
#include "page/project/project_grid_view.h"
#include "page/project/project_list_dialog.h"
#include "page/project/recycle_pane.h"
#include "page/project_group/project_group_page.h"
#include "page/wallet/wallet_order_panes.h"
#include "platform/registry.h"
#include "service/project_service.h"
#include "widget/dialog_handle.h"
#include "widget/info_bar.h"
#include "widget/read_failed_view.h"
#include "support/painted_bars.h"
#include "support/read_failures.h"
#include "support/shown_bars.h"
#include "support/wait.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace vantrel::standin {
namespace {

class ScreenReadsTest;

struct ScreenRead
{
    const char *name;
    // The read that fails.
    QString path;
    // The data of a "0000" answer its reader refuses.
    QByteArray malformed;
    // Opens the screen on the test's page (a dialog sets `handle`) and
    // returns the part the read fills.
    std::function<QWidget *(ScreenReadsTest &test, DialogHandle &handle)> open;
    // The part shows what the seeded studio holds.
    std::function<bool(QWidget *part)> hasContent;
    // Texts that stay in view beside the failure.
    QStringList keptTexts = {};
    // Presses what would act on the read once it failed; the failure, never
    // "none", is told.
    std::function<void(QWidget *part)> actOnFailure = {};
    // Where the read's own texts are, when the part shows other reads too.
    std::function<QWidget *(ReadFailedView *failure)> scope = {};
    // Scrolls to where the read's content or failure is, as a person does.
    std::function<void(QWidget *part)> reveal = {};
    // The failed read tells with its bar when it answers; a quiet one tells
    // it when acted on.
    bool barOnLoad = true;
};

void PrintTo(const ScreenRead &c, std::ostream *out)
{
    *out << c.name;
}

std::string screenReadName(const testing::TestParamInfo<ScreenRead> &info)
{
    return QString::fromUtf8(info.param.name).replace(QLatin1Char(' '), QLatin1Char('_')).remove('\'').toStdString();
}

ReadFailedView *shownFailure(QWidget *part)
{
    for (ReadFailedView *view : part->findChildren<ReadFailedView *>())
        if (test::seenByUser(view))
            return view;
    return nullptr;
}

// The texts a person reads in the part, the failed state's own left out.
QStringList shownTexts(QWidget *part, const ReadFailedView *failure)
{
    QStringList out;
    for (QLabel *label : part->findChildren<QLabel *>())
        if (!(failure && failure->isAncestorOf(label)) && test::seenByUser(label) && !label->text().isEmpty())
            out << label->text();
    return out;
}

class ScreenReadsTest : public ScreenFixture, public testing::WithParamInterface<ScreenRead>
{
public:
    QWidget *screenPage() const { return page; }

    // A screen that fills the page.
    template <class T> T *fill(T *screen)
    {
        screen->setGeometry(page->rect());
        screen->show();
        return screen;
    }

    // The id of a row of the seeded studio, found by its title.
    qint64 seededId(const char *table, const QString &title)
    {
        const auto row = standIn().database().scalar(
            QStringLiteral("SELECT id FROM %1 WHERE title = ?").arg(QLatin1String(table)), {title});
        EXPECT_TRUE(row) << "no seeded " << title.toStdString();
        return row ? row->toLongLong() : 0;
    }

protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        if (HasFatalFailure())
            return;
        signInAsMain();
        bool read = false;
        MainController::find()->setPermissions(context(), [&read] { read = true; });
        ASSERT_TRUE(waitFor([&read] { return read; }));
        settleRequests();
        bars();
    }

    // The bars painted or in view on the page since the last look,
    // "title|content".
    QStringList bars()
    {
        QStringList out = test::takePaintedBars(page);
        for (InfoBar *bar : test::seenInfoBars(page)) {
            if (bar->property("screenReadsSeen").toBool())
                continue;
            bar->setProperty("screenReadsSeen", true);
            test::markBarTaken(bar);
            out << bar->title() + QLatin1Char('|') + bar->content();
        }
        return out;
    }
};

template <class T> T *as(QWidget *part)
{
    return qobject_cast<T *>(part);
}

// A project's customer with picks of the seeded studio.
const qint64 kPicker = 30503;

QList<ScreenRead> screenReads()
{
    const QByteArray notAList = R"({"list": []})";
    return {
        {"projects of a status", QStringLiteral("/project/list/ignore"), notAList,
         [](ScreenReadsTest &t, DialogHandle &handle) -> QWidget * {
             handle = ProjectListDialog::open(t.screenPage(), 1);
             return handle.dialog() ? handle.dialog()->findChild<ProjectListDialog *>() : nullptr;
         },
         [](QWidget *part) {
             auto *dialog = as<ProjectListDialog>(part);
             return !dialog->controller()->projects().isEmpty() && test::seenByUser(dialog->grid());
         },
         {QStringLiteral("项目列表")}},
        {"recent projects", QStringLiteral("/project/list/recent"), notAList,
         [](ScreenReadsTest &t, DialogHandle &) -> QWidget * { return t.fill(new DashboardPane(t.screenPage())); },
         [](QWidget *part) {
             const QList<RecentProjectTile *> tiles = part->findChildren<RecentProjectTile *>();
             return std::any_of(tiles.begin(), tiles.end(), [](QWidget *tile) { return test::seenByUser(tile); });
         },
         {QStringLiteral("最近项目")}, {},
         // The section, among the pane's other reads.
         [](ReadFailedView *failure) { return failure->parentWidget(); },
         // It stands below the fold of the window.
         [](QWidget *part) {
             auto *scroll = part->findChild<QScrollArea *>();
             QList<QWidget *> shown = part->findChildren<QWidget *>(QStringLiteral("recentFailed"));
             for (RecentProjectTile *tile : part->findChildren<RecentProjectTile *>())
                 shown << tile;
             for (QWidget *section : shown)
                 if (scroll && section->isVisible())
                     return scroll->ensureWidgetVisible(section, 0, 0);
         }},
        {"a group's members", QStringLiteral("/project/group/project/list"), R"([{"id": "x"}])",
         [](ScreenReadsTest &t, DialogHandle &) -> QWidget * {
             ProjectGroup group;
             group.title = QStringLiteral("华章中学 2026届毕业照");
             group.id = t.seededId("project_groups", group.title);
             return t.fill(new ProjectGroupPage(group, t.screenPage()));
         },
         [](QWidget *part) { return as<ProjectGroupPage>(part)->content() == ProjectGroupPage::Content::grid; }, {},
         // "发给客人选片" over members that were not read.
         [](QWidget *part) {
             auto *send = part->findChild<QPushButton *>(QStringLiteral("groupSendButton"));
             ASSERT_TRUE(test::seenByUser(send));
             QTest::mouseClick(send, Qt::LeftButton);
         },
         {}, {},
         // The page's own reads are quiet: its failed state tells.
         false},
        {"a customer's picks", QStringLiteral("/photo/draft/list/user"), notAList,
         [](ScreenReadsTest &t, DialogHandle &handle) -> QWidget * {
             Project project;
             project.title = QStringLiteral("许小姐 毕业照（1200张已选）");
             project.id = t.seededId("projects", project.title);
             UserProject customer;
             customer.user.id = kPicker;
             customer.user.nickname = QStringLiteral("许小姐");
             handle = UserPhotosDialog::open(t.screenPage(), project, customer);
             return handle.dialog() ? handle.dialog()->findChild<UserPhotosDialog *>() : nullptr;
         },
         [](QWidget *part) { return as<UserPhotosDialog>(part)->state() == QStringLiteral("grid"); }, {},
         // "快速分片" is not offered for picks that were not read.
         [](QWidget *part) { EXPECT_FALSE(test::seenByUser(as<UserPhotosDialog>(part)->extractButton())); }},
        {"picking orders", QStringLiteral("/project/order/list"), R"([])",
         [](ScreenReadsTest &t, DialogHandle &) -> QWidget * { return t.fill(new WalletProjectPane(t.screenPage())); },
         [](QWidget *part) {
             auto *pane = as<WalletProjectPane>(part);
             return !pane->orders().isEmpty() && pane->footerText().startsWith(QStringLiteral("共 "));
         },
         {},
         // The paging footer tells no count of pages nobody read.
         [](QWidget *part) {
             static const QRegularExpression pages(QStringLiteral("共 \\d+ 页|当前第"));
             for (QLabel *label : part->findChildren<QLabel *>())
                 EXPECT_FALSE(pages.match(label->text()).hasMatch()) << label->text().toStdString();
         }},
        {"recycle bin", QStringLiteral("/project/list/removed"), notAList,
         [](ScreenReadsTest &t, DialogHandle &) -> QWidget * { return t.fill(new RecyclePane(t.screenPage())); },
         [](QWidget *part) {
             auto *pane = as<RecyclePane>(part);
             return !pane->showsEmptyView() && !pane->showsFailedView() && test::seenByUser(pane->grid());
         },
         {QStringLiteral("回收站")},
         // The bin that was not read is not emptied unseen.
         [](QWidget *part) {
             auto *empty = part->findChild<QPushButton *>(QStringLiteral("recycleEmptyButton"));
             ASSERT_TRUE(test::seenByUser(empty));
             EXPECT_FALSE(empty->isEnabled());
         }},
    };
}

TEST_P(ScreenReadsTest, AFailedReadShowsItsFailureAndReloads)
{
    const ScreenRead &c = GetParam();
    QList<test::ReadFailure> failures = test::readFailures(c.malformed);
    // An answer that is no JSON at all: its reason is the client's own.
    failures.append({"not json", Fault::notJson(), QString()});
    for (const test::ReadFailure &f : failures) {
        SCOPED_TRACE(f.how);
        faults().add(c.path, f.fault, 1000);
        DialogHandle handle;
        QPointer<QWidget> part = c.open(*this, handle);
        ASSERT_TRUE(part);
        const auto failureInView = [&] {
            if (c.reveal && part)
                c.reveal(part);
            return part ? shownFailure(part) : nullptr;
        };
        ReadFailedView *failure = nullptr;
        ASSERT_TRUE(waitFor([&] { return (failure = failureInView()) != nullptr; })) << "no failed state in view";
        settleRequests();
        ASSERT_TRUE(failure = failureInView()) << "the failed state went";
        const QString reason = f.reason.isEmpty() ? failure->reason() : f.reason;
        EXPECT_FALSE(reason.isEmpty());
        EXPECT_EQ(failure->reason(), reason);
        QStringList seen;
        const auto errorBarSeen = [&] {
            return waitFor([&] {
                seen << bars();
                return seen.contains(QStringLiteral("失败：|") + reason);
            });
        };
        if (c.barOnLoad) {
            EXPECT_TRUE(errorBarSeen()) << seen.join(QLatin1Char(' ')).toStdString();
        }

        auto *again = failure->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_TRUE(test::seenByUser(again));
        // The screen's title stays (a dialog's is on its frame).
        for (const QString &kept : c.keptTexts)
            EXPECT_TRUE(shownTexts(page->window(), nullptr).contains(kept)) << kept.toStdString() << " not in view";
        const QStringList texts = shownTexts(c.scope ? c.scope(failure) : part.data(), failure);
        // Nothing there, none picked, no page: none of it is known.
        static const QRegularExpression none(QStringLiteral("暂无|尚未|还没有|空空如也|(^|[^0-9.])0([^0-9.]|$)"));
        for (const QString &text : texts)
            EXPECT_FALSE(none.match(text).hasMatch()) << text.toStdString();

        if (c.actOnFailure) {
            c.actOnFailure(part);
            settleRequests();
            if (!c.barOnLoad) {
                EXPECT_TRUE(errorBarSeen()) << seen.join(QLatin1Char(' ')).toStdString();
            }
            seen << bars();
            for (const QString &bar : seen)
                EXPECT_FALSE(none.match(bar).hasMatch()) << bar.toStdString();
            EXPECT_TRUE(failureInView());
        }
        QApplication::processEvents();
        saveShot(page->window(), QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots/screen-reads/%1-%2.png")
                                     .arg(QString::fromUtf8(c.name), f.how)
                                     .replace(' ', '-'));

        // A healthy backend: "重新加载" shows what it holds.
        faults().clear();
        ASSERT_TRUE(failure = failureInView());
        again = failure->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        QTest::mouseClick(again, Qt::LeftButton);
        ASSERT_TRUE(waitFor([&] { return part && !failureInView() && c.hasContent(part); }))
            << "no content after 重新加载";
        for (const QString &kept : c.keptTexts)
            EXPECT_TRUE(shownTexts(page->window(), nullptr).contains(kept)) << kept.toStdString();

        if (handle)
            handle.close();
        else
            delete part.data();
        settleRequests();
        bars();
    }
}

INSTANTIATE_TEST_SUITE_P(Reads, ScreenReadsTest, testing::ValuesIn(screenReads()), screenReadName);

} // namespace
} // namespace vantrel::standin
