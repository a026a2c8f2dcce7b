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
#include "platform/overlay_host.h"
#include "platform/registry.h"
#include "utils/clock.h"
#include "utils/image/local_thumb_loader.h"
#include "widget/info_bar.h"
#include "widget/view_util.h"
#include "support/shown_bars.h"
#include "support/small_disk.h"
#include "support/wait.h"

#include <QComboBox>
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

#include <cstdio>
#include <memory>

#include <sys/socket.h>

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
    // into the receiver's save folder, or into the folder below it, made as
    // needed); true when every one succeeded.
    bool send(const QStringList &files, int clients, const QString &folder = {})
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("GTEST_TOTAL_SHARDS");
        env.remove("GTEST_SHARD_INDEX");
        std::vector<std::unique_ptr<QProcess>> running;
        bool ok = true;
        for (int c = 0; c < clients; ++c) {
            QStringList args{"-sS", "--user", "qd:2958", "--ftp-create-dirs"};
            for (int i = c; i < files.size(); i += clients)
                args << "-T" << files[i]
                     << QString("ftp://127.0.0.1:%1/%2").arg(port).arg(folder.isEmpty() ? QString() : folder + '/');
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

// A camera on a plain socket, for what curl cannot do: a photo left half
// sent, wrong passwords.
class PickFtpCamera
{
public:
    explicit PickFtpCamera(quint16 port) { control.connectToHost(QHostAddress::LocalHost, port); }

    // Waits for a reply line starting with the code; false when none came.
    bool await(const char *code)
    {
        return vantrel::test::waitUntil([&] {
            replies += control.readAll();
            qsizetype start = 0;
            for (qsizetype end; (end = replies.indexOf('\n', start)) >= 0; start = end + 1)
                if (replies.mid(start, end - start).startsWith(code)) {
                    replies.remove(0, end + 1);
                    return true;
                }
            return false;
        }, 5000);
    }
    // Signs in; a wrong password is refused ("530", or "421" once it
    // locks the address out).
    bool login(const QByteArray &password = "2958")
    {
        if (!await("220"))
            return false;
        control.write("USER qd\r\nPASS " + password + "\r\n");
        if (password == "2958")
            return await("230");
        if (!await("331"))
            return false;
        return vantrel::test::waitUntil([&] {
            replies += control.readAll();
            return replies.startsWith("530") || replies.startsWith("421");
        }, 5000);
    }
    // STOR over an extended passive connection; the data connection, open.
    std::unique_ptr<QTcpSocket> store(const QByteArray &name)
    {
        control.write("EPSV\r\n");
        replies += control.readAll();
        if (!vantrel::test::waitUntil([&] {
                replies += control.readAll();
                return replies.contains("(|||");
            }, 5000))
            return nullptr;
        const int at = int(replies.indexOf("(|||")) + 4;
        const quint16 dataPort = quint16(replies.mid(at, replies.indexOf('|', at) - at).toUInt());
        replies.clear();
        auto data = std::make_unique<QTcpSocket>();
        data->connectToHost(QHostAddress::LocalHost, dataPort);
        if (!data->waitForConnected(5000))
            return nullptr;
        control.write("STOR " + name + "\r\n");
        return await("150") ? std::move(data) : nullptr;
    }

    QTcpSocket control;
    QByteArray replies;
};

// The FTP tool opened from the pick tool's start screen, started on the
// folder (wrong passwords locking out at once), and opened again from the
// source box: the dialog as it shows over the running pick page.
FtpDialog *pickStartFtp(SelectPage *page, const QString &folder)
{
    const auto dialogOf = [page] {
        const QList<FtpDialog *> open = page->window()->findChildren<FtpDialog *>();
        return open.isEmpty() ? nullptr : open.last();
    };
    const QList<QWidget *> panels = page->findChildren<QWidget *>("startPanel");
    if (panels.size() != 2)
        return nullptr;
    QTest::mouseClick(panels[1], Qt::LeftButton);
    FtpDialog *dialog = dialogOf();
    FtpToolController *ftp = Registry::shared().find<FtpToolController>();
    if (!dialog || !ftp)
        return nullptr;
    FtpLimits limits;
    limits.failedLoginDelayMs = 1;
    ftp->setServerLimits(limits);
    ftp->setSaveDirectory(folder);
    QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
    if (!vantrel::test::waitUntil([&] { return ftp->isRunning() && !dialogOf() && !page->controller()->isLoading(); }, 5000))
        return nullptr;
    QTest::mouseClick(page->findChild<QPushButton *>("sourceBox"), Qt::LeftButton);
    return dialogOf();
}

// The pick page 1318 wide, receiving into the folder, its FTP dialog closed.
std::unique_ptr<SelectPage> pickReceivingPage(const QString &folder, int height)
{
    auto page = std::make_unique<SelectPage>();
    page->resize(1318, height);
    page->show();
    ViewUtil::setGlobalContext(page.get());
    FtpDialog *dialog = pickStartFtp(page.get(), folder);
    if (!dialog)
        return nullptr;
    OverlayHost::of(dialog)->closeDialog(dialog);
    return page;
}

// The bar with that title a person sees on the page, or null.
InfoBar *pickSeenBar(QWidget *page, const QString &title)
{
    for (InfoBar *bar : test::seenInfoBars(page->window()))
        if (bar->title() == title)
            return bar;
    return nullptr;
}

// What stops the photos is shown at once where the user is looking, in
// words that say what to do: in the FTP dialog while it is open over the
// pick page (no bar of the page lies over it, in the smallest window
// either), and on the page once it is closed; the receiver runs on and
// refuses the uploads cleanly.
TEST_F(PickFtpTest, WhatStopsThePhotosIsShownOnThePageAndInTheDialog)
{
    enum class Fault { diskFull, notWritable, folderRemoved, lockedOut };
    const struct
    {
        const char *name;
        Fault fault;
        QString bar;
        QString dialogLine;
    } cases[] = {
        {"disk full", Fault::diskFull, "磁盘空间不足，相机照片无法保存，请清理磁盘后重试",
         "磁盘空间不足，相机照片无法保存，请清理磁盘后重试"},
        {"folder not writable", Fault::notWritable,
         "照片保存文件夹无法写入，相机照片无法保存，请检查文件夹权限或更换保存位置",
         "照片保存文件夹无法写入，相机照片无法保存，请检查文件夹权限或更换保存位置"},
        {"folder removed", Fault::folderRemoved,
         "照片保存文件夹不存在，相机照片无法保存，请恢复该文件夹或停止FTP后重新选择保存位置",
         "照片保存文件夹不存在，相机照片无法保存，请恢复该文件夹或停止FTP后重新选择保存位置"},
        {"locked out", Fault::lockedOut,
         "相机 127.0.0.1 密码错误次数过多，已锁定至 10:08，请核对相机中的FTP用户名和密码",
         "127.0.0.1 密码错误次数过多，已锁定至 10:08\n请核对相机中的FTP用户名和密码"},
    };
    const vantrel::Clock::Pin pin([] { return QDateTime(QDate(2026, 12, 17), QTime(9, 58, 30)); });
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The full and the read-only disk are small file systems of their own.
        std::unique_ptr<test::SmallDisk> disk;
        QString folder = save;
        if (c.fault == Fault::diskFull || c.fault == Fault::notWritable) {
            disk = std::make_unique<test::SmallDisk>(256 * 1024, c.fault == Fault::notWritable
                                                                     ? test::SmallDisk::Kind::readOnly
                                                                     : test::SmallDisk::Kind::writable);
            if (!disk->ok()) {
                std::printf("[ SKIPPED  ] %s: no small file system can be mounted here\n", c.name);
                continue;
            }
            folder = disk->path();
        }
        QDir().mkpath(folder);
        auto page = std::make_unique<SelectPage>();
        page->resize(1318, 720);
        page->show();
        ViewUtil::setGlobalContext(page.get());
        FtpDialog *dialog = pickStartFtp(page.get(), folder);
        ASSERT_TRUE(dialog);
        FtpToolController *ftp = Registry::shared().find<FtpToolController>();
        ASSERT_TRUE(ftp);
        EXPECT_FALSE(test::seenByUser(dialog->problemLabel())) << "all is well at the start";

        switch (c.fault) {
        case Fault::diskFull:
            disk->fill();
            EXPECT_FALSE(send({frame("IMG_0001.JPG", 3)}, 1)) << "the camera is refused";
            break;
        case Fault::notWritable:
            EXPECT_FALSE(send({frame("IMG_0001.JPG", 3)}, 1)) << "the camera is refused";
            break;
        case Fault::folderRemoved:
            // Told without waiting for a camera to try.
            ASSERT_TRUE(QDir(folder).removeRecursively());
            break;
        case Fault::lockedOut:
            for (int i = 0; i < 10; ++i) {
                PickFtpCamera camera(port);
                ASSERT_TRUE(camera.login("wrong")) << i;
            }
            break;
        }
        // In the dialog, which still says the receiver runs, whole, with
        // nothing over its title or its lines.
        QLabel *line = c.fault == Fault::lockedOut ? dialog->lockoutLabel() : dialog->problemLabel();
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return test::seenByUser(line); }, 5000));
        EXPECT_EQ(line->text(), c.dialogLine);
        EXPECT_EQ(dialog->mainButton()->text(), "停止FTP");
        EXPECT_TRUE(ftp->isRunning());
        test::handlePosted();
        const QRect dialogRect(dialog->mapTo(page.get(), QPoint()), dialog->size());
        EXPECT_TRUE(page->rect().contains(dialogRect));
        EXPECT_FALSE(pickSeenBar(page.get(), c.bar)) << "the page's bar over the dialog that says it";
        for (InfoBar *over : test::seenInfoBars(page->window()))
            EXPECT_FALSE(QRect(over->mapTo(page.get(), QPoint()), over->size()).intersects(dialogRect))
                << over->title().toStdString();
        for (const QPoint &at : {QPoint(dialog->width() / 2, 12), line->mapTo(dialog, line->rect().center())}) {
            const QWidget *seen = page->childAt(dialog->mapTo(page.get(), at));
            EXPECT_TRUE(seen == dialog || dialog->isAncestorOf(seen)) << (seen ? seen->metaObject()->className() : "nothing");
        }
        shot(page.get(), (QStringLiteral("pick_ftp_told_") + QString(c.name).replace(' ', '_') + ".png").toUtf8().constData());

        // The dialog closed: the page says it, on top of everything.
        OverlayHost::of(dialog)->closeDialog(dialog);
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return !openDialog(page.get()); }, 5000));
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return pickSeenBar(page.get(), c.bar) != nullptr; }, 5000))
            << test::seenInfoBarTexts(page.get()).join('|').toStdString();
        InfoBar *bar = pickSeenBar(page.get(), c.bar);
        test::handlePosted();
        const QRect barRect(bar->mapTo(page.get(), QPoint()), bar->size());
        QWidget *atBar = page->childAt(barRect.center());
        EXPECT_TRUE(atBar == bar || bar->isAncestorOf(atBar)) << (atBar ? atBar->metaObject()->className() : "nothing");
        EXPECT_TRUE(page->rect().contains(barRect));
        shot(page.get(), (QStringLiteral("pick_ftp_told_page_") + QString(c.name).replace(' ', '_') + ".png").toUtf8().constData());
        // Opened again, the dialog tells it and the bar stands back.
        QTest::mouseClick(page->findChild<QPushButton *>("sourceBox"), Qt::LeftButton);
        dialog = openDialog(page.get());
        ASSERT_TRUE(dialog);
        line = c.fault == Fault::lockedOut ? dialog->lockoutLabel() : dialog->problemLabel();
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return !pickSeenBar(page.get(), c.bar) && test::seenByUser(line); }, 5000));

        if (c.fault == Fault::folderRemoved) {
            // A camera signing in now hears why, and the folder is not made
            // again behind the user's back.
            PickFtpCamera camera(port);
            ASSERT_TRUE(camera.await("220"));
            camera.control.write("USER qd\r\nPASS 2958\r\n");
            EXPECT_TRUE(camera.await("550"));
            EXPECT_FALSE(QFileInfo::exists(folder));
            // The folder back: the notice goes.
            ASSERT_TRUE(QDir().mkpath(folder));
            EXPECT_TRUE(vantrel::test::waitUntil([&] { return !test::seenByUser(dialog->problemLabel()); }, 5000));
            EXPECT_TRUE(ftp->storeProblem().isEmpty());
        } else if (c.fault != Fault::lockedOut) {
            EXPECT_TRUE(QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(".part").isEmpty())
                << "no half-written file is left";
        }
        // A stop ends the notice with the receiver.
        QTest::mouseClick(dialog->mainButton(), Qt::LeftButton);
        EXPECT_FALSE(ftp->isRunning());
        EXPECT_TRUE(vantrel::test::waitUntil([&] { return !pickSeenBar(page.get(), c.bar); }, 2000));
        page.reset();
        ViewUtil::setGlobalContext(nullptr);
        Registry::shared().remove<SelectController>();
        Registry::shared().remove<FtpToolController>();
        test::handlePosted();
    }
}

// A photo coming in shows at once in the grid as "正在传输..." with its
// name, and becomes the photo once stored; one whose camera went away
// before the end goes from the grid again, and the page says it was cut
// off until the camera sends it again whole.
TEST_F(PickFtpTest, APhotoComingInShowsAsAPlaceholderUntilItIsStored)
{
    std::unique_ptr<SelectPage> page = pickReceivingPage(save, 820);
    ASSERT_TRUE(page);
    SelectController *c = page->controller();
    const QByteArray jpeg = pickJpeg(1200, 800, QStringLiteral("4"), 160);
    const auto listed = [c](const QString &name) -> LocalPhotoPtr {
        for (const LocalPhotoPtr &photo : c->photoList())
            if (photo->name == name)
                return photo;
        return nullptr;
    };

    PickFtpCamera camera(port);
    ASSERT_TRUE(camera.login());
    std::unique_ptr<QTcpSocket> data = camera.store("IMG_0100.JPG");
    ASSERT_TRUE(data);
    data->write(jpeg.left(jpeg.size() / 2));
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return listed("IMG_0100.JPG") != nullptr; }, 5000))
        << "the photo coming in is not listed";
    EXPECT_TRUE(listed("IMG_0100.JPG")->isPlaceholder());
    EXPECT_EQ(listed("IMG_0100.JPG")->path, save + "/IMG_0100.JPG");
    EXPECT_EQ(page->body(), LocalToolPage::Body::grid);
    shot(page.get(), "pick_ftp_transferring.png");
    data->write(jpeg.mid(jpeg.size() / 2));
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return data->bytesToWrite() == 0; }, 5000));
    data->disconnectFromHost();
    ASSERT_TRUE(camera.await("226"));
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return listed("IMG_0100.JPG") && listed("IMG_0100.JPG")->complete == 1; }, 5000));
    EXPECT_EQ(listed("IMG_0100.JPG")->rating, 4);

    // The next one's camera goes mid-photo, its control connection first:
    // its placeholder goes too.
    data = camera.store("IMG_0101.JPG");
    ASSERT_TRUE(data);
    data->write(jpeg.left(jpeg.size() / 2));
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return listed("IMG_0101.JPG") != nullptr; }, 5000));
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return data->bytesToWrite() == 0; }, 5000));
    const linger hard{1, 0};
    ::setsockopt(int(camera.control.socketDescriptor()), SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    camera.control.abort();
    data->disconnectFromHost();
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return listed("IMG_0101.JPG") == nullptr; }, 5000))
        << "the placeholder of a photo that never came stays";
    EXPECT_EQ(c->photoList().size(), 1);
    EXPECT_FALSE(QFileInfo::exists(save + "/IMG_0101.JPG"));
    EXPECT_TRUE(QDir(save).entryList(QDir::Files | QDir::Hidden).filter(".part").isEmpty());
    // The page says so.
    const QString told = "相机照片 IMG_0101.JPG 传输中断，未保存，请在相机上重新发送";
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return pickSeenBar(page.get(), told) != nullptr; }, 5000))
        << test::seenInfoBarTexts(page.get()).join('|').toStdString();
    shot(page.get(), "pick_ftp_cut_off.png");

    // Sent again whole, it is listed and the notice goes.
    PickFtpCamera again(port);
    ASSERT_TRUE(again.login());
    data = again.store("IMG_0101.JPG");
    ASSERT_TRUE(data);
    data->write(jpeg);
    ASSERT_TRUE(vantrel::test::waitUntil([&] { return data->bytesToWrite() == 0; }, 5000));
    data->disconnectFromHost();
    ASSERT_TRUE(again.await("226"));
    again.control.write("QUIT\r\n");
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return !pickSeenBar(page.get(), told); }, 5000));
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return listed("IMG_0101.JPG") && listed("IMG_0101.JPG")->complete == 1; }, 5000));
}

// A camera's file that holds no photo, small or large, or one cut inside
// its image data, is listed and counted once it has come, and its tile says
// "无法读取" with its name, never "正在传输..."; so it stays after the
// tool is opened again. Photos the camera put in a DCIM sub-folder are not
// in the grid, and the page says how many and where.
TEST_F(PickFtpTest, AFileThatDoesNotDecodeIsUnreadableEveryTimeAndSubfolderPhotosAreNamed)
{
    std::unique_ptr<SelectPage> page = pickReceivingPage(save, 720);
    ASSERT_TRUE(page);
    SelectController *c = page->controller();

    QByteArray noise(12 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    const QByteArray photo = pickJpeg(640, 480, QString("3"));
    QByteArray cut = photo.left(photo.size() / 3);
    cut.append(QByteArray(photo.size(), '\0'));
    const QString camera = work.path() + "/camera/";
    ASSERT_TRUE(pickWrite(camera + "BIG200.JPG", noise));
    ASSERT_TRUE(pickWrite(camera + "NOISE.JPG", noise.left(4000)));
    ASSERT_TRUE(pickWrite(camera + "CUT.JPG", cut));
    ASSERT_TRUE(pickWrite(camera + "IMG_0001.JPG", photo));
    ASSERT_TRUE(send({camera + "BIG200.JPG", camera + "NOISE.JPG", camera + "CUT.JPG", camera + "IMG_0001.JPG"}, 1));
    ASSERT_TRUE(send({camera + "IMG_0001.JPG"}, 1, "DCIM/100CANON"));
    ASSERT_TRUE(send({frame("IMG_0002.JPG", 1), frame("IMG_0003.JPG", 2)}, 1, "DCIM/101CANON"));

    const QStringList names{"BIG200.JPG", "NOISE.JPG", "CUT.JPG", "IMG_0001.JPG"};
    const auto shown = [&] {
        QStringList tiles;
        for (int row = 0; row < int(c->photoList().size()); ++row)
            tiles << c->photoList().at(row)->name + ':' + page->grid()->shownError(row);
        tiles.sort();
        return tiles;
    };
    const QStringList expected{"BIG200.JPG:无法读取", "CUT.JPG:无法读取", "IMG_0001.JPG:", "NOISE.JPG:无法读取"};
    const QString notice = "保存文件夹的子文件夹中另有 3 张照片，不在此列出：DCIM/100CANON（1 张）、"
                           "DCIM/101CANON（2 张）。这里只列出直接存入保存文件夹的照片";
    for (int opening = 0; opening < 2; ++opening) {
        SCOPED_TRACE(opening == 0 ? "as they came" : "opened again");
        // Each one read, none left as arriving.
        ASSERT_TRUE(vantrel::test::waitUntil([&] {
            test::pickSettleThumbs(page.get());
            return shown() == expected && completeNames(c).size() == 4;
        }, 15000)) << shown().join('|').toStdString();
        EXPECT_EQ(c->totalCount(), 4);
        EXPECT_EQ(page->viewSwitch()->currentText(), "全部照片 4");
        ASSERT_TRUE(vantrel::test::waitUntil([&] { return test::seenByUser(page->noticeLine()); }, 5000));
        EXPECT_EQ(page->noticeLine()->text(), notice);
        shot(page.get(), opening == 0 ? "pick_ftp_unreadable.png" : "pick_ftp_unreadable_again.png");
        if (opening == 0) {
            // Closed and opened again: the receiver starts again on the folder.
            page.reset();
            page = std::make_unique<SelectPage>();
            page->resize(1318, 720);
            page->show();
            ViewUtil::setGlobalContext(page.get());
            FtpToolController *ftp = Registry::shared().find<FtpToolController>();
            ASSERT_TRUE(vantrel::test::waitUntil([&] { return ftp->isRunning() && !c->isLoading(); }, 5000));
        }
    }
    EXPECT_EQ(QDir(save).entryList(QDir::Files), QStringList({"BIG200.JPG", "CUT.JPG", "IMG_0001.JPG", "NOISE.JPG"}));
}

} // namespace
} // namespace vantrel::standin
