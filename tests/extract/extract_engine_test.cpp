// The extraction engine on temporary folders: names, library scans, plans,
// the safe writer and whole runs through a file layer that can fail.

#include "controller/tools/filter_base_controller.h"
#include "support/small_disk.h"
#include "utils/file/pick_extraction.h"
#include "utils/file/safe_file_writer.h"
#include "utils/xlsx/xlsx_reader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QSemaphore>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <mutex>

namespace vantrel {
namespace {

// Creates missing parent folders first, so a test can name a nested path directly. It must return
// void because ASSERT_TRUE returns from the function it stands in; a failed open ends this helper,
// not the calling test. The bytes reach the disk when file closes at the end.
void extractWrite(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Returns an empty array both for a file that cannot be opened and for one of zero bytes, so
// comparing with a non-empty text also proves that the file exists.
QByteArray extractRead(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below a folder, relative path to its SHA-1.
QMap<QString, QByteArray> extractTree(const QString &root)
{
    // QMap keeps its keys sorted, so keys() can be compared with a list written in sorted order,
    // whatever order the iterator finds the files in.
    QMap<QString, QByteArray> tree;
    // Hidden and system files are included so that a stray dot file or temporary file shows up in
    // the comparisons. Empty folders do not appear.
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        // Cuts the root and the slash after it, so the root must be given without a trailing
        // slash: with "/t/out" (6 characters), "/t/out/a/b" is cut at 7 and gives "a/b".
        tree.insert(path.mid(root.size() + 1), QCryptographicHash::hash(extractRead(path), QCryptographicHash::Sha1));
    }
    return tree;
}

// Takes the member before the marks because more tests set it, and puts the values back into the
// order of the aggregate. An absent tag or remark (nullopt) differs from an empty text:
// MarksSheetReadsBack expects a sheet row for the empty one only.
ExtractionPick extractPick(const QString &name, const QString &member = {}, qint64 memberId = 0,
                           std::optional<QString> tags = std::nullopt, std::optional<QString> remark = std::nullopt)
{
    return {name, std::move(tags), std::move(remark), member, memberId};
}

// A file layer that fails on request: reads of named files, writes past a
// byte budget (a full disk), renames of sources (another volume), and a
// hook when a named file is opened.
class ExtractFaultyLayer : public FileLayer
{
public:
    QStringList unreadable;               // file names that cannot be opened
    // One budget for all files written through this layer. It only goes down, so the order of the
    // files decides which of them still fits.
    qint64 spaceLeft = -1;                // bytes that fit; -1 no limit
    bool refuseSourceRenames = false;     // renames other than temporary files fail
    QString hookName;                     // opening this file runs the hook first
    std::function<void(const QString &)> hook;

    // The hook runs before the file is opened and before the unreadable check, so a hook that
    // deletes the file makes the real open fail. Both tests compare the bare file name, so a file
    // of that name in any folder is hit.
    bool openRead(QFile &file) override
    {
        const QString name = QFileInfo(file.fileName()).fileName();
        if (hook && name == hookName)
            hook(file.fileName());
        if (unreadable.contains(name))
            return false;
        return FileLayer::openRead(file);
    }
    qint64 write(QFile &file, const char *data, qint64 size) override
    {
        // The budget is checked and reduced under one lock, so two threads cannot spend the same
        // bytes. The other fields have no lock and are to be set before a run starts.
        std::lock_guard lock(_mutex);
        if (spaceLeft >= 0) {
            if (spaceLeft == 0) {
                // Sets errno as a failed system write would, so that a caller reading it sees a
                // full disk and not an unnamed error.
                errno = ENOSPC;
                return -1;
            }
            // The write that crosses the limit is cut short, and only the next one fails: with 5
            // bytes left, a write of 8 passes on 5, and the following call returns -1. The caller
            // therefore has to cope with short writes too.
            size = qMin(size, spaceLeft);
            spaceLeft -= size;
        }
        return FileLayer::write(file, data, size);
    }
    Rename rename(const QString &from, const QString &to) override
    {
        // Temporary ".part" files may still be renamed to their final name. Only the direct rename
        // of a source is refused, which forces a move to copy the bytes and then remove the
        // source.
        if (refuseSourceRenames && !from.endsWith(QLatin1String(".part")))
            return Rename::refused;
        return FileLayer::rename(from, to);
    }
    bool makeFolder(const QString &path) override
    {
        if (refuseFolders) {
            errno = EACCES;
            return false;
        }
        return FileLayer::makeFolder(path);
    }
    bool refuseFolders = false; // no folder can be made, as in a folder that cannot be written

private:
    std::mutex _mutex;
};

class ExtractEngineTest : public ::testing::Test
{
public:
    void SetUp() override { fresh(); }

    // Also called between the rows of ReliabilityTable. The new folder is made first; assigning it
    // then destroys the old QTemporaryDir, which deletes that row's files. lib and out must be set
    // again because they hold paths inside the folder.
    void fresh()
    {
        dir = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(dir->isValid());
        lib = dir->path() + QStringLiteral("/lib");
        out = dir->path() + QStringLiteral("/out");
        QDir().mkpath(lib);
        QDir().mkpath(out);
    }

    // Scans the library as the group does, plans and runs.
    ExtractionReport runGroup(const QList<ExtractionPick> &picks, bool distinct, bool move, FileLayer &layer,
                              bool marks = false, const QString &dest = {}, const QString &title = QStringLiteral("毕业照"))
    {
        // An empty dest means the usual out folder. Passing lib instead puts the output inside the
        // library, which the test of a second run needs.
        const QString root = PickNames::outputRoot(dest.isEmpty() ? out : dest, title);
        LibraryScanOptions options;
        options.srcPath = lib;
        options.group = true;
        // The scan gets the same root that the plan writes to, so both agree on which folder is
        // output.
        options.outputRoot = root;
        for (const ExtractionPick &pick : picks)
            options.names.append(pick.name);
        const LibraryScan scan = PickExtraction::scan(options);
        // The order of the flags differs from runGroup's own: planGroup takes marks before move.
        // The last flag asks for the marks sheet; it is off here, so the output trees compared by
        // the tests hold photos only.
        const ExtractionPlan plan = PickExtraction::planGroup(picks, scan.matches, lib, root, distinct, marks, move, false);
        // Never set, so a run through this helper goes through the whole plan, on the calling
        // thread, before it returns.
        std::atomic_bool cancel{false};
        return PickExtraction::run(plan, layer, cancel, {});
    }

    // Matches what runGroup writes to with its default title and dest. A test that passes another
    // title or dest has to work out its own root.
    QString root() const { return out + QStringLiteral("/已分片-毕业照"); }

    std::unique_ptr<QTemporaryDir> dir;
    QString lib, out;
    FileLayer &real = FileLayer::system();
};

TEST(ExtractNamesTest, ConventionAndStripBack)
{
    struct Row
    {
        const char *file;
        std::optional<QString> tags, remark;
        const char *expected;
    };
    // Blank tags and an empty remark add no mark, but "#!" does have text, so its mark stays as 『』
    // although cleaning leaves nothing in it. Cleaning drops spaces, slashes and the ASCII "!",
    // while the full-width 。 stays.
    const QList<Row> rows = {
        {"123.arw", QStringLiteral("入册"), QStringLiteral("帮我P瘦一点"), "123_『入册』_「帮我P瘦一点」.arw"},
        {"IMG_1.CR2", QStringLiteral("入册,放大!"), QStringLiteral("  帮我P瘦一点  "), "IMG_1_『入册,放大』_「帮我P瘦一点」.CR2"},
        {"a.b.CR2", QStringLiteral("入册"), std::nullopt, "a.b_『入册』.CR2"},
        {"IMG_1.CR2", QStringLiteral("   "), std::nullopt, "IMG_1.CR2"},
        {"IMG_1.CR2", QStringLiteral("#!"), std::nullopt, "IMG_1_『』.CR2"},
        {"IMG_1.CR2", QStringLiteral("入册, 精修"), QStringLiteral(""), "IMG_1_『入册,精修』.CR2"},
        {"x.jpg", std::nullopt, QStringLiteral("a/b\\c 。d"), "x_「abc。d」.jpg"},
    };
    for (const Row &row : rows) {
        const QString name = PickNames::compose(QString::fromUtf8(row.file), row.tags, row.remark);
        EXPECT_EQ(name, QString::fromUtf8(row.expected)) << row.file;
        // Strips the name just composed, so every row also proves the way back: however many marks
        // were added, the original file name returns, including inner dots as in "a.b.CR2".
        EXPECT_EQ(PickNames::strip(name), QString::fromUtf8(row.file)) << row.expected;
    }
    // At most 255 bytes, and never a mark cut inside: the remark is left
    // out whole first, then the tags from the last one, each whole; what
    // was left out is told.
    const QString longRemark(200, QChar(0x5E2E));
    // Each of these characters takes 3 bytes in UTF-8, so this tag is 240 bytes and the remark
    // above 600. "IMG_1_『入册,」" with one such tag, its closing mark and ".CR2" makes
    // 6+3+6+1+240+3+4 = 263 bytes, over the limit of 255.
    const QString longTag(80, QChar(0x7CBE));
    struct Long
    {
        const char *name;
        std::optional<QString> tags, remark;
        const char *expected;
        // Only the start of the note, since the text of the dropped tags follows it.
        const char *note;
    };
    // In the last row the only tag is dropped for its length and the whole mark goes with it,
    // unlike the empty 『』 that "#!" leaves in the rows above.
    const QList<Long> longs = {
        {"long remark", QStringLiteral("入册"), longRemark, "IMG_1_『入册』.CR2", "文件名过长，未写入备注"},
        {"long tags", QStringLiteral("入册,") + longTag + "," + longTag, longRemark, "IMG_1_『入册』.CR2",
         "文件名过长，未写入标签『"},
        {"one tag too long", longRemark, std::nullopt, "IMG_1.CR2", "文件名过长，未写入标签『"},
    };
    for (const Long &row : longs) {
        SCOPED_TRACE(row.name);
        const PickNames::Marked marked = PickNames::composeMarked(QStringLiteral("IMG_1.CR2"), row.tags, row.remark);
        EXPECT_LE(marked.name.toUtf8().size(), 255);
        EXPECT_EQ(marked.name, QString::fromUtf8(row.expected));
        EXPECT_TRUE(marked.note().startsWith(QString::fromUtf8(row.note))) << marked.note().toStdString();
        // Guards against a remark that was emptied to fit while its brackets stayed in the name.
        EXPECT_FALSE(marked.name.contains(QStringLiteral("「」")));
        EXPECT_EQ(PickNames::strip(marked.name), QStringLiteral("IMG_1.CR2"));
    }
    // Even one long tag does not fit beside 入册, so both must be reported, and the note has to name
    // tags and remark in one sentence.
    const PickNames::Marked both =
        PickNames::composeMarked(QStringLiteral("IMG_1.CR2"), QStringLiteral("入册,") + longTag + "," + longTag, longRemark);
    EXPECT_EQ(both.leftOutTags, QStringList({longTag, longTag}));
    EXPECT_TRUE(both.leftOutRemark);
    EXPECT_EQ(both.note(), QStringLiteral("文件名过长，未写入标签『") + longTag + "," + longTag + QStringLiteral("』和备注"));
}

TEST(ExtractNamesTest, StemsKindsAndFolders)
{
    EXPECT_EQ(PickNames::baseName(QStringLiteral("raw/IMG_0001.CR2")), QStringLiteral("IMG_0001"));
    // Only the last extension goes here, while groupStem below reduces the same name to "a". The
    // two must not be swapped when photos are matched by stem.
    EXPECT_EQ(PickNames::baseName(QStringLiteral("a.jpg.jpg")), QStringLiteral("a.jpg"));
    EXPECT_EQ(PickNames::groupStem(QStringLiteral("a.jpg.jpg")), QStringLiteral("a"));
    EXPECT_EQ(PickNames::groupStem(QStringLiteral("noext")), QStringLiteral("noext"));
    // Kind 2 takes the raw files and kind 1 the pictures, whatever the case of the extension.
    EXPECT_TRUE(PickNames::isKind(QStringLiteral("a.cr2"), 2));
    EXPECT_TRUE(PickNames::isKind(QStringLiteral("a.Nef"), 2)); // its upper-case form is listed
    EXPECT_TRUE(PickNames::isKind(QStringLiteral("a.NEF"), 2));
    EXPECT_TRUE(PickNames::isKind(QStringLiteral("a.PNG"), 1));
    EXPECT_FALSE(PickNames::isKind(QStringLiteral("a.jpg"), 2));
    EXPECT_EQ(PickNames::cleanTitle(QStringLiteral("2026 毕业/照!")), QStringLiteral("2026毕业照"));
    // Without a title the folder name has no dash and no suffix.
    EXPECT_EQ(PickNames::outputRoot(QStringLiteral("/d"), std::nullopt), QStringLiteral("/d/已分片"));
    struct Row
    {
        const char *title;
        const char *folder;
    };
    // Names that leave nothing usable fall back to the member's id, here 7. Without that, "."
    // would mean the output folder itself and ".." its parent. "../x" keeps only its harmless
    // part, x.
    const QList<Row> rows = {{"张三", "张三"}, {"../x", "x"}, {"/", "7"}, {".", "7"}, {"..", "7"}, {"", "7"},
                             {"a\\b\tc", "abc"}};
    for (const Row &row : rows)
        EXPECT_EQ(PickNames::memberFolder(QString::fromUtf8(row.title), 7), QString::fromUtf8(row.folder)) << row.title;
    // 300 characters of 3 bytes are 900 bytes, so the name has to be cut to what one folder name
    // can hold.
    EXPECT_LE(PickNames::memberFolder(QString(300, QChar(0x5F20)), 7).toUtf8().size(), 255);
    // Both forms that outputRoot makes must be recognised, with and without a title, because scans
    // use this to leave earlier results out.
    EXPECT_TRUE(PickNames::isOutputFolder(QStringLiteral("已分片")));
    EXPECT_TRUE(PickNames::isOutputFolder(QStringLiteral("已分片-毕业照")));
    EXPECT_FALSE(PickNames::isOutputFolder(QStringLiteral("分片")));
}

TEST_F(ExtractEngineTest, ScansFollowEachToolsRules)
{
    // Each path tests one rule: the case of the stem or the extension, one or two folder levels,
    // another raw type, pictures, a hidden file, and results of earlier runs.
    for (const char *path : {"IMG_0001.CR2", "IMG_0001.ARW", "img_0001.CR2", "a/IMG_0001.cr2", "b/c/IMG_0001.CR2",
                             "IMG_0001.NEF", "IMG_0001.jpg", "IMG_0001.png", ".IMG_0001.CR2", "已分片-毕业照/IMG_0001.CR2",
                             "已分片/IMG_0001.CR2"})
        extractWrite(lib + QLatin1Char('/') + QString::fromUtf8(path), path);
    LibraryScanOptions group;
    group.srcPath = lib;
    // The wanted names end in .JPG while the matches are raw files: only the stem is compared.
    // IMG_9 has no file at all and must come back as unmatched.
    group.names = {QStringLiteral("IMG_0001.JPG"), QStringLiteral("IMG_9.JPG")};
    group.group = true;
    LibraryScan scan = PickExtraction::scan(group);
    // One level of sub-folders, case-sensitive stems, earlier outputs left out.
    EXPECT_EQ(scan.matches, (QStringList{"IMG_0001.ARW", "IMG_0001.CR2", "IMG_0001.NEF", "a/IMG_0001.cr2"}));
    EXPECT_EQ(scan.unmatched, QStringList{"IMG_9.JPG"});
    LibraryScanOptions tool = group;
    // Outside group mode the depth limit falls away, so b/c/IMG_0001.CR2 is found too. The
    // lower-case stem, the hidden file and earlier outputs stay out as before.
    tool.group = false;
    scan = PickExtraction::scan(tool);
    EXPECT_EQ(scan.matches, (QStringList{"IMG_0001.ARW", "IMG_0001.CR2", "IMG_0001.NEF", "a/IMG_0001.cr2", "b/c/IMG_0001.CR2"}));
    // The same scan now returns pictures in place of raw files.
    tool.desType = 1;
    EXPECT_EQ(PickExtraction::scan(tool).matches, (QStringList{"IMG_0001.jpg", "IMG_0001.png"}));
    // A source folder that does not exist gives one unreadable entry and no matches, so the caller
    // can tell it from a folder without matching files.
    tool.srcPath = dir->path() + QStringLiteral("/missing");
    scan = PickExtraction::scan(tool);
    EXPECT_TRUE(scan.matches.isEmpty());
    EXPECT_EQ(scan.unreadable.size(), 1);
}

TEST_F(ExtractEngineTest, GroupPlanPrefersTheMembersFolder)
{
    struct Row
    {
        const char *folder;     // the library's sub-folder beside IMG_1.CR2
        const char *member;
        const char *expected;   // the source the member takes
    };
    // The member's own folder wins. Otherwise the results follow the first match in sorted order:
    // "IMG_1.CR2" sorts before "张三/IMG_1.CR2", so 李四 gets the root file, but "A/IMG_1.CR2" sorts
    // before "IMG_1.CR2", so there 李四 gets the one in A.
    const QList<Row> rows = {{"张三", "张三", "张三/IMG_1.CR2"}, {"张三", "李四", "IMG_1.CR2"}, {"A", "李四", "A/IMG_1.CR2"}};
    for (const Row &row : rows) {
        // A folder of its own for each row, so the sub-folder of an earlier row is not there.
        QTemporaryDir here;
        const QString folder = QString::fromUtf8(row.folder);
        extractWrite(here.path() + QStringLiteral("/IMG_1.CR2"), "root");
        extractWrite(here.path() + QLatin1Char('/') + folder + QStringLiteral("/IMG_1.CR2"), "sub");
        QStringList matches{folder + QStringLiteral("/IMG_1.CR2"), QStringLiteral("IMG_1.CR2")};
        // The planner gets the matches in sorted order, as the scan tests list them. The last two
        // rows depend on this order.
        std::sort(matches.begin(), matches.end());
        const ExtractionPlan plan = PickExtraction::planGroup({extractPick(QStringLiteral("IMG_1.JPG"), QString::fromUtf8(row.member), 3)},
                                                              matches, here.path(), out, true, false, false, false);
        // Must stop the test on failure, because the next lines index the first task.
        ASSERT_EQ(plan.tasks.size(), 1);
        EXPECT_EQ(plan.tasks[0].source, here.path() + QLatin1Char('/') + QString::fromUtf8(row.expected)) << row.member;
        EXPECT_EQ(plan.tasks[0].folder, out + QLatin1Char('/') + QString::fromUtf8(row.member));
    }
    // A pick without a file gets no task; the tool names by the first photo with marks.
    const QList<ExtractionPick> photos = {extractPick(QStringLiteral("IMG_1.jpg"), {}, 0, QStringLiteral(" ")),
                                          extractPick(QStringLiteral("IMG_1.png"), {}, 0, QStringLiteral("入册")),
                                          extractPick(QStringLiteral("IMG_1.jpg"), {}, 0, QStringLiteral("精修"))};
    // All three photos share the stem IMG_1 and so one raw file. The first has only a blank tag,
    // which counts as no marks, so 入册 from the second is used and 精修 from the third is ignored.
    ExtractionPlan plan = PickExtraction::planTool(photos, {QStringLiteral("a/IMG_1.CR2")}, lib, out, true, false, false);
    ASSERT_EQ(plan.tasks.size(), 1);
    EXPECT_EQ(plan.tasks[0].name, QStringLiteral("IMG_1_『入册』.CR2"));
    plan = PickExtraction::planTool(photos, {QStringLiteral("a/IMG_1.CR2")}, lib, out, true, true, false);
    EXPECT_EQ(plan.tasks[0].name, QStringLiteral("IMG_1.CR2")); // a move keeps the library's name
}

// Titles, member names, tags and remarks of any length become names the
// file system takes: every pick is extracted inside the output folder.
TEST_F(ExtractEngineTest, LongTitlesAndOddMemberNamesStillExtractEveryPick)
{
    QList<ExtractionPick> picks;
    // A name of 900 bytes, one made only of dots, and one with a NUL character in the middle,
    // which would end a path early in a C interface.
    const QList<QString> members = {QString(300, QChar(0x5F20)), QStringLiteral("..."),
                                    QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
    for (int i = 0; i < members.size(); ++i) {
        extractWrite(lib + QStringLiteral("/IMG_%1.CR2").arg(i), "raw");
        // Tags and remark are 600 bytes each, so neither fits into a file name. The run must still
        // write the file, without them, and not count it as a failure.
        picks.append(ExtractionPick{QStringLiteral("IMG_%1.JPG").arg(i), QString(200, QChar(0x6807)),
                                    QString(200, QChar(0x6CE8)), members[i], i + 1});
    }
    const QString title(300, QChar(0x6BD5));
    const ExtractionReport report = runGroup(picks, true, false, real, true, {}, title);
    EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(report.written, members.size());
    // Worked out again with the long title; this local hides the fixture's root(), which holds for
    // the default title only.
    const QString root = PickNames::outputRoot(out, title);
    // The shortened title must still be one folder directly below out.
    EXPECT_EQ(QFileInfo(root).absolutePath(), QFileInfo(out).absoluteFilePath());
    // "..." fell back to the id 2, the NUL was dropped to give "ab", and the long name was cut to
    // 85 characters, which at 3 bytes each are exactly 255 bytes.
    EXPECT_EQ(QDir(root).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
              (QStringList{QStringLiteral("2"), QStringLiteral("ab"), QString(85, QChar(0x5F20))}));
}

TEST_F(ExtractEngineTest, WriterNeverReplaces)
{
    const SafeFileWriter writer;
    extractWrite(lib + QStringLiteral("/a.CR2"), "source");
    extractWrite(out + QStringLiteral("/a.CR2"), "other");
    // Copying a.CR2 finds other bytes under the plain name, goes on to a(1).CR2 and finds its own
    // bytes there, so nothing new is written.
    extractWrite(out + QStringLiteral("/a(1).CR2"), "source");
    extractWrite(out + QStringLiteral("/b.CR2"), "other");
    // Other bytes stay and a free name is taken; the same bytes count as done.
    EXPECT_EQ(writer.copy(lib + QStringLiteral("/a.CR2"), out, QStringLiteral("a.CR2")).result, SafeFileWriter::Result::sameBytes);
    const SafeFileWriter::Outcome b = writer.copy(lib + QStringLiteral("/a.CR2"), out, QStringLiteral("b.CR2"));
    EXPECT_EQ(b.result, SafeFileWriter::Result::written);
    // b.CR2 holds other bytes and b(1).CR2 is free, so the search ends at the first number.
    EXPECT_EQ(b.path, out + QStringLiteral("/b(1).CR2"));
    EXPECT_EQ(extractRead(out + QStringLiteral("/b.CR2")), "other");
    EXPECT_EQ(extractRead(out + QStringLiteral("/a.CR2")), "other");
    // A source that is its own target is left alone.
    EXPECT_EQ(writer.copy(lib + QStringLiteral("/a.CR2"), lib, QStringLiteral("a.CR2")).result, SafeFileWriter::Result::self);
    // A move onto itself must not remove the source afterwards, since that would delete the only
    // copy; the read below proves that it stayed.
    EXPECT_EQ(writer.move(lib + QStringLiteral("/a.CR2"), lib, QStringLiteral("a.CR2")).result, SafeFileWriter::Result::self);
    EXPECT_EQ(extractRead(lib + QStringLiteral("/a.CR2")), "source");
    // Bytes made in memory get a free name too; a folder is no source.
    EXPECT_EQ(writer.writeBytes("new", out, QStringLiteral("b.CR2")).path, out + QStringLiteral("/b(2).CR2"));
    QDir().mkpath(lib + QStringLiteral("/x.jpg"));
    EXPECT_FALSE(writer.copy(lib + QStringLiteral("/x.jpg"), out, QStringLiteral("x.jpg")).ok());
    // Without an extension the number goes at the end of the name.
    EXPECT_EQ(SafeFileWriter::numberedName(QStringLiteral("noext"), 3), QStringLiteral("noext(3)"));
    // A writer made to always copy writes a new numbered file even over the
    // same bytes or onto its own source.
    const SafeFileWriter fresh(SafeFileWriter::Existing::alwaysNew);
    // a.CR2 and a(1).CR2 are taken. The default writer would stop at a(1).CR2 because its bytes
    // are the same; this one goes on to a(2).CR2.
    const SafeFileWriter::Outcome again = fresh.copy(lib + QStringLiteral("/a.CR2"), out, QStringLiteral("a.CR2"));
    EXPECT_EQ(again.result, SafeFileWriter::Result::written);
    EXPECT_EQ(again.path, out + QStringLiteral("/a(2).CR2"));
    EXPECT_EQ(extractRead(again.path), "source");
    EXPECT_EQ(fresh.copy(lib + QStringLiteral("/a.CR2"), lib, QStringLiteral("a.CR2")).path, lib + QStringLiteral("/a(1).CR2"));
    EXPECT_EQ(extractRead(lib + QStringLiteral("/a.CR2")), "source");
    // Names that would leave the folder are refused by every entry.
    for (const QString &bad : {QStringLiteral("../a.CR2"), QStringLiteral(".."), QStringLiteral("a\\b.CR2"), QString()}) {
        // The list covers a parent path, "..", a backslash and an empty name. The backslash is
        // refused even where the system would allow it in a file name.
        EXPECT_FALSE(writer.copy(lib + QStringLiteral("/a.CR2"), out, bad).ok()) << bad.toStdString();
        EXPECT_FALSE(writer.writeBytes("x", out, bad).ok()) << bad.toStdString();
    }
    // Nothing temporary is left behind.
    for (const QString &name : QDir(out).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.endsWith(QLatin1String(".part"))) << name.toStdString();
}

TEST_F(ExtractEngineTest, ReliabilityTable)
{
    struct Row
    {
        const char *name;
        // Gets the fixture by reference, which is why its members are public: a test class derived
        // from it could not reach protected members through a base reference.
        std::function<void(ExtractEngineTest &)> check;
    };
    const QList<Row> rows = {
        {"two members pick one file, no member folders", [](ExtractEngineTest &t) {
             extractWrite(t.lib + QStringLiteral("/IMG_1.CR2"), "one");
             const ExtractionReport r = t.runGroup({extractPick("IMG_1.JPG", "张三", 1), extractPick("IMG_1.JPG", "李四", 2)},
                                                   false, false, t.real);
             // Both picks count as done, but they lead to the same source and the same target, so
             // only one file is written.
             EXPECT_EQ(r.done, 2);
             EXPECT_EQ(r.written, 1);
             EXPECT_EQ(extractTree(t.root()).keys(), QStringList{"IMG_1.CR2"});
         }},
        {"a member's file and the library's meet in the root", [](ExtractEngineTest &t) {
             // 张三 takes the file from the folder of that name, 李四 the one in the root. Without
             // member folders both want the name IMG_1.CR2, and since the bytes differ the second
             // gets a number.
             extractWrite(t.lib + QStringLiteral("/IMG_1.CR2"), "root");
             extractWrite(t.lib + QStringLiteral("/张三/IMG_1.CR2"), "zhang");
             const ExtractionReport r = t.runGroup({extractPick("IMG_1.JPG", "张三", 1), extractPick("IMG_1.JPG", "李四", 2)},
                                                   false, false, t.real);
             EXPECT_EQ(r.done, 2);
             EXPECT_EQ(extractRead(t.root() + QStringLiteral("/IMG_1.CR2")), "zhang");
             EXPECT_EQ(extractRead(t.root() + QStringLiteral("/IMG_1(1).CR2")), "root");
         }},
        {"a second run after a move into the library", [](ExtractEngineTest &t) {
             extractWrite(t.lib + QStringLiteral("/IMG_1.CR2"), "one");
             const QList<ExtractionPick> picks{extractPick("IMG_1.JPG", "张三", 1)};
             // The library is also the destination, so the output folder lies inside the folder
             // that is scanned.
             EXPECT_EQ(t.runGroup(picks, true, true, t.real, false, t.lib).done, 1);
             const QString moved = t.lib + QStringLiteral("/已分片-毕业照/张三/IMG_1.CR2");
             EXPECT_EQ(extractRead(moved), "one");
             const ExtractionReport second = t.runGroup(picks, true, true, t.real, false, t.lib);
             // The moved file is now below the output folder, which the scan leaves out. Otherwise
             // the second run would pick up its own result and move it again.
             EXPECT_EQ(second.total, 0);
             EXPECT_EQ(extractRead(moved), "one");
             EXPECT_EQ(extractTree(t.lib).size(), 1);
         }},
        {"targets taken by other and by the same bytes", [](ExtractEngineTest &t) {
             extractWrite(t.lib + QStringLiteral("/IMG_1.CR2"), "one");
             extractWrite(t.lib + QStringLiteral("/IMG_2.CR2"), "two");
             extractWrite(t.root() + QStringLiteral("/IMG_1.CR2"), "theirs");
             extractWrite(t.root() + QStringLiteral("/IMG_2.CR2"), "two");
             const ExtractionReport r = t.runGroup({extractPick("IMG_1.JPG", "a", 1), extractPick("IMG_2.JPG", "a", 1)},
                                                   false, false, t.real);
             EXPECT_EQ(r.done, 2);
             // IMG_2.CR2 is already there with the same bytes: it counts as done and as same, and
             // no copy is added. The tree then holds the two earlier files and IMG_1(1).CR2.
             EXPECT_EQ(r.same, 1);
             EXPECT_EQ(extractRead(t.root() + QStringLiteral("/IMG_1.CR2")), "theirs");
             EXPECT_EQ(extractRead(t.root() + QStringLiteral("/IMG_1(1).CR2")), "one");
             EXPECT_EQ(extractTree(t.root()).size(), 3);
         }},
        {"a source vanishes and another is unreadable mid-run", [](ExtractEngineTest &t) {
             for (const char *name : {"IMG_1.CR2", "IMG_2.CR2", "IMG_3.CR2"})
                 extractWrite(t.lib + QLatin1Char('/') + QLatin1String(name), name);
             ExtractFaultyLayer layer;
             layer.unreadable = {QStringLiteral("IMG_2.CR2")};
             layer.hookName = QStringLiteral("IMG_1.CR2");
             // Deletes the source just before it is opened, after scan and plan have already
             // counted on it.
             layer.hook = [](const QString &path) { QFile::remove(path); };
             const ExtractionReport r = t.runGroup({extractPick("IMG_1.JPG", "a", 1), extractPick("IMG_2.JPG", "a", 1),
                                                    extractPick("IMG_3.JPG", "a", 1)},
                                                   false, false, layer);
             EXPECT_EQ(r.done, 1);
             // Each lost file is reported, and the run still goes on to IMG_3.CR2.
             EXPECT_EQ(r.failures.size(), 2);
             EXPECT_EQ(extractTree(t.root()).keys(), QStringList{"IMG_3.CR2"});
             EXPECT_EQ(extractRead(t.lib + QStringLiteral("/IMG_2.CR2")), "IMG_2.CR2");
         }},
        {"no space left while moving across volumes", [](ExtractEngineTest &t) {
             extractWrite(t.lib + QStringLiteral("/IMG_1.CR2"), QByteArray(3 << 20, 'x'));
             extractWrite(t.lib + QStringLiteral("/IMG_2.CR2"), QByteArray(10, 'y'));
             const auto before = extractTree(t.lib);
             ExtractFaultyLayer layer;
             // Room for 1048581 bytes. IMG_2.CR2 is picked first and uses 10 of them; IMG_1.CR2
             // with 3145728 bytes then runs out of space partway. In the other order neither file
             // would fit.
             layer.spaceLeft = (1 << 20) + 5;
             // Without this the move could be a plain rename, which writes no bytes and would
             // never meet the budget.
             layer.refuseSourceRenames = true;
             const ExtractionReport r = t.runGroup({extractPick("IMG_2.JPG", "a", 1), extractPick("IMG_1.JPG", "a", 1)},
                                                   false, true, layer);
             EXPECT_EQ(r.done, 1);
             EXPECT_EQ(r.failures.size(), 1);
             // The source may only go once its copy is complete, so the file that failed is still
             // whole in the library.
             EXPECT_EQ(extractTree(t.lib).value("IMG_1.CR2"), before.value("IMG_1.CR2"));
             EXPECT_FALSE(QFileInfo::exists(t.lib + QStringLiteral("/IMG_2.CR2")));
             EXPECT_EQ(extractTree(t.root()).keys(), QStringList{"IMG_2.CR2"}); // no partial file, no temporary one
         }},
        {"one file, two picks, move", [](ExtractEngineTest &t) {
             extractWrite(t.lib + QStringLiteral("/IMG_1.CR2"), "one");
             ExtractFaultyLayer layer;
             // Both targets then have to be copied from one source, which must stay until the
             // second copy is done. It is removed once, hence the count of 1 for two finished
             // picks.
             layer.refuseSourceRenames = true;
             const ExtractionReport r = t.runGroup({extractPick("IMG_1.JPG", "张三", 1), extractPick("IMG_1.JPG", "李四", 2)},
                                                   true, true, layer);
             EXPECT_EQ(r.done, 2);
             EXPECT_EQ(r.removed, 1);
             EXPECT_EQ(extractRead(t.root() + QStringLiteral("/张三/IMG_1.CR2")), "one");
             EXPECT_EQ(extractRead(t.root() + QStringLiteral("/李四/IMG_1.CR2")), "one");
             EXPECT_FALSE(QFileInfo::exists(t.lib + QStringLiteral("/IMG_1.CR2")));
         }},
        {"members named ../x, / and .", [](ExtractEngineTest &t) {
             extractWrite(t.lib + QStringLiteral("/IMG_1.CR2"), "one");
             const ExtractionReport r = t.runGroup({extractPick("IMG_1.JPG", "../x", 1), extractPick("IMG_1.JPG", "/", 2),
                                                    extractPick("IMG_1.JPG", ".", 3)},
                                                   true, false, t.real);
             EXPECT_EQ(r.done, 3);
             // "../x" becomes x, while "/" and "." have nothing left and use the ids 2 and 3.
             EXPECT_EQ(extractTree(t.root()).keys(), (QStringList{"2/IMG_1.CR2", "3/IMG_1.CR2", "x/IMG_1.CR2"}));
             // Counts below out, not just the output root, so a file that ended up beside the root
             // would show.
             EXPECT_EQ(extractTree(t.out).size(), 3);
         }},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Every row writes names like IMG_1.CR2, so each needs empty folders; leftovers would
        // change the numbering and the counts.
        fresh();
        row.check(*this);
    }
}

TEST_F(ExtractEngineTest, AnOutputThatCannotBeWrittenFailsEveryFileByName)
{
    for (const char *name : {"IMG_1.CR2", "IMG_2.CR2", "IMG_3.CR2"})
        extractWrite(lib + QLatin1Char('/') + QLatin1String(name), name);
    const QList<ExtractionPick> picks{extractPick("IMG_1.JPG", "a", 1), extractPick("IMG_2.JPG", "a", 1),
                                      extractPick("IMG_3.JPG", "b", 2)};
    struct Row
    {
        const char *name;
        bool readOnlyDisk; // else the layer refuses to make folders
        const char *why;
    };
    const Row rows[] = {{"folders refused", false, "文件夹无法写入"}, {"read-only disk", true, "文件夹无法写入"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        test::SmallDisk disk(64 * 1024, test::SmallDisk::Kind::readOnly);
        // GTEST_SKIP returns from the whole test, not just from this row, so the row that needs no
        // mount comes first.
        if (row.readOnlyDisk && !disk.ok())
            GTEST_SKIP() << "mounting a small disk needs root";
        ExtractFaultyLayer layer;
        layer.refuseFolders = !row.readOnlyDisk;
        // An empty path makes runGroup use out, where the layer refuses the folders; the other row
        // writes to the read-only disk through a layer that refuses nothing.
        const ExtractionReport r = runGroup(picks, true, false, layer, false, row.readOnlyDisk ? disk.path() : QString());
        EXPECT_EQ(r.total, 3);
        EXPECT_EQ(r.done, 0);
        const QString why = QStringLiteral("：") + QString::fromUtf8(row.why);
        // One line for each file, in plan order, built from the name, a full-width colon and the
        // reason, even though all three share one cause.
        EXPECT_EQ(r.failures, (QStringList{"IMG_1.CR2" + why, "IMG_2.CR2" + why, "IMG_3.CR2" + why}));
        EXPECT_EQ(FilterBaseController::runOutcomeText(r), QStringLiteral("分片失败，3个文件未能分片"));
    }
    // A run in part: both counts, and no "完成" while a file failed.
    ExtractionReport part;
    part.done = 2;
    part.failures = {QStringLiteral("IMG_3.CR2：磁盘空间不足")};
    EXPECT_EQ(FilterBaseController::runOutcomeText(part), QStringLiteral("已分片2个文件，1个文件未能分片"));
    part.failures.clear();
    // A note is not a failure: the text says the run is complete but adds how many items were not
    // done as asked.
    part.notes = {QStringLiteral("IMG_2.CR2：文件名过长，未写入备注")};
    EXPECT_EQ(FilterBaseController::runOutcomeText(part), QStringLiteral("已完成分片2个文件，1项未按要求完成"));
    // Each file was written with its own name as content, so the name serves as the expected
    // bytes.
    for (const char *name : {"IMG_1.CR2", "IMG_2.CR2", "IMG_3.CR2"})
        EXPECT_EQ(extractRead(lib + QLatin1Char('/') + QLatin1String(name)), name) << "the library stays whole";
}

TEST_F(ExtractEngineTest, MarksSheetReadsBack)
{
    extractWrite(lib + QStringLiteral("/IMG_1.CR2"), "one");
    // The remark is 140 characters of 3 bytes, 420 in all, too long for a file name but not for
    // the sheet.
    const QList<ExtractionPick> picks = {extractPick("IMG_1.JPG", "张三", 1, QStringLiteral("入册!"), QString(140, QChar(0x597D))),
                                         extractPick("IMG_2.JPG", "李四", 2),
                                         extractPick("IMG_3.JPG", "李四", 2, QString(), std::nullopt)};
    // Only IMG_1 has a matching file, so one task is planned for three picks. The last flag asks
    // for the sheet.
    const ExtractionPlan plan = PickExtraction::planGroup(picks, {QStringLiteral("IMG_1.CR2")}, lib, root(), false, true, false, true);
    std::atomic_bool cancel{false};
    const ExtractionReport report = PickExtraction::run(plan, real, cancel, {});
    EXPECT_EQ(report.done, 1);
    const QString marked = PickNames::compose(QStringLiteral("IMG_1.CR2"), picks[0].tags, picks[0].remark);
    // The remark does not fit the name: left out whole, and told.
    EXPECT_EQ(marked, QStringLiteral("IMG_1_『入册』.CR2")) << marked.toStdString();
    EXPECT_TRUE(report.notes.contains(QStringLiteral("IMG_1.CR2：文件名过长，未写入备注"))) << report.notes.join("|").toStdString();
    EXPECT_TRUE(QFileInfo::exists(root() + QLatin1Char('/') + marked));
    const XlsxReader::Book book = XlsxReader::read(extractRead(root() + QStringLiteral("/标记与备注.xlsx")), {});
    ASSERT_EQ(book.sheets.size(), 1);
    const auto &rows = book.sheets[0].rows;
    // IMG_2 has neither tags nor remark and gets no row. IMG_3 has no file, but its tag text is
    // set, if empty, so it is listed.
    ASSERT_EQ(rows.size(), 3); // the header, the pick with marks, the pick with an empty tag text
    QStringList texts;
    for (const auto &row : rows)
        for (const auto &cell : row.cells)
            texts << cell.value;
    // Header and first pick fill four cells each, indexes 0 to 7, so the last pick starts at 8
    // with the member and has its file name at 9.
    EXPECT_EQ(texts.mid(0, 6), (QStringList{"项目名", "文件名", "标记", "备注", "张三", "IMG_1.JPG"}));
    // The sheet keeps the tag as typed, with the "!" that the file name loses, and the full remark
    // that did not fit there.
    EXPECT_EQ(texts.mid(6, 3), (QStringList{"入册!", QString(140, QChar(0x597D)), "李四"}));
    EXPECT_EQ(texts.value(9), QStringLiteral("IMG_3.JPG"));
}

TEST_F(ExtractEngineTest, QuitStopsBetweenFilesAndLeavesNoTemporaryFile)
{
    // name[4] is the digit, so each file is 2 MiB of its own number.
    for (const char *name : {"IMG_1.CR2", "IMG_2.CR2", "IMG_3.CR2"})
        extractWrite(lib + QLatin1Char('/') + QLatin1String(name), QByteArray(2 << 20, name[4]));
    const ExtractionPlan plan = PickExtraction::planGroup(
        {extractPick("IMG_1.JPG", "a", 1), extractPick("IMG_2.JPG", "a", 1), extractPick("IMG_3.JPG", "a", 1)},
        {QStringLiteral("IMG_1.CR2"), QStringLiteral("IMG_2.CR2"), QStringLiteral("IMG_3.CR2")}, lib, root(), false, false,
        false, true);
    ExtractFaultyLayer layer;
    // reached tells the test that the worker is about to open IMG_2.CR2, and go holds it there. go
    // is released once, so a second opening of that file would block the worker.
    QSemaphore reached, go;
    layer.hookName = QStringLiteral("IMG_2.CR2");
    // The hook refers to the local semaphores, and the run uses the local layer, so all of them
    // must outlive the worker. Waiting for finished below ensures that.
    layer.hook = [&](const QString &) {
        reached.release();
        go.acquire();
    };
    ExtractionRun *run = ExtractionRun::start(plan, &layer);
    QSignalSpy finished(run, &ExtractionRun::finished);
    // The time limit turns a run that never gets to IMG_2.CR2 into a failed test where a plain
    // acquire would hang.
    ASSERT_TRUE(reached.tryAcquire(1, 5000));
    // The stop must be asked for before the worker is let go; the other way round it could already
    // have begun IMG_3.CR2.
    run->requestStop();
    go.release();
    ASSERT_TRUE(finished.wait(5000));
    // The run ended after the file it was writing; the sheet is not written either.
    EXPECT_EQ(extractTree(root()).keys(), (QStringList{"IMG_1.CR2", "IMG_2.CR2"}));
}

TEST_F(ExtractEngineTest, RunEndsOnItsOwnAndReportsProgress)
{
    extractWrite(lib + QStringLiteral("/IMG_1.CR2"), "one");
    extractWrite(lib + QStringLiteral("/IMG_2.CR2"), "two");
    // No photos are given, so there are no marks, but each match still becomes a task. The second
    // flag makes it a move.
    const ExtractionPlan plan = PickExtraction::planTool({}, {QStringLiteral("IMG_1.CR2"), QStringLiteral("IMG_2.CR2")}, lib,
                                                         PickNames::outputRoot(out, std::nullopt), false, true, false);
    ExtractionRun *run = ExtractionRun::start(plan);
    QSignalSpy progress(run, &ExtractionRun::progress);
    QSignalSpy finished(run, &ExtractionRun::finished);
    ExtractionReport report;
    // Fetches the report inside the handler, while the run is sending the signal; the test does
    // not use run after the wait.
    QObject::connect(run, &ExtractionRun::finished, run, [&] { report = run->report(); });
    ASSERT_TRUE(finished.wait(5000));
    EXPECT_EQ(report.done, 2);
    EXPECT_EQ(report.removed, 2);
    // One signal for each file, and the first argument of the last one is the number of files
    // finished.
    EXPECT_EQ(progress.size(), 2);
    EXPECT_EQ(progress.last().at(0).toInt(), 2);
    EXPECT_EQ(extractTree(out + QStringLiteral("/已分片")).size(), 2);
    // After a move of both files, nothing may remain in the library.
    EXPECT_TRUE(extractTree(lib).isEmpty());
}

} // namespace
} // namespace vantrel
