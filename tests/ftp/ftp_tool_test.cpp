// The FTP tool: its controller's state and events around a real receiver,
// and its dialog.
#include "ftp_client.h"

#include "controller/tools/ftp_tool_controller.h"
#include "main/event_bus.h"
#include "page/widget/tools/ftp_dialog.h"
#include "platform/app_settings.h"
#include "platform/key_value_store.h"
#include "platform/overlay_host.h"
#include "platform/platform_services.h"
#include "platform/qt_clipboard.h"
#include "platform/registry.h"
#include "platform/stored_keys.h"
#include "support/fake_file_dialogs.h"
#include "support/memory_credential_store.h"
#include "widget/info_bar.h"
#include "widget/theme.h"
#include "widget/view_util.h"
#include "support/shown_bars.h"

#include <QApplication>
#include <QClipboard>
#include <QHostAddress>
#include <QTcpServer>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace vantrel::test {

namespace {

class FtpToolFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        static const bool themed = [] {
            Theme::apply(qApp);
            return true;
        }();
        Q_UNUSED(themed)
        store = std::make_unique<KeyValueStore>(dir.path() + "/store.json");
        KeyValueStore::setShared(store.get());
        CredentialStore::setShared(&credentials);
        services = std::make_unique<PlatformServices>();
        auto dialogs = std::make_unique<FakeFileDialogs>();
        fileDialogs = dialogs.get();
        services->registerFileDialogs(std::move(dialogs));
        services->registerClipboard(std::make_unique<QtClipboard>());
        PlatformServices::setShared(services.get());
        page = std::make_unique<QWidget>();
        page->resize(1318, 720);
        host = OverlayHost::install(page.get());
        page->show();
        ViewUtil::setGlobalContext(page.get());
        for (EventName name : {Events::ftpStarted, Events::ftpTransferComplete, Events::ftpStop})
            listeners << bus().on(name, [this, name](const QVariant &value) {
                heard << name.toString() + (value.isValid() ? " " + value.toString() : QString());
            });
        // A free port for the receiver.
        QTcpServer probe;
        probe.listen(QHostAddress::AnyIPv4, 0);
        freePort = probe.serverPort();
        probe.close();
        AppSettings::shared().setFtpPort(freePort);
    }

    void TearDown() override
    {
        Registry::shared().remove<FtpToolController>();
        for (auto id : listeners)
            bus().off(id);
        ViewUtil::setGlobalContext(nullptr);
        page.reset();
        QTest::qWait(1);
        PlatformServices::setShared(nullptr);
        CredentialStore::setShared(nullptr);
        KeyValueStore::setShared(nullptr);
        AppSettings::shared().resetToDefaults();
    }

    QStringList infoBars() const
    {
        QStringList titles;
        for (const InfoBar *bar : test::seenInfoBars(host->infoBarLayer()))
            titles << bar->title();
        return titles;
    }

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
        QTest::qWait(50);
        const QString folder = QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots");
        QDir().mkpath(folder);
        QImage image(page->size() * 2, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(2);
        image.fill(Theme::pageBackground());
        page->render(&image, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        image.save(folder + "/" + name + ".png");
    }

    QTemporaryDir dir;
    std::unique_ptr<KeyValueStore> store;
    MemoryCredentialStore credentials;
    std::unique_ptr<PlatformServices> services;
    FakeFileDialogs *fileDialogs = nullptr;
    std::unique_ptr<QWidget> page;
    OverlayHost *host = nullptr;
    QList<EventBus::ListenerId> listeners;
    QStringList heard;
    quint16 freePort = 0;
};

} // namespace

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
    first->reply();
    second.reply();
    anonymous.reply();
    first->login();
    second.login();
    EXPECT_EQ(c->connectedCameras(), (QMap<QString, int>{{"127.0.0.1", 2}}));
    // A session that never signed in does not lower the count.
    anonymous.command("QUIT");
    anonymous.waitClosed();
    QTest::qWait(20);
    EXPECT_EQ(c->connectedCameras().size(), 1);

    const QByteArray jpeg = ftpTestJpeg();
    EXPECT_EQ(first->upload("DCIM/IMG_0001.JPG", jpeg), "226 Transfer complete");
    EXPECT_TRUE(heard.contains("ftpTransferComplete " + save + "/DCIM/IMG_0001.JPG")) << heard.join('|').toStdString();

    first->command("QUIT");
    first->waitClosed();
    QTest::qWait(20);
    EXPECT_EQ(c->connectedCameras(), (QMap<QString, int>{{"127.0.0.1", 1}}));

    // The folder stays while running.
    fileDialogs->addFolderAnswer(dir.path() + "/elsewhere");
    c->selectDirectory();
    QTest::qWait(10);
    EXPECT_EQ(c->saveDirectory(), save);
    EXPECT_TRUE(infoBars().contains("请停止FTP服务后，再更改保存位置"));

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

TEST_F(FtpToolFixture, StartNeedsAFolderAndAFreePort)
{
    FtpToolController *c = FtpToolController::findOrPut();
    c->startServer();
    EXPECT_FALSE(c->isRunning());
    EXPECT_TRUE(infoBars().contains("请先选择照片要保存的位置"));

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
    EXPECT_TRUE(QTest::qWaitFor([c] { return c->saveDirectory() == "/FTP"; }, 1000));
    fileDialogs->addFolderAnswer({});
    c->selectDirectory();
    QTest::qWait(10);
    EXPECT_EQ(c->saveDirectory(), "/FTP");
}

TEST_F(FtpToolFixture, LoginSettingsAreKeptAndUsed)
{
    FtpToolController *c = FtpToolController::findOrPut();
    EXPECT_EQ(c->username(), "qd");
    EXPECT_EQ(c->password(), "2958");
    EXPECT_FALSE(c->setLogin(0, "cam", "pw"));
    EXPECT_FALSE(c->setLogin(freePort, "", "pw"));
    ASSERT_TRUE(c->setLogin(freePort, "cam", "s3cret"));
    QTest::qWait(10);
    EXPECT_EQ(store->value(StoredKeys::ftpUsername), "cam");
    EXPECT_EQ(credentials.values().value("ftpPassword"), "s3cret");
    EXPECT_FALSE(store->keys().join(' ').contains("assword"));

    c->setServerLimits(FtpTestReceiver::shortLimits());
    c->setSaveDirectory(dir.path() + "/save");
    c->startServer();
    EXPECT_FALSE(c->setLogin(freePort, "x", "y")) << "refused while running";
    FtpTestClient camera(freePort);
    camera.reply();
    camera.command("USER qd");
    EXPECT_EQ(camera.command("PASS 2958"), "530 Not logged in");
    camera.command("USER cam");
    EXPECT_EQ(camera.command("PASS s3cret"), "230 User logged in, proceed");

    // A new controller (the next sign-in) reads them back.
    Registry::shared().remove<FtpToolController>();
    EXPECT_TRUE(camera.waitClosed()) << "removing the controller stops the receiver";
    AppSettings::shared().resetToDefaults();
    FtpToolController *next = FtpToolController::findOrPut();
    EXPECT_TRUE(QTest::qWaitFor([next] { return next->password() == "s3cret"; }, 1000));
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
    shot("ftp_dialog_stopped");

    fileDialogs->addFolderAnswer(dir.path() + "/shoot/FTP");
    QTest::mouseClick(dialog->findChild<QPushButton *>("ftpFolderField"), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([&] { return c->saveDirectory() == dir.path() + "/shoot/FTP"; }, 1000));
    c->setServerLimits(FtpTestReceiver::shortLimits());
    QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(c->isRunning());
    FtpTestClient camera(freePort);
    camera.reply();
    camera.login();
    EXPECT_EQ(dialog->mainButton()->text(), "停止FTP");
    EXPECT_TRUE(dialog->statusLabel()->text().contains(">1</span> 台相机"));
    EXPECT_FALSE(dialog->findChild<QLineEdit *>("ftpPortEdit")->isEnabled());
    shot("ftp_dialog_running");

    // Closing the dialog keeps the receiver; a new dialog shows the same.
    dialog->close();
    QTest::qWait(20);
    EXPECT_TRUE(c->isRunning());
    auto *again = new FtpDialog;
    ViewUtil::showMyDialog(page.get(), again);
    EXPECT_EQ(again->mainButton()->text(), "停止FTP");
    QTest::mouseClick(again->mainButton(), Qt::LeftButton);
    EXPECT_FALSE(c->isRunning());
    EXPECT_EQ(again->mainButton()->text(), "启动FTP");
}

} // namespace vantrel::test
