// The FTP tool: its controller's state and events around a real receiver,
// and its dialog.
#include "ftp_client.h"

#include "controller/tools/ftp_tool_controller.h"
#include "platform/event_bus.h"
#include "page/tools/ftp_dialog.h"
#include "platform/app_settings.h"
#include "platform/key_value_store.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "platform/qt_clipboard.h"
#include "platform/registry.h"
#include "platform/stored_keys.h"
#include "support/layout_checks.h"
#include "support/fake_file_dialogs.h"
#include "utils/clock.h"
#include "support/memory_credential_store.h"
#include "widget/dialog_panel.h"
#include "widget/info_bar.h"
#include "widget/message_dialog.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "support/shown_bars.h"
#include "support/wait.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QHostAddress>
#include <QTcpServer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vantrel::test {

namespace {

// Runs the FTP tool's controller and dialog against a receiver that listens on this machine, with
// test clients playing the cameras. The fixture puts temporary stores, fake file dialogs and a
// page in place of the shared ones, picks a port and records the controller's bus events in heard.
// A test then takes the controller from the registry, gives it short limits and a save folder, and
// starts it directly or through the dialog's button. Because the controller and the services are
// shared through globals, the teardown order matters: the controller goes first, while what it
// uses is still there.
class FtpToolFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A function-local static is initialised once per process, so the theme is applied for the
        // first test and kept for the rest.
        static const bool themed = [] {
            Theme::apply(qApp);
            return true;
        }();
        Q_UNUSED(themed)
        store = std::make_unique<KeyValueStore>(dir.path() + "/store.json");
        // The stores and services are shared before a test first calls findOrPut, so the
        // controller works on the temporary store and the in-memory credentials from the start.
        KeyValueStore::setShared(store.get());
        CredentialStore::setShared(&credentials);
        services = std::make_unique<PlatformServices>();
        auto dialogs = std::make_unique<FakeFileDialogs>();
        // The raw pointer is taken before the move; services owns the object from then on, so
        // fileDialogs is valid just as long as services is.
        fileDialogs = dialogs.get();
        services->registerFileDialogs(std::move(dialogs));
        services->registerClipboard(std::make_unique<QtClipboard>());
        PlatformServices::setShared(services.get());
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        host = OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        // The name is captured by value because the loop variable is gone when the event comes. An
        // event with a value is noted as "ftpStarted /some/folder", one without as the bare
        // "ftpStop".
        for (EventName name : {Events::ftpStarted, Events::ftpTransferComplete, Events::ftpStop})
            listeners << bus().on(name, [this, name](const QVariant &value) {
                heard << name.toString() + (value.isValid() ? " " + value.toString() : QString());
            });
        // A free port for the receiver.
        QTcpServer probe;
        // Port 0 lets the system choose an unused port. The probe has to close before the receiver
        // can listen on that number.
        probe.listen(QHostAddress::AnyIPv4, 0);
        freePort = probe.serverPort();
        probe.close();
        AppSettings::shared().setFtpPort(freePort);
    }

    void TearDown() override
    {
        // Removing the controller stops its receiver and closes the sessions, so it comes before
        // the listeners, the page and the shared stores are taken away.
        Registry::shared().remove<FtpToolController>();
        for (auto id : listeners)
            bus().off(id);
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        // What the page's destruction posted runs here, while the shared services are still set.
        handlePosted();
        PlatformServices::setShared(nullptr);
        CredentialStore::setShared(nullptr);
        KeyValueStore::setShared(nullptr);
        // The settings are shared by the tests of the process; without the reset the next test
        // would start with this one's port and login.
        AppSettings::shared().resetToDefaults();
    }

    QStringList infoBars() const
    {
        QStringList titles;
        for (const InfoBar *bar : test::seenInfoBars(host->infoBarLayer()))
            titles << bar->title();
        return titles;
    }

    // The limits and the folder are set before the start. The folder does not exist yet at this
    // point; the first test checks that it is there afterwards. The registry keeps the controller,
    // so the caller must not delete it.
    FtpToolController *started()
    {
        FtpToolController *c = FtpToolController::findOrPut();
        c->setServerLimits(FtpTestReceiver::shortLimits());
        c->setSaveDirectory(dir.path() + "/shoot/FTP");
        c->startServer();
        return c;
    }

    void shot(const QString &name)
    {
        handlePosted(); // the layout and the polish of what just changed
        const QString folder = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots");
        QDir().mkpath(folder);
        // Twice the pixels with a device pixel ratio of 2 gives a sharp picture in the same
        // layout: the 1318 by 720 page becomes an image of 2636 by 1440.
        QImage image(page->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Theme::pageBackground());
        page->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        image.save(folder + "/" + name + ".png");
    }

    // Declared first and so destroyed last: the store's file lies in this folder and the store
    // must be gone before it is removed.
    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> store;
    MemoryCredentialStore credentials;
    std::unique_ptr<PlatformServices> services;
    FakeFileDialogs *fileDialogs = nullptr;
    std::unique_ptr<QWidget> page;
    OverlayHost *host = nullptr;
    QList<EventBus::ListenerId> listeners;
    // The events in the order they came. Tests compare the whole list, so an extra or repeated
    // event fails them too; clear it before checking a later phase.
    QStringList heard;
    quint16 freePort = 0;
};

// The three clients share one address, so the count is a single entry whose number is the
// signed-in sessions: 2 after two logins, 1 after one of them quits.
TEST_F(FtpToolFixture, CamerasAreCountedAndFilesAnnounced)
{
    FtpToolController *c = started();
    ASSERT_TRUE(c->isRunning());
    const QString save = dir.path() + "/shoot/FTP";
    EXPECT_TRUE(QFileInfo(save).isDir());
    EXPECT_EQ(heard, QStringList({"ftpStarted " + save}));
    // Starting again leaves the running receiver alone.
    FtpServer *server = c->ftpServer();
    c->startServer();
    EXPECT_EQ(c->ftpServer(), server);

    auto first = std::make_unique<FtpTestClient>(freePort);
    FtpTestClient second(freePort);
    FtpTestClient anonymous(freePort);
    // The greeting is read before anything is sent, so that each later reply belongs to the
    // command just given.
    first->reply();
    second.reply();
    anonymous.reply();
    first->login();
    second.login();
    EXPECT_EQ(c->connectedCameras(), (QMap<QString, int>{{"127.0.0.1", 2}}));
    // A session that never signed in does not lower the count.
    const quint16 anonymousPort = anonymous.control->localPort();
    anonymous.command("QUIT");
    ASSERT_TRUE(anonymous.waitClosed());
    // The client seeing its connection closed does not prove that the receiver has finished with
    // the session. Without this wait the count below could be right merely because nothing had
    // been handled yet.
    ASSERT_TRUE(waitUntil([&] { return !ftpSessionFrom(*c->ftpServer(), anonymousPort); }))
        << "the receiver did not end the session that quit";
    EXPECT_EQ(c->connectedCameras(), (QMap<QString, int>{{"127.0.0.1", 2}}));

    const QByteArray jpeg = ftpTestJpeg();
    EXPECT_EQ(first->upload("DCIM/IMG_0001.JPG", jpeg), "226 Transfer complete");
    EXPECT_TRUE(heard.contains("ftpTransferComplete " + save + "/DCIM/IMG_0001.JPG")) << heard.join('|').toStdString();

    first->command("QUIT");
    ASSERT_TRUE(first->waitClosed());
    EXPECT_TRUE(waitUntil([&] { return c->connectedCameras() == QMap<QString, int>{{"127.0.0.1", 1}}; }))
        << "the camera that left is still counted";

    // The folder stays while running: the picker is not even asked.
    c->selectDirectory();
    EXPECT_EQ(fileDialogs->openFolderTitles(), QStringList());
    EXPECT_EQ(c->saveDirectory(), save);
    EXPECT_TRUE(infoBars().contains("请停止FTP服务后，再更改保存位置"));

    // The first line holds an address that depends on the machine, so just its label is checked;
    // the other three are compared in full.
    c->copy();
    const QStringList lines = QApplication::clipboard()->text().split('\n');
    ASSERT_EQ(lines.size(), 4);
    EXPECT_TRUE(lines[0].startsWith("IP："));
    EXPECT_EQ(lines.mid(1), QStringList({"端口：" + QString::number(freePort), "用户名：qd", "密码：2958"}));

    heard.clear();
    c->stopServer();
    EXPECT_FALSE(c->isRunning());
    EXPECT_TRUE(c->connectedCameras().isEmpty());
    EXPECT_EQ(heard, QStringList({"ftpStop"}));
    EXPECT_TRUE(second.waitClosed());
}

// The refusals are tried in turn: first no folder, then a folder but a port already in use.
// Neither may leave the receiver running or announce a start.
TEST_F(FtpToolFixture, StartNeedsAFolderAndAFreePort)
{
    FtpToolController *c = FtpToolController::findOrPut();
    c->startServer();
    EXPECT_FALSE(c->isRunning());
    EXPECT_TRUE(infoBars().contains("请先选择照片要保存的位置"));

    // This server holds the very port the settings name, which makes the receiver's listen fail.
    QTcpServer taken;
    ASSERT_TRUE(taken.listen(QHostAddress::AnyIPv4, freePort));
    c->setSaveDirectory(dir.path() + "/save");
    c->startServer();
    EXPECT_FALSE(c->isRunning());
    EXPECT_TRUE(infoBars().contains("启动失败"));
    EXPECT_TRUE(heard.isEmpty());

    // "/" becomes the folder FTP at the top; a cancelled picker changes nothing.
    fileDialogs->addFolderAnswer("/");
    c->selectDirectory();
    EXPECT_TRUE(vantrel::test::waitUntil([c] { return c->saveDirectory() == "/FTP"; }, 1000));
    fileDialogs->addFolderAnswer({});
    c->selectDirectory();
    handlePosted(); // the picker answers on the next turn
    // Both pickers were opened, so the unchanged folder below comes from the empty answer and not
    // from a picker that never showed.
    EXPECT_EQ(fileDialogs->openFolderTitles().size(), 2);
    EXPECT_EQ(c->saveDirectory(), "/FTP");
}

// Follows one login from the setter to the stores, to a camera signing in, and back into a fresh
// controller.
TEST_F(FtpToolFixture, LoginSettingsAreKeptAndUsed)
{
    FtpToolController *c = FtpToolController::findOrPut();
    EXPECT_EQ(c->username(), "qd");
    EXPECT_EQ(c->password(), "2958");
    EXPECT_FALSE(c->setLogin(0, "cam", "pw"));
    EXPECT_FALSE(c->setLogin(freePort, "", "pw"));
    ASSERT_TRUE(c->setLogin(freePort, "cam", "s3cret"));
    EXPECT_EQ(store->value(StoredKeys::ftpUsername), "cam");
    EXPECT_EQ(credentials.values().value("ftpPassword"), "s3cret");
    // The missing first letter lets the check match "Password" and "password" alike: no key of the
    // plain store may hold either, as the password belongs in the credential store.
    EXPECT_FALSE(store->keys().join(' ').contains("assword"));

    c->setServerLimits(FtpTestReceiver::shortLimits());
    c->setSaveDirectory(dir.path() + "/save");
    c->startServer();
    EXPECT_FALSE(c->setLogin(freePort, "x", "y")) << "refused while running";
    FtpTestClient camera(freePort);
    camera.reply();
    // The default login must stop working once another is set. The refusal leaves the connection
    // open, so the new login is tried on the same one.
    camera.command("USER qd");
    EXPECT_EQ(camera.command("PASS 2958"), "530 Not logged in");
    camera.command("USER cam");
    EXPECT_EQ(camera.command("PASS s3cret"), "230 User logged in, proceed");

    // A new controller (the next sign-in) reads them back.
    Registry::shared().remove<FtpToolController>();
    EXPECT_TRUE(camera.waitClosed()) << "removing the controller stops the receiver";
    // Dropping the settings held in memory means that "cam" below can come from nowhere but the
    // store.
    AppSettings::shared().resetToDefaults();
    FtpToolController *next = FtpToolController::findOrPut();
    // The password may arrive a little after the controller is made, hence the wait before the
    // plain checks.
    EXPECT_TRUE(vantrel::test::waitUntil([next] { return next->password() == "s3cret"; }, 1000));
    EXPECT_EQ(next->username(), "cam");
    EXPECT_EQ(next->password(), "s3cret");
    EXPECT_FALSE(next->isRunning());
}

TEST_F(FtpToolFixture, DialogShowsBothStates)
{
    auto *dialog = new FtpDialog;
    ViewUtil::showMyDialog(page.get(), dialog);
    FtpToolController *c = FtpToolController::findOrPut();
    EXPECT_EQ(dialog->mainButton()->text(), "启动FTP");
    EXPECT_EQ(dialog->statusLabel()->text(), "点击启动FTP服务，即可开始连接相机");
    // The dialog ends under its status line (its bottom margin and the
    // room of the hidden lockout line), without an empty band below.
    const auto bandUnderStatus = [dialog] {
        QWidget *panel = dialog->panel();
        // bottom() is the last row inside the label, hence the 1: in a panel 600 high with the
        // label ending at row 569, 600 - 1 - 569 leaves a band of 30, within the 40 allowed.
        return panel->height() - 1 - rectIn(dialog->statusLabel(), panel).bottom();
    };
    // The layout has to settle first, or the sizes measured would be those from before it.
    test::handlePosted();
    EXPECT_LE(bandUnderStatus(), 40);
    EXPECT_LE(dialog->panel()->height(), 600);
    shot("ftp_dialog_stopped");

    fileDialogs->addFolderAnswer(dir.path() + "/shoot/FTP");
    QTest::mouseClick(dialog->findChild<QPushButton *>("ftpFolderField"), Qt::LeftButton);
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return c->saveDirectory() == dir.path() + "/shoot/FTP"; }, 1000));
    c->setServerLimits(FtpTestReceiver::shortLimits());
    QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(c->isRunning());
    FtpTestClient camera(freePort);
    camera.reply();
    camera.login();
    EXPECT_EQ(dialog->mainButton()->text(), "停止FTP");
    // The status is rich text with the number in a span of its own, so the count is matched
    // together with the closing tag.
    EXPECT_TRUE(dialog->statusLabel()->text().contains(">1</span> 台相机"));
    EXPECT_FALSE(dialog->findChild<QLineEdit *>("ftpPortEdit")->isEnabled());
    test::handlePosted();
    EXPECT_LE(bandUnderStatus(), 40);
    EXPECT_LE(dialog->panel()->height(), 600);
    shot("ftp_dialog_running");

    // Closing the dialog keeps the receiver; a new dialog shows the same.
    const QPointer<FtpDialog> closing(dialog);
    dialog->close();
    // A closed dialog may be deleted or just hidden. The QPointer turns null on deletion, so
    // either way ends the wait without touching a dead object.
    ASSERT_TRUE(waitUntil([&] { return !closing || !closing->isVisible(); })) << "the dialog stayed";
    EXPECT_TRUE(c->isRunning());
    auto *again = new FtpDialog;
    ViewUtil::showMyDialog(page.get(), again);
    EXPECT_EQ(again->mainButton()->text(), "停止FTP");
    QTest::mouseClick(again->mainButton(), Qt::LeftButton);
    EXPECT_FALSE(c->isRunning());
    EXPECT_EQ(again->mainButton()->text(), "启动FTP");
}

} // namespace

} // namespace vantrel::test

namespace vantrel::test {

namespace {

// Wrong passwords from the client's address, three a session (as many as
// the receiver takes from one).
void ftpToolWrongPasswords(quint16 port, int count, const QString &from = QStringLiteral("127.0.0.1"))
{
    // failures runs on across sessions, so a count of 10 takes four connections with 3, 3, 3 and 1
    // attempts. A greeting other than 220, as a locked-out address gets, ends the helper early.
    for (int failures = 0; failures < count;) {
        FtpTestClient camera(port, from);
        if (!camera.reply().startsWith("220"))
            return;
        camera.command("USER qd");
        for (int i = 0; i < 3 && failures < count; ++i, ++failures)
            if (!camera.command("PASS wrong").startsWith("530"))
                return;
    }
}

TEST_F(FtpToolFixture, DialogShowsALockedOutAddressUntilItsEnd)
{
    QDateTime now = QDateTime(QDate(2026, 12, 17), QTime(9, 58, 30));
    // The pinned clock reads now by reference, so assigning to now moves the time for the receiver
    // and the dialog without waiting.
    const Clock::Pin pin([&now] { return now; });
    auto *dialog = new FtpDialog;
    ViewUtil::showMyDialog(page.get(), dialog);
    FtpToolController *c = FtpToolController::findOrPut();
    FtpLimits limits = FtpTestReceiver::shortLimits();
    // The pause after a wrong password would add up over the twenty sent in this test.
    limits.failedLoginDelayMs = 1;
    c->setServerLimits(limits);
    c->setSaveDirectory(dir.path() + "/shoot/FTP");
    QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(c->isRunning());
    QLabel *lockout = dialog->lockoutLabel();
    EXPECT_FALSE(lockout->isVisible());

    // Nine wrong passwords lock nothing; the tenth locks the address out for ten minutes.
    ftpToolWrongPasswords(freePort, 9);
    EXPECT_FALSE(lockout->isVisible());
    EXPECT_TRUE(c->lockedOut().isEmpty());
    // The tenth failure comes over a new connection, so failures are counted by address and not by
    // session. At 09:58:30 ten minutes run to 10:08:30, which the dialog shows as 10:08.
    ftpToolWrongPasswords(freePort, 1);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return lockout->isVisible(); }, 5000));
    EXPECT_EQ(lockout->text(), "127.0.0.1 密码错误次数过多，已锁定至 10:08\n请核对相机中的FTP用户名和密码");
    // Even the right password is refused now.
    FtpTestClient camera(freePort);
    // The refusal comes in place of the greeting, before a name or password can be sent.
    EXPECT_EQ(camera.reply(), "421 Too many failed logins, try again later");
    shot("ftp_dialog_locked_out");

    // A second address; the first one's lock-out ends and it leaves the dialog.
    now = now.addSecs(5 * 60);
    // Another loopback address has a count of its own. It is locked at 10:03:30, so until 10:13,
    // while the first one's entry stays.
    ftpToolWrongPasswords(freePort, 10, "127.0.0.2");
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return lockout->text().contains("127.0.0.2"); }, 5000));
    EXPECT_TRUE(lockout->text().startsWith("127.0.0.1 密码错误次数过多，已锁定至 10:08\n"
                                           "127.0.0.2 密码错误次数过多，已锁定至 10:13\n"));
    // The time is now 10:08:30, exactly the first lock-out's end: at that instant the address is
    // let in again.
    now = now.addSecs(5 * 60);
    FtpTestClient again(freePort);
    EXPECT_EQ(again.reply(), "220 Welcome to the FTP server");
    again.login();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return c->connectedCameras().contains("127.0.0.1"); }, 2000));
    EXPECT_EQ(lockout->text(), "127.0.0.2 密码错误次数过多，已锁定至 10:13\n请核对相机中的FTP用户名和密码");

    // A stop forgets every lock-out.
    QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
    EXPECT_FALSE(c->isRunning());
    EXPECT_FALSE(lockout->isVisible());
    EXPECT_TRUE(c->lockedOut().isEmpty());
}

// "停止FTP" while a camera's photo is coming in asks first: the receiver
// runs on when the user thinks again, and stops on the confirmation; with
// nothing coming in it stops at once.
TEST_F(FtpToolFixture, StopAsksFirstWhileAPhotoIsComingIn)
{
    auto *dialog = new FtpDialog;
    ViewUtil::showMyDialog(page.get(), dialog);
    FtpToolController *c = started();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return c->isRunning(); }));
    // Looks for a question the user can see, because a dismissed dialog may still be a child of
    // the page for a while. Returns null when there is none.
    const auto question = [&]() -> MessageDialog * {
        for (MessageDialog *shown : page->findChildren<MessageDialog *>())
            if (test::seenByUser(shown))
                return shown;
        return nullptr;
    };
    FtpTestClient camera(freePort);
    camera.reply();
    camera.login();
    std::unique_ptr<QTcpSocket> data = camera.passive();
    ASSERT_TRUE(data);
    EXPECT_EQ(camera.command("STOR IMG_0001.JPG"), "150 Opening data connection");
    // The data connection stays open after these 100 bytes, so the upload is unfinished for as
    // long as the test needs it.
    data->write(ftpTestJpeg().left(100));
    // An empty write buffer just says the bytes left the client; isReceiving() says the receiver
    // has taken up the upload, which is what the stop button goes by.
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return data->bytesToWrite() == 0 && c->isReceiving(); }));

    QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return question() != nullptr; }));
    QStringList asked;
    for (const QLabel *label : question()->findChildren<QLabel *>())
        if (label->isVisible())
            asked << label->text();
    EXPECT_TRUE(asked.contains("确定停止FTP吗？")) << asked.join('|').toStdString();
    EXPECT_TRUE(c->isRunning());
    question()->cancelButton()->click();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return question() == nullptr; }));
    EXPECT_TRUE(c->isRunning());
    EXPECT_EQ(dialog->mainButton()->text(), "停止FTP");

    // The photo is still coming in after the cancel, so the second click has to ask again.
    QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return question() != nullptr; }));
    question()->confirmButton()->click();
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return !c->isRunning(); }));
    EXPECT_EQ(dialog->mainButton()->text(), "启动FTP");
    EXPECT_FALSE(QFileInfo::exists(dir.path() + "/shoot/FTP/IMG_0001.JPG")) << "half a photo was kept";

    // Nothing coming in: no question.
    c->startServer();
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return c->isRunning(); }));
    QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
    // Checked straight after the click, with no wait: the stop happens within the click itself.
    EXPECT_FALSE(c->isRunning());
    EXPECT_EQ(question(), nullptr);
}

} // namespace

} // namespace vantrel::test
