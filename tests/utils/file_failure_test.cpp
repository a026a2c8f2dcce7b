// Why a write or a read failed, as every tool and export tells it: on a disk
// that really fills up and on one that cannot be written, through the safe
// writer, the workbook writer and the plain file save, and for a source
// that cannot be read.
#include "support/small_disk.h"
#include "utils/file/file_failure.h"
#include "utils/file/safe_file_writer.h"
#include "utils/file_util.h"
#include "utils/xlsx/xlsx_writer.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>

namespace vantrel {
namespace {

// A layer whose reads of sources are refused as the system refuses them.
class FailureReadLayer : public FileLayer
{
public:
    // The errno a refused open leaves behind; it can be set per instance, so one class plays both
    // a denied file and a failing disk.
    int readError = EACCES;
    bool openRead(QFile &file) override
    {
        // Only names ending in ".src" are refused. Other files open through the base class, so a
        // failure is tied to the source alone.
        if (file.fileName().endsWith(QLatin1String(".src"))) {
            errno = readError;
            return false;
        }
        return FileLayer::openRead(file);
    }
};

// Every way the application writes a file, into `folder`; each answers the text it would show.
struct FailureWrite
{
    const char *name;
    std::function<QString(const QString &folder, const QString &source)> write;
};

QList<FailureWrite> failureWrites()
{
    // 256 KB is twice the size of the test disk, so the write fails even when the disk starts out
    // empty.
    const QByteArray bytes(256 * 1024, 'x');
    return {
        {"bytes made in memory",
         [bytes](const QString &folder, const QString &) { return SafeFileWriter().writeBytes(bytes, folder, "a.jpg").error; }},
        {"a copy of a file",
         [](const QString &folder, const QString &source) { return SafeFileWriter().copy(source, folder, "b.CR2").error; }},
        {"a workbook",
         [](const QString &folder, const QString &) {
             // Text that hardly compresses: the workbook is larger than the disk.
             QRandomGenerator random(7);
             // Each row holds 16 random bytes written as hex, so 20000 rows carry about 320 KB
             // that no compression can remove, against a 128 KB disk. The fixed seed gives the
             // same workbook in each run.
             XlsxSheet sheet;
             for (int row = 0; row < 20000; ++row)
                 sheet.setText(row, 0, QString::number(random.generate64(), 16) + QString::number(random.generate64(), 16));
             return XlsxWriter::write({sheet}, folder + QStringLiteral("/x.xlsx")).error;
         }},
        {"a text file", [bytes](const QString &folder, const QString &) {
             // saveBytes answers a failure value instead of a text, so it is translated here to be
             // comparable with the other writers.
             return FileFailures::text(FileUtil::saveBytes(folder + QStringLiteral("/names.txt"), bytes));
         }},
    };
}

TEST(FileFailureTest, AFullDiskAndAnUnwritableFolderAreNamedByEveryWriter)
{
    QTemporaryDir sources;
    // The source lies outside the small disk, so it stays readable and only the write can fail.
    const QString source = sources.filePath(QStringLiteral("big.CR2"));
    {
        // The inner scope closes the file, so its bytes are on disk before a writer copies it.
        QFile file(source);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(256 * 1024, 'r'));
    }
    struct Disk
    {
        const char *name;
        test::SmallDisk::Kind kind;
        bool fill;
        const char *expected;
    };
    const Disk disks[] = {
        {"full disk", test::SmallDisk::Kind::writable, true, "磁盘空间不足"},
        {"disk too small for the file", test::SmallDisk::Kind::writable, false, "磁盘空间不足"},
        {"read-only disk", test::SmallDisk::Kind::readOnly, false, "文件夹无法写入"},
    };
    for (const Disk &d : disks) {
        SCOPED_TRACE(d.name);
        for (const FailureWrite &w : failureWrites()) {
            SCOPED_TRACE(w.name);
            // Each writer gets a fresh disk, so nothing an earlier one did can change the space or
            // the listing.
            test::SmallDisk disk(128 * 1024, d.kind);
            // The skip returns from the whole test, so the first failed mount ends the remaining
            // combinations as well.
            if (!disk.ok())
                GTEST_SKIP() << "mounting a small disk needs root";
            if (d.fill)
                disk.fill();
            // Taken after fill(), so whatever filling puts on the disk is not mistaken for a
            // leftover of the writer. Hidden files are listed too, as a temporary file may be one.
            const QStringList before = QDir(disk.path()).entryList(QDir::Files | QDir::Hidden);
            const QString shown = w.write(disk.path(), source);
            EXPECT_EQ(shown, QString::fromUtf8(d.expected));
            EXPECT_FALSE(shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << "never a library's words";
            EXPECT_EQ(QDir(disk.path()).entryList(QDir::Files | QDir::Hidden), before) << "nothing half-written is left";
        }
    }
}

TEST(FileFailureTest, SourcesAndFoldersThatAreNotThere)
{
    QTemporaryDir dir;
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    struct Case
    {
        const char *name;
        std::function<SafeFileWriter::Outcome()> run;
        const char *expected;
    };
    FailureReadLayer refusing;
    FailureReadLayer broken;
    broken.readError = EIO;
    const QString source = dir.filePath(QStringLiteral("a.src"));
    // Creates an empty file that really exists, so the failure comes from the refusing layer and
    // not from an absent source.
    QFile(source).open(QIODevice::WriteOnly);
    // The calls are stored and run later inside the loop, under the trace of their own row. They
    // capture by reference, so the layers and paths must outlive the array.
    const Case cases[] = {
        {"source gone", [&] { return SafeFileWriter().copy(dir.filePath("gone.CR2"), out, "gone.CR2"); }, "文件不存在"},
        {"source refused", [&] { return SafeFileWriter(refusing).copy(source, out, "a.CR2"); }, "文件无法读取"},
        {"source on a failing disk", [&] { return SafeFileWriter(broken).copy(source, out, "a.CR2"); }, "文件无法读取"},
        {"a folder as source", [&] { return SafeFileWriter().copy(dir.path(), out, "d.CR2"); }, "文件无法读取"},
        {"target folder gone", [&] { return SafeFileWriter().writeBytes("x", dir.filePath("none"), "a.jpg"); },
         "文件夹不存在"},
        {"a name that leaves the folder", [&] { return SafeFileWriter().writeBytes("x", out, "../a.jpg"); }, "文件名无效"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const SafeFileWriter::Outcome outcome = c.run();
        EXPECT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.error, QString::fromUtf8(c.expected));
        // The shown text has to be the one derived from the failure value, so the two cannot drift
        // apart.
        EXPECT_EQ(outcome.error, FileFailures::text(outcome.failure));
    }
    // The workbook writer must name an absent folder just as SafeFileWriter does in the table
    // above.
    EXPECT_EQ(XlsxWriter::write({XlsxSheet()}, dir.filePath("none/x.xlsx")).error, QStringLiteral("文件夹不存在"));
}

} // namespace
} // namespace vantrel
