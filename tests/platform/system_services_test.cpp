/*
 * Checks the services that connect the program to the desktop: opening addresses and paths, system
 * facts, the clipboard, dropped files and folder watching. The two openers are fakes that list
 * what they accepted, so each check compares the answer with that list. Drag events are built by
 * hand and sent straight to a widget, which makes their effect visible at once. Folder changes
 * arrive later, so that test works on real files and polls with a time limit.
 */
#include "support/fake_file_opener.h"
#include "support/wait.h"
#include "support/fake_url_opener.h"
#include "platform/file_drop_target.h"
#include "platform/folder_watch.h"
#include "platform/qt_clipboard.h"
#include "platform/qt_device_info.h"

#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QRegularExpression>
#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

struct AddressCase
{
    // Also the suffix of the generated test's name, so it must be unique in the table and made of
    // letters and digits.
    const char *name;
    const char *url;
    bool opened;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// AddressCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const AddressCase &c, std::ostream *os) { *os << c.name; }

class UrlOpenerTest : public ::testing::TestWithParam<AddressCase>
{
};

TEST_P(UrlOpenerTest, OnlyWebAddressesAreOpened)
{
    vantrel::FakeUrlOpener opener;
    const QUrl url(QString::fromUtf8(GetParam().url));
    EXPECT_EQ(opener.openUrl(url), GetParam().opened);
    // A refused address must also leave no entry, so the list is checked besides the returned
    // value.
    EXPECT_EQ(opener.opened().size(), GetParam().opened ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UrlOpenerTest,
    ::testing::Values(AddressCase{"Https", "https://help.example.com/a?b=1", true},
                      AddressCase{"Http", "http://example.com", true},
                      AddressCase{"UpperScheme", "HTTPS://example.com", true},
                      AddressCase{"LocalFile", "file:///etc/passwd", false},
                      AddressCase{"Script", "javascript:alert(1)", false},
                      AddressCase{"Mail", "mailto:a@example.com", false},
                      AddressCase{"CustomScheme", "x-app://open", false},
                      AddressCase{"NoHost", "https:///nothing", false},
                      AddressCase{"Relative", "/relative/path", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(FileOpener, OpensExistingPathsOnly)
{
    QTemporaryDir dir;
    vantrel::FakeFileOpener opener;
    // A folder is as good as a file here; what counts is that the path exists.
    EXPECT_TRUE(opener.openPath(dir.path()));
    EXPECT_FALSE(opener.openPath(dir.filePath(QStringLiteral("missing.jpg"))));
    EXPECT_FALSE(opener.openPath(QString()));
    EXPECT_EQ(opener.opened(), QStringList{dir.path()});
}

TEST(DeviceInfo, VersionHasThreeNumbers)
{
    using vantrel::QtDeviceInfo;
    EXPECT_EQ(QtDeviceInfo::threePartVersion(QStringLiteral("12")), QStringLiteral("12.0.0"));
    EXPECT_EQ(QtDeviceInfo::threePartVersion(QStringLiteral("13.6")), QStringLiteral("13.6.0"));
    EXPECT_EQ(QtDeviceInfo::threePartVersion(QStringLiteral("10.15.7.1")), QStringLiteral("10.15.7"));
    EXPECT_EQ(QtDeviceInfo::threePartVersion(QStringLiteral("unknown")), QStringLiteral("0.0.0"));
    // The real version depends on the machine, so only its form can be checked.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.\\d+\\.\\d+$"))
                    .match(QtDeviceInfo().osVersion())
                    .hasMatch());
    EXPECT_FALSE(QtDeviceInfo().architecture().isEmpty());
}

TEST(Clipboard, TextAndPngComeBack)
{
    vantrel::QtClipboard clipboard;
    clipboard.setText(QStringLiteral("取片码 8848"));
    EXPECT_EQ(clipboard.text(), QStringLiteral("取片码 8848"));

    QImage qr(64, 64, QImage::Format_ARGB32);
    qr.fill(Qt::black);
    // One white pixel on black, at unequal coordinates: a blank image or one with its axes swapped
    // would fail the check at (3, 4).
    qr.setPixelColor(3, 4, Qt::white);
    clipboard.setImage(qr);
    const QImage back = clipboard.image();
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.size(), qr.size());
    EXPECT_EQ(back.pixelColor(3, 4), QColor(Qt::white));

    // Bytes that do not decode are refused before the clipboard is touched, so the earlier 64 by
    // 64 image is still there.
    EXPECT_FALSE(clipboard.setPng(QByteArray("not a png")));
    EXPECT_EQ(clipboard.image().size(), qr.size()); // left as it was
}

TEST(FileDropTarget, AnswersExistingLocalPathsOnly)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("a.jpg"));
    QFile file(photo);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file stays empty; it only has to exist when the drop is examined.
    file.close();

    QWidget target;
    auto *drops = new vantrel::FileDropTarget(&target);
    EXPECT_TRUE(target.acceptDrops());
    QSignalSpy dropped(drops, &vantrel::FileDropTarget::dropped);
    QSignalSpy entered(drops, &vantrel::FileDropTarget::dragEntered);

    // Two of the four addresses qualify: the file and the folder. The web address and the missing
    // file are left out, and the order of the rest is kept. The events only point to this object,
    // so it must outlive them.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(photo), QUrl::fromLocalFile(dir.path()),
                  QUrl(QStringLiteral("https://example.com/b.jpg")),
                  QUrl::fromLocalFile(dir.filePath(QStringLiteral("gone.jpg")))});
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    // sendEvent delivers before it returns, so the result can be read on the next line without
    // waiting.
    QCoreApplication::sendEvent(&target, &enter);
    EXPECT_TRUE(enter.isAccepted());
    EXPECT_EQ(entered.count(), 1);
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped.at(0).at(0).toStringList(), (QStringList{photo, QDir(dir.path()).absolutePath()}));

    QMimeData remoteOnly;
    remoteOnly.setUrls({QUrl(QStringLiteral("https://example.com/b.jpg"))});
    // With no usable path at all the drag is refused on entry, whereas the mixed one above was
    // accepted.
    QDragEnterEvent refused(QPoint(5, 5), Qt::CopyAction, &remoteOnly, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &refused);
    EXPECT_FALSE(refused.isAccepted());
}

TEST(FolderWatch, FollowsEveryFileOfALargeFolderAndStopsWhenCancelled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // An ASSERT in here leaves only the lambda, not the test. The file is closed, and so flushed,
    // when it goes out of scope at the end of each call.
    const auto write = [&](const QString &name, const QByteArray &bytes, QIODevice::OpenMode mode) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(mode));
        file.write(bytes);
    };
    for (int i = 0; i < 650; ++i) // more than a few batches
        write(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), "x", QIODevice::WriteOnly);
    std::unique_ptr<vantrel::FolderWatch> watch = vantrel::FolderWatch::create();
    QList<QPair<vantrel::FolderWatch::Change, QString>> seen;
    watch->watch(dir.path(), [&](vantrel::FolderWatch::Change change, const QString &path) {
        seen.append({change, QFileInfo(path).fileName()});
    });
    // Files that were there before the watch must not be reported. The pause also gives the watch
    // time to take in the whole folder before the rewriting starts.
    vantrel::test::letTimersPass(300);
    ASSERT_TRUE(seen.isEmpty());

    // Every file rewritten in place (the folder's own entries stay as they
    // are), then one made and one removed: each reported.
    using Change = vantrel::FolderWatch::Change;
    // A set, because one file may be reported more than once; only the names matter.
    QSet<QString> rewritten;
    for (int i = 0; i < 650; ++i) {
        rewritten.insert(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')));
        write(QStringLiteral("IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), "more", QIODevice::Append);
    }
    const auto modified = [&] {
        QSet<QString> names;
        for (const auto &event : std::as_const(seen))
            if (event.first == Change::modified)
                names.insert(event.second);
        return names;
    };
    // Passes as soon as the reported names include all 650; on failure the message counts those
    // left over.
    EXPECT_TRUE(vantrel::test::waitUntil([&] { return modified().contains(rewritten); }, 5000))
        << rewritten.subtract(modified()).size() << " rewritten files not reported";
    write(QStringLiteral("new.jpg"), "y", QIODevice::WriteOnly);
    ASSERT_TRUE(QFile::remove(dir.filePath(QStringLiteral("IMG_0300.JPG"))));
    EXPECT_TRUE(vantrel::test::waitUntil(
        [&] { return seen.contains(qMakePair(Change::deleted, QStringLiteral("IMG_0300.JPG"))); }, 5000));
    // No second wait: new.jpg was made before the removal, so its report is expected to be in once
    // the removal's has come.
    EXPECT_TRUE(seen.contains(qMakePair(Change::created, QStringLiteral("new.jpg"))));

    // Cancelled: nothing more, also from batches not yet added.
    watch->watch(dir.path(), [&](Change change, const QString &path) { seen.append({change, path}); });
    // Cancelled straight after the start, with no timer or event handled in between. The write
    // below would otherwise add to seen, so an unchanged count shows that the callback is silent.
    watch->cancel();
    const qsizetype before = seen.size();
    write(QStringLiteral("IMG_0001.JPG"), "more", QIODevice::Append);
    vantrel::test::letTimersPass(300);
    EXPECT_EQ(seen.size(), before);
}

} // namespace
