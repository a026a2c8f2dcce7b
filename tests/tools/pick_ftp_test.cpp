// The pick tool shooting live: its FTP panel starts the real receiver, curl
// plays the cameras, and the photos flow into the open pick list through the
// real folder watch; screenshots go to build/shots.
#include "pick_fixture.h"
#include "support/service_fixture.h"

#include "controller/tools/ftp_tool_controller.h"
#include "controller/tools/pick/select_controller.h"
#include "page/tools/pick/select_page.h"
#include "page/tools/ftp_dialog.h"
#include "platform/app_settings.h"
#include "platform/registry.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/view_util.h"
#include "support/wait.h"

#include <QDir>
#include <QHostAddress>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace vantrel::standin {
namespace {

using test::pickJpeg;
using test::pickWrite;

const QString pickFtpShots = QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/../shots")) + QLatin1Char('/');

class PickFtpTest : public ServiceFixture
{
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        useApplicationLook();
        QTcpServer probe;
        probe.listen(QHostAddress::AnyIPv4, 0);
        port = probe.serverPort();
        probe.close();
        AppSettings::shared().setFtpPort(port);
        save = work.path() + "/shoot/FTP";
    }
    void TearDown() override
    {
        ViewUtil::setGlobalContext(nullptr);
        Registry::shared().remove<SelectController>();
        Registry::shared().remove<FtpToolController>();
        test::handlePosted(); // the receiver's sessions go with deferred deletions
        AppSettings::shared().resetToDefaults();
        ServiceFixture::TearDown();
    }

    // A camera's frame with its star rating, ready to send.
    QString frame(const QString &name, int rating)
    {
        const QString path = work.path() + "/camera/" + name;
        pickWrite(path, pickJpeg(320, 240, QString::number(rating), 40 + rating * 30));
        return path;
    }
    // Sends the files, `clients` curl processes at once (each file one STOR
    // into the receiver's save folder); true when every one succeeded.
    bool send(const QStringList &files, int clients)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("GTEST_TOTAL_SHARDS");
        env.remove("GTEST_SHARD_INDEX");
        std::vector<std::unique_ptr<QProcess>> running;
        bool ok = true;
        for (int c = 0; c < clients; ++c) {
            QStringList args{"-sS", "--user", "qd:2958"};
            for (int i = c; i < files.size(); i += clients)
                args << "-T" << files[i] << QString("ftp://127.0.0.1:%1/").arg(port);
            auto curl = std::make_unique<QProcess>();
            curl->setProcessEnvironment(env);
            curl->start("curl", args);
            ok = curl->waitForStarted() && ok;
            running.push_back(std::move(curl));
        }
        for (const auto &curl : running) {
            ok = vantrel::test::waitUntil([&] { return curl->state() == QProcess::NotRunning; }, 20000) && ok;
            ok = ok && curl->exitCode() == 0;
        }
        return ok;
    }
    static QStringList completeNames(const SelectController *c)
    {
        QStringList names;
        for (const LocalPhotoPtr &photo : c->photoList())
            if (photo->complete == 1)
                names << photo->name;
        return names;
    }
    FtpDialog *openDialog(QWidget *page) const
    {
        const QList<FtpDialog *> open = page->window()->findChildren<FtpDialog *>();
        return open.isEmpty() ? nullptr : open.last();
    }
    void shot(QWidget *page, const char *name)
    {
        test::pickSettleThumbs(page);
        saveShot(page, pickFtpShots + name);
    }

    QTemporaryDir work;
    QString save;
    quint16 port = 0;
};

TEST_F(PickFtpTest, FtpPanelStartsTheReceiverAndABurstListsEachPhotoOnceKeepingMarks)
{
    auto page = std::make_unique<SelectPage>();
    page->resize(1318, 820);
    page->show();
    ViewUtil::setGlobalContext(page.get());
    SelectController *c = page->controller();

    // The start screen's FTP panel opens the FTP tool, stopped.
    const QList<QWidget *> panels = page->findChildren<QWidget *>("startPanel");
    ASSERT_EQ(panels.size(), 2);
    QTest::mouseClick(panels[1], Qt::LeftButton);
    FtpDialog *dialog = openDialog(page.get());
    ASSERT_TRUE(dialog);
    FtpToolController *ftp = Registry::shared().find<FtpToolController>();
    ASSERT_TRUE(ftp);
    EXPECT_FALSE(ftp->isRunning());
    EXPECT_EQ(dialog->mainButton()->text(), "启动FTP");
    ftp->setSaveDirectory(save);
    shot(page.get(), "pick_ftp_panel_stopped.png");

    // Starting it hands the save folder to the pick tool, which closes the
    // panel and shows the camera guide with the address and port.
    QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
    ASSERT_TRUE(ftp->isRunning());
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return !openDialog(page.get()) && !c->isLoading(); }, 5000));
    EXPECT_EQ(c->sourceType(), SelectController::sourceFtp);
    EXPECT_EQ(c->folderPath(), save);
    EXPECT_EQ(page->body(), LocalToolPage::Body::noData);
    const QStringList guide = [&] {
        QStringList lines;
        for (const QLabel *label : page->findChildren<QLabel *>())
            if (label->isVisibleTo(page.get()))
                lines << label->text();
        return lines;
    }();
    EXPECT_TRUE(guide.contains("FTP端口：" + QString::number(port))) << guide.join('|').toStdString();
    EXPECT_TRUE(guide.contains("FTP用户名：qd"));
    const QLabel *source = page->findChild<QLabel *>("sourceText");
    EXPECT_TRUE(source->text().contains("相机已断开"));
    shot(page.get(), "pick_ftp_guide_started.png");

    // A camera signing in shows at once in the source box and the body.
    {
        QTcpSocket camera;
        camera.connectToHost(QHostAddress::LocalHost, port);
        QByteArray replies;
        const auto await = [&](const char *code) {
            return vantrel::test::waitUntil([&] {
                replies += camera.readAll();
                return replies.contains(QByteArray("\r\n") + code) || replies.startsWith(code);
            }, 5000);
        };
        ASSERT_TRUE(await("220"));
        camera.write("USER qd\r\nPASS 2958\r\n");
        ASSERT_TRUE(await("230"));
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return source->text().contains("相机已连接 1"); }, 2000))
            << source->text().toStdString();
        EXPECT_TRUE(page->findChild<QLabel *>("cameraHint")->isVisibleTo(page.get()));
        shot(page.get(), "pick_ftp_camera_connected.png");
        camera.disconnectFromHost();
    }
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return source->text().contains("相机已断开"); }, 5000));

    // The first frame arrives; the photographer picks and tags it while the
    // burst goes on, and the camera sends that frame again within the burst.
    ASSERT_TRUE(send({frame("IMG_0001.JPG", 5)}, 1));
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return completeNames(c) == QStringList{"IMG_0001.JPG"}; }, 10000));
    ASSERT_TRUE(c->check(nullptr, c->photoList().at(0)));
    c->photoList().at(0)->tags = QString("精修");
    QStringList burst;
    for (int i = 2; i <= 13; ++i)
        burst << frame(QString("IMG_%1.JPG").arg(i, 4, 10, QChar('0')), i % 6);
    burst.insert(6, work.path() + "/camera/IMG_0001.JPG");
    ASSERT_TRUE(send(burst, 4));
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return completeNames(c).size() == 13; }, 15000))
        << completeNames(c).join(',').toStdString();
    test::letTimersPass(SelectController::kTransferNotifyMs + LocalPhotoController::kSettleMs + 200);

    QSet<QString> paths;
    for (const LocalPhotoPtr &photo : c->photoList()) {
        SCOPED_TRACE(photo->name.toStdString());
        EXPECT_FALSE(paths.contains(photo->path));
        paths.insert(photo->path);
        EXPECT_EQ(photo->complete, 1);
        EXPECT_EQ(QFileInfo(photo->path).absolutePath(), save);
        const int number = photo->name.mid(4, 4).toInt();
        EXPECT_EQ(photo->rating, number == 1 ? 5 : number % 6);
        EXPECT_EQ(photo->status, number == 1 ? 1 : 0);
        EXPECT_EQ(photo->tags, number == 1 ? std::optional<QString>("精修") : std::nullopt);
    }
    EXPECT_EQ(c->photoList().size(), 13);
    EXPECT_EQ(c->totalCount(), 13);
    EXPECT_EQ(page->body(), LocalToolPage::Body::grid);
    EXPECT_TRUE(QDir(save).entryList(QDir::Files | QDir::Hidden).filter(".part").isEmpty());

    // The source box opens the panel again, now running.
    QTest::mouseClick(page->findChild<QPushButton *>("sourceBox"), Qt::LeftButton);
    dialog = openDialog(page.get());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->mainButton()->text(), "停止FTP");
    shot(page.get(), "pick_ftp_panel_running.png");

    // Leaving the page stops the receiver and forgets its folder; coming back
    // starts it again on the same folder with the picks kept.
    page.reset();
    EXPECT_FALSE(ftp->isRunning());
    EXPECT_TRUE(ftp->saveDirectory().isEmpty());
    page = std::make_unique<SelectPage>();
    page->show();
    ViewUtil::setGlobalContext(page.get());
    EXPECT_EQ(ftp->saveDirectory(), save);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return ftp->isRunning() && !c->isLoading(); }, 5000));
    EXPECT_EQ(c->photoList().size(), 13);
    EXPECT_EQ(c->getSelectedCount(), 1);
    EXPECT_EQ(c->selectedPhotoList().at(0)->tags, QString("精修"));
}

} // namespace
} // namespace vantrel::standin
