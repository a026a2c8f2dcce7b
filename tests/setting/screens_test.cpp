// Each dialog and each settings tab over a 1318 x 720 page, the smallest
// window: all of it on the page, every control inside the one that holds
// it, no text cut. Each is also saved as PNG under
// <build>/test-output/dialogs for checking by eye.
#include "dialog_fixture.h"

#include "page/setting/message_setting.h"
#include "page/setting/mp_qr_code.h"
#include "page/setting/msg_close_tips.h"
#include "page/setting/msg_setting_dialog.h"
#include "page/setting/setting_dialog.h"
#include "page/setting/version_dialog.h"
#include "support/layout_checks.h"
#include "widget/my_title_bar.h"
#include "widget/view_util.h"

#include <QAbstractScrollArea>
#include <QVBoxLayout>

namespace vantrel {
namespace {

class ScreensTest : public test::DialogFixture
{
protected:
    // What a person sees wrong on the screen: the screen not wholly on the
    // page, a shown control sticking out of the one that holds it, a text
    // cut by its control. Empty when nothing is.
    std::string faults(const QWidget *screen) const
    {
        std::string found = test::outside(screen, page.get());
        const auto note = [&found](const std::string &fault) {
            if (!fault.empty())
                found += (found.empty() ? "" : "; ") + fault;
        };
        for (const QWidget *control : screen->findChildren<QWidget *>()) {
            if (!control->isVisibleTo(screen))
                continue;
            const QWidget *holder = control->parentWidget();
            // A scroll area's content may be larger than its viewport.
            const auto *area = qobject_cast<const QAbstractScrollArea *>(holder->parentWidget());
            if (!area || holder != area->viewport())
                note(test::outside(control, holder));
            note(test::textCut(control));
        }
        return found;
    }

    // The screen, saved, then checked; `known` is a fault already reported
    // and not yet mended, which must then be the only one.
    void check(const QWidget *screen, const QString &name, const std::string &known = {})
    {
        shot(name);
        EXPECT_EQ(faults(screen), known) << name.toStdString();
    }
};

TEST_F(ScreensTest, SettingsDialogTabs)
{
    auto *dialog = new SettingDialog;
    ViewUtil::showMyDialog(page.get(), dialog);
    const char *names[] = {"settings-presets", "settings-uploads", "settings-messages", "settings-version"};
    for (int tab = 0; tab < 4; ++tab) {
        dialog->showTab(tab);
        if (tab == 2) {
            ASSERT_TRUE(waitFor([&] { return dialog->messageSetting()->photogMp().has_value(); }));
        }
        check(dialog, QString::fromLatin1(names[tab]));
        EXPECT_EQ(dialog->currentTab(), tab);
    }
}

TEST_F(ScreensTest, VersionAndMessageDialogs)
{
    auto *current = new VersionDialog;
    const DialogHandle version = ViewUtil::showMyDialog(page.get(), current);
    check(current, QStringLiteral("version-current"));
    // Its header is 40 high: the close circle is in the middle of it, level
    // with the title.
    const QWidget *header = current->titleBar()->parentWidget();
    const QWidget *closeCircle = current->titleBar()->closeButton();
    EXPECT_EQ(header->height(), 40);
    EXPECT_EQ(closeCircle->mapTo(header, closeCircle->rect().center()).y(), header->rect().center().y());
    version.close();

    auto *messages = new MsgSettingDialog;
    const DialogHandle message = ViewUtil::showMyDialog(page.get(), messages);
    ASSERT_TRUE(waitFor([&] { return messages->messageSetting()->photogMp().has_value(); }));
    check(messages, QStringLiteral("message-settings"));
    message.close();

    auto *qr = new MpQrCode;
    ViewUtil::showMyDialog(page.get(), qr);
    check(qr, QStringLiteral("bind-loading"));
    ASSERT_TRUE(waitFor([&] { return qr->showsCode(); }));
    check(qr, QStringLiteral("bind-code"));
}

TEST_F(ScreensTest, ReminderNotices)
{
    auto *column = new QVBoxLayout(page.get());
    column->setContentsMargins(0, 0, 0, 0);
    auto *reservations = new MsgCloseTips(QStringLiteral("您未绑定微信通知，无法及时收到客户预约提醒！"),
                                          QMargins(30, 20, 30, 0), true);
    column->addWidget(reservations);
    column->addSpacing(40);
    auto *schedule = new MsgCloseTips(QStringLiteral("您未绑定微信通知，无法及时收到档期提醒！"));
    column->addWidget(schedule);
    column->addStretch(1);
    shot(QStringLiteral("reminder-notices"));
    EXPECT_EQ(faults(reservations), "");
    EXPECT_EQ(faults(schedule), "");
    // One above the other.
    EXPECT_EQ(test::overlapping({reservations, schedule}, page.get()), "");
}

} // namespace
} // namespace vantrel
