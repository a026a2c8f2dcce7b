/*
 * Checks the switch for message notices against the backend's database, the request log and the
 * info bars. The tests open the panel in the settings dialog or in a dialog of its own, click its
 * switch, and wait for the record to be read again before they judge it. Faults are queued before
 * the request they are meant to hit. The theme throughout is that the switch shows the record last
 * read, and that without a binding a click leads to the QR code.
 */
#include "dialog_fixture.h"

#include "page/setting/message_setting.h"
#include "page/setting/mp_qr_code.h"
#include "page/setting/msg_close_tips.h"
#include "page/setting/msg_setting_dialog.h"
#include "page/setting/setting_dialog.h"
#include "widget/read_failed_view.h"
#include "widget/toggle_switch.h"
#include "widget/view_util.h"

#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

namespace vantrel {
namespace {

using standin::Fault;

class MessageSettingTest : public test::DialogFixture
{
protected:
    // The message tab of a settings dialog, once its first read has landed.
    MessageSetting *openMessageTab()
    {
        auto *dialog = new SettingDialog;
        ViewUtil::showMyDialog(page.get(), dialog);
        settle();
        MessageSetting *panel = dialog->messageSetting();
        bool loaded = false;
        // Connected before the tab is shown, so that a read which lands quickly is not missed.
        QObject::connect(panel, &MessageSetting::loaded, panel, [&loaded] { loaded = true; });
        dialog->showTab(2);
        EXPECT_TRUE(waitFor([&] { return loaded; }));
        // The lambda holds the local variable loaded by reference; left connected, a later read
        // would write to it after this method has returned.
        QObject::disconnect(panel, &MessageSetting::loaded, panel, nullptr);
        return panel;
    }

    // A message settings dialog of its own; `reads` counts the reads of its
    // record that land.
    MessageSetting *openMessageDialog(DialogHandle &settings, int &reads)
    {
        // The counter is held by reference for as long as the panel lives, so it must outlive the
        // dialog; callers close settings at the end of each row, before their counter goes out of
        // scope.
        auto *dialog = new MsgSettingDialog;
        settings = ViewUtil::showMyDialog(page.get(), dialog);
        MessageSetting *panel = dialog->messageSetting();
        QObject::connect(panel, &MessageSetting::loaded, panel, [&reads] { ++reads; });
        return panel;
    }

    void flip(MessageSetting *panel) { QTest::mouseClick(panel->toggle(), Qt::LeftButton); }

    std::optional<qint64> storedMsgOpen()
    {
        QSqlQuery query = standIn().database().exec(QStringLiteral("SELECT msg_open FROM mp_bindings WHERE gid = ?"),
                                                    {mainSession().gid});
        // An empty result means there is no binding row at all, which is different from a stored
        // 0, a binding with its messages off.
        return query.next() ? std::optional<qint64>(query.value(0).toLongLong()) : std::nullopt;
    }

    void unbind()
    {
        standIn().database().exec(QStringLiteral("DELETE FROM mp_bindings WHERE gid = ?"), {mainSession().gid});
    }
};

TEST_F(MessageSettingTest, SwitchFollowsTheBackendOffAndOnAgain)
{
    MessageSetting *panel = openMessageTab();
    ASSERT_TRUE(panel->photogMp().has_value());
    EXPECT_FALSE(panel->toggle()->isOn());

    flip(panel);
    // The click alone does not move the switch; the reloaded record does.
    EXPECT_FALSE(panel->toggle()->isOn());
    ASSERT_TRUE(waitFor([&] { return panel->toggle()->isOn(); }));
    EXPECT_EQ(storedMsgOpen(), 1);
    EXPECT_TRUE(infoBarTitles().contains(QStringLiteral("已开启")));
    EXPECT_EQ(requestsTo(QStringLiteral("/mp/msg/open")), 1);

    flip(panel);
    ASSERT_TRUE(waitFor([&] { return !panel->toggle()->isOn(); }));
    EXPECT_EQ(storedMsgOpen(), 0);
    EXPECT_TRUE(infoBarTitles().contains(QStringLiteral("已关闭")));
    EXPECT_EQ(requestsTo(QStringLiteral("/mp/msg/close")), 1);
    EXPECT_TRUE(bars.isEmpty());
}

// Both rows use the same panel: a failed switch has to leave it off and still usable, so the
// second click again asks for "on".
TEST_F(MessageSettingTest, FailedSwitchShowsTheErrorAndKeepsTheOldState)
{
    struct Row
    {
        const char *name;
        Fault fault;
        Bar bar;
    };
    const Row rows[] = {
        {"refused", Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("绑定已失效")),
         {QStringLiteral("失败："), QStringLiteral("绑定已失效")}},
        {"server error", Fault::httpStatus(503), {QStringLiteral("失败："), QStringLiteral("系统繁忙")}},
    };
    MessageSetting *panel = openMessageTab();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        bars.clear();
        faults().add(QStringLiteral("/mp/msg/open"), row.fault);
        // The log is not cleared between rows, so the count is taken before the click and the
        // check below asks for growth, not for a fixed number.
        const int reads = requestsTo(QStringLiteral("/mp/info"));
        flip(panel);
        ASSERT_TRUE(waitFor([&] { return !bars.isEmpty(); }));
        // The bar may come before the follow-up read is over; the extra rounds give that read, and
        // a wrong success bar, time to appear before the checks.
        settle(20);
        EXPECT_EQ(bars.first().title, row.bar.title);
        // The fault supplies a text of its own in the refused row, and there the bar must repeat
        // it word for word.
        if (row.fault.kind == Fault::Kind::BodyCode) {
            EXPECT_EQ(bars.first().content, row.bar.content);
        }
        EXPECT_FALSE(panel->toggle()->isOn());
        EXPECT_EQ(storedMsgOpen(), 0);
        EXPECT_GT(requestsTo(QStringLiteral("/mp/info")), reads) << "the switch reads what the backend holds";
        EXPECT_FALSE(infoBarTitles().contains(QStringLiteral("已开启")));
    }
}

TEST_F(MessageSettingTest, UntilARecordIsReadAFailedReadShowsInPlaceOfTheSwitch)
{
    const struct
    {
        const char *name;
        Fault fault;
    } rows[] = {{"503", Fault::httpStatus(503)}, {"unreadable", Fault::successWith(R"([])")}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        faults().add(QStringLiteral("/mp/info"), row.fault);
        DialogHandle settings;
        int reads = 0;
        MessageSetting *panel = openMessageDialog(settings, reads);
        // A failed read is expected to emit loaded as well: the counter goes to 1 on the fault, 2
        // on the retry and 3 on the failure after it.
        ASSERT_TRUE(waitFor([&] { return reads == 1; }));
        settle();
        // No "off" that is not known to be off, and nothing to flip.
        EXPECT_FALSE(panel->toggle()->isVisible());
        auto *failed = panel->findChild<ReadFailedView *>();
        ASSERT_NE(failed, nullptr);
        EXPECT_TRUE(failed->isVisible());
        EXPECT_TRUE(infoBarTitles().contains(QStringLiteral("失败：")));

        auto *again = failed->findChild<QPushButton *>(QStringLiteral("readFailedRetry"));
        ASSERT_NE(again, nullptr);
        // No fault is queued for this read: the test counts on the first one having been used up,
        // so the retry succeeds.
        again->click();
        ASSERT_TRUE(waitFor([&] { return reads == 2; }));
        EXPECT_TRUE(panel->toggle()->isVisible());
        EXPECT_FALSE(failed->isVisible());
        ASSERT_TRUE(panel->photogMp().has_value());
        EXPECT_FALSE(panel->toggle()->isOn());

        // Once read, a failed read again keeps the switch where it stands.
        faults().add(QStringLiteral("/mp/info"), Fault::httpStatus(503));
        panel->loadMp();
        ASSERT_TRUE(waitFor([&] { return reads == 3; }));
        EXPECT_TRUE(panel->toggle()->isVisible());
        EXPECT_FALSE(failed->isVisible());
        EXPECT_TRUE(panel->photogMp().has_value());
        settings.close();
        settle();
    }
}

TEST_F(MessageSettingTest, WithoutBindingTheSwitchOpensTheQrCodeAndReadsAgainWhenItCloses)
{
    struct Row
    {
        const char *name;
        bool scanned;
        bool onAfter;
    };
    const Row rows[] = {{"closed without scanning", false, false}, {"scanned and bound", true, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts with no binding for the studio, so the record comes back empty and the
        // click has nothing to switch.
        unbind();
        DialogHandle settings;
        int reads = 0;
        MessageSetting *panel = openMessageDialog(settings, reads);
        ASSERT_TRUE(waitFor([&] { return reads == 1; }));
        EXPECT_FALSE(panel->photogMp().has_value());
        EXPECT_FALSE(panel->toggle()->isOn());

        flip(panel);
        settle();
        // The code must be the topmost overlay, lying over the settings dialog, which stays open
        // beneath it.
        auto *qr = qobject_cast<MpQrCode *>(host->dialog(host->topmost()));
        ASSERT_NE(qr, nullptr);
        EXPECT_EQ(qr->title(), QStringLiteral("绑定公众号"));
        ASSERT_TRUE(waitFor([&] { return qr->showsCode(); }));
        EXPECT_EQ(*qr->qrText(), QStringLiteral("http://127.0.0.1/mp/bind?gid=%1").arg(mainSession().gid));
        EXPECT_EQ(requestsTo(QStringLiteral("/mp/msg/open")), 0);

        // Writes what a scan would leave behind, a binding with msg_open 1. The read on closing
        // then turns the switch on; in the other row it finds nothing and the switch stays off.
        if (row.scanned)
            standIn().database().exec(QStringLiteral("INSERT INTO mp_bindings (gid, open_id, msg_open) VALUES (?, ?, 1)"),
                                      {mainSession().gid, QStringLiteral("scanned")});
        qr->close();
        ASSERT_TRUE(waitFor([&] { return reads == 2; }));
        EXPECT_EQ(panel->toggle()->isOn(), row.onAfter);
        // Closing the code must not take the settings dialog with it.
        EXPECT_TRUE(settings.isOpen());
        settings.close();
        settle();
        // Cleared so that the next row's check for zero open requests stands on its own.
        requestLog().clear();
    }
}

TEST_F(MessageSettingTest, QrCodeKeepsItsRingWhenTheTextCannotBeRead)
{
    faults().add(QStringLiteral("/mp/qr/bind"), Fault::bodyCode(QStringLiteral("1001"), QStringLiteral("稍后再试")));
    auto *qr = new MpQrCode;
    ViewUtil::showMyDialog(page.get(), qr);
    // The request is logged before its answer is handled; without the rounds that follow, the two
    // checks would pass simply because nothing had arrived yet.
    ASSERT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/mp/qr/bind")) > 0; }));
    settle(20);
    EXPECT_FALSE(qr->showsCode());
    EXPECT_FALSE(qr->qrText().has_value());
}

TEST_F(MessageSettingTest, ReminderNoticeShowsWithoutTheHomeRecordAndOpensTheMessageSettings)
{
    // Before the home page has read the record the notice shows.
    MsgCloseTips tips(QStringLiteral("您未绑定微信通知，无法及时收到档期提醒！"), QMargins(30, 20, 30, 0), true,
                      page.get());
    tips.show();
    settle();
    EXPECT_TRUE(tips.isShowing());

    // Calls the notice's own method in place of a click; the dialog must then be on top and read
    // the record by itself.
    tips.openSettings();
    settle();
    auto *dialog = qobject_cast<MsgSettingDialog *>(host->dialog(host->topmost()));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), QStringLiteral("消息设置"));
    EXPECT_TRUE(waitFor([&] { return requestsTo(QStringLiteral("/mp/info")) > 0; }));
}

} // namespace
} // namespace vantrel
