// Each dialog and each settings tab over a 1318 x 720 page, saved as PNG
// under <build>/test-output/dialogs for checking by eye.
#include "dialog_fixture.h"

#include "page/dialog/message_setting.h"
#include "page/dialog/mp_qr_code.h"
#include "page/dialog/msg_close_tips.h"
#include "page/dialog/msg_setting_dialog.h"
#include "page/dialog/setting_dialog.h"
#include "page/dialog/version_dialog.h"
#include "widget/view_util.h"

#include <QVBoxLayout>

namespace vantrel {
namespace {

using ScreensTest = test::DialogFixture;

// The dialog is shown once and stays open for the whole loop, so the order of names must follow
// the tab indexes: names[2] is the picture saved after showTab(2).
TEST_F(ScreensTest, SettingsDialogTabs)
{
    auto *dialog = new SettingDialog;
    ViewUtil::showMyDialog(page.get(), dialog);
    const char *names[] = {"settings-presets", "settings-uploads", "settings-messages", "settings-version"};
    for (int tab = 0; tab < 4; ++tab) {
        dialog->showTab(tab);
        if (tab == 2) {
            // This tab is filled by a read that answers later. A picture taken before photogMp()
            // holds a value would show the tab still waiting.
            ASSERT_TRUE(waitFor([&] { return dialog->messageSetting()->photogMp().has_value(); }));
        }
        shot(QString::fromLatin1(names[tab]));
        EXPECT_EQ(dialog->currentTab(), tab);
    }
}

TEST_F(ScreensTest, VersionAndMessageDialogs)
{
    const DialogHandle version = ViewUtil::showMyDialog(page.get(), new VersionDialog);
    shot(QStringLiteral("version-current"));
    // Closed before the next dialog opens, so that it does not show in the later pictures.
    version.close();

    auto *messages = new MsgSettingDialog;
    const DialogHandle message = ViewUtil::showMyDialog(page.get(), messages);
    ASSERT_TRUE(waitFor([&] { return messages->messageSetting()->photogMp().has_value(); }));
    shot(QStringLiteral("message-settings"));
    message.close();

    auto *qr = new MpQrCode;
    ViewUtil::showMyDialog(page.get(), qr);
    // Taken before the wait below, while the code is still on its way. Swapping the two would save
    // the finished dialog under the loading name.
    shot(QStringLiteral("bind-loading"));
    ASSERT_TRUE(waitFor([&] { return qr->showsCode(); }));
    shot(QStringLiteral("bind-code"));
}

TEST_F(ScreensTest, ReminderNotices)
{
    // These notices are laid out on the page itself and are not opened as dialogs.
    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(new MsgCloseTips(QStringLiteral("您未绑定微信通知，无法及时收到客户预约提醒！"),
                                       QMargins(30, 20, 30, 0), true));
    column->addSpacing(40);
    column->addWidget(new MsgCloseTips(QStringLiteral("您未绑定微信通知，无法及时收到档期提醒！")));
    column->addStretch(1);
    shot(QStringLiteral("reminder-notices"));
}

} // namespace
} // namespace vantrel
