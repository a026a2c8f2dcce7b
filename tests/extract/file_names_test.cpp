// Names from the backend and from users become file and folder names that
// the file system takes, inside the chosen folder: the extraction's output
// and member folders, the exports' and the code cards' names.
#include "controller/photo/pick_export.h"
#include "controller/project_group/group_qrcode_controller.h"
#include "controller/project_group/project_group_detail_controller.h"
#include "page/combo/showcase_code_dialog.h"
#include "page/project/qr_dialog.h"
#include "page/project_group/group_qr_dialogs.h"
#include "utils/file/file_names.h"
#include "utils/file/pick_extraction.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>

namespace vantrel {
namespace {

// Each row gives fit a stem, a tail and a fallback. Slashes, backslashes, control characters and
// leading dots or spaces go from the stem, and a stem left empty gives way to the fallback: "..."
// with "7" and ".png" becomes "7.png". Only the stem is shortened when the name is too long. With
// neither stem nor fallback the tail loses its leading dot, and with nothing at all the name is
// "_".
TEST(FileNamesTest, FitCleansAndKeepsTheTailWhole)
{
    // Three bytes each in UTF-8, so 79 of them fit beside the 18 bytes of "_1765000000000.txt": 79
    // * 3 + 18 = 255.
    const QString cjk(300, QChar(0x5F71));
    // Each is two QChars and four bytes: 62 with ".png" make 252 bytes and a 63rd would make 256,
    // so the name has to end short of the limit.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80").repeated(100);
    // A letter of one byte and an accent of two: 85 pairs fill 255 bytes exactly.
    const QString accented = QStringLiteral("e\u0301").repeated(200);
    const struct
    {
        QString stem, tail, fallback, expected;
    } rows[] = {
        {QStringLiteral("a/b\\c"), QStringLiteral(".png"), {}, QStringLiteral("abc.png")},
        {QStringLiteral("..x"), {}, {}, QStringLiteral("x")},
        {QStringLiteral(" . .x"), QStringLiteral(".txt"), {}, QStringLiteral("x.txt")},
        {QStringLiteral("a") + QChar(0) + QStringLiteral("b\nc"), QStringLiteral(".txt"), {}, QStringLiteral("abc.txt")},
        {QStringLiteral("..."), QStringLiteral(".png"), QStringLiteral("7"), QStringLiteral("7.png")},
        {QStringLiteral(".."), {}, QStringLiteral("7"), QStringLiteral("7")},
        {{}, QStringLiteral("_1.txt"), {}, QStringLiteral("_1.txt")},
        {{}, QStringLiteral(".png"), {}, QStringLiteral("png")},
        {{}, {}, {}, QStringLiteral("_")},
        {cjk, QStringLiteral("_1765000000000.txt"), {}, QString(79, QChar(0x5F71)) + QStringLiteral("_1765000000000.txt")},
        {QString(300, QLatin1Char('a')), QStringLiteral("(1).png"), {}, QString(248, QLatin1Char('a')) + QStringLiteral("(1).png")},
        // Cut between whole characters: no half of a surrogate pair, no
        // accent without its letter.
        {emoji, QStringLiteral(".png"), {}, QString::fromUtf8("\xF0\x9F\x98\x80").repeated(62) + QStringLiteral(".png")},
        {accented, {}, {}, QStringLiteral("e\u0301").repeated(85)},
    };
    for (const auto &row : rows) {
        const QString name = FileNames::fit(row.stem, row.tail, row.fallback);
        EXPECT_EQ(name, row.expected) << row.stem.left(20).toStdString();
        EXPECT_LE(name.toUtf8().size(), FileNames::kMaxBytes);
        // The helper's count has to match the real encoding, surrogate pairs included, where two
        // QChars give four bytes.
        EXPECT_EQ(FileNames::utf8Bytes(name), name.toUtf8().size());
    }
}

// Every naming site, each given the table of titles: the name is taken by
// the file system and the file lands in the chosen folder.
TEST(FileNamesTest, EveryExportCodeCardAndFolderWritesInsideTheChosenFolder)
{
    // The first title is 900 bytes long though it has only 300 QChars; the others are hidden,
    // climb out of the folder, hold a NUL, or have nothing left once cleaned.
    const QList<QString> titles = {
        QString(300, QChar(0x6BD5)),
        QString(300, QLatin1Char('g')),
        QStringLiteral("....hidden"),
        QStringLiteral(".."),
        QStringLiteral("."),
        QStringLiteral("毕业") + QChar(0) + QStringLiteral("照"),
        QStringLiteral("../../../x"),
        QStringLiteral("\t\n"),
        QString(),
    };
    const qint64 ms = 1765000000000;
    using Site = std::function<QString(const QString &title)>;
    // For the second card the first one's name is passed as already taken, which is what brings
    // out the "(1)" before ".png".
    const auto memberCard = [](const QString &title, bool second) {
        Project member;
        member.id = 7;
        member.title = title;
        const QString first = GroupQrcodeController::fileNameFor(member, {});
        return second ? GroupQrcodeController::fileNameFor(member, {first}) : first;
    };
    const struct
    {
        const char *name;
        Site site;
        QString tail; // what the name always ends with
        // Rows that leave this out are written as files.
        bool folder = false;
    } sites[] = {
        {"pick export (spreadsheet)", [&](const QString &t) { return PickExport::fileName(t, ms, PickExport::Kind::excel); },
         QStringLiteral("_1765000000000.xlsx")},
        {"pick export (text)", [&](const QString &t) { return PickExport::fileName(t, ms, PickExport::Kind::txt); },
         QStringLiteral("_1765000000000.txt")},
        {"group spreadsheet",
         [&](const QString &t) { return ProjectGroupDetailController::suggestedExportName(t, ms); },
         QStringLiteral("-1765000000000.xlsx")},
        {"portfolio code card", [](const QString &t) { return ShowcaseCodeDialog::fileName(true, t); },
         QStringLiteral(".png")},
        {"combo code card", [](const QString &t) { return ShowcaseCodeDialog::fileName(false, t); }, QStringLiteral(".png")},
        {"project code card", [](const QString &t) { return QrDialog::fileNameFor(t); }, QStringLiteral(".png")},
        {"naming code card", [](const QString &t) { return GroupAssistNameQrcodeDialog::fileNameFor(t); },
         QStringLiteral(".png")},
        {"member code card", [&](const QString &t) { return memberCard(t, false); }, QStringLiteral(".png")},
        {"member code card, the second of its name", [&](const QString &t) { return memberCard(t, true); },
         QStringLiteral("(1).png")},
        {"extraction folder", [](const QString &t) { return PickNames::fileName(PickNames::outputRoot(QStringLiteral("/d"), t)); },
         {}, true},
        {"member folder", [](const QString &t) { return PickNames::memberFolder(t, 7); }, {}, true},
    };
    QTemporaryDir chosen;
    ASSERT_TRUE(chosen.isValid());
    for (const auto &site : sites) {
        for (const QString &title : titles) {
            SCOPED_TRACE(std::string(site.name) + " of " + title.left(12).toStdString());
            const QString name = site.site(title);
            EXPECT_FALSE(name.isEmpty());
            // This also rules out "." and "..", which would name the chosen folder itself or its
            // parent.
            EXPECT_FALSE(name.startsWith(QLatin1Char('.')));
            EXPECT_FALSE(name.contains(QLatin1Char('/')) || name.contains(QChar(0)));
            EXPECT_LE(name.toUtf8().size(), FileNames::kMaxBytes);
            // Folder rows have an empty tail and pass here with any name. For a code card, a title
            // that cleans to nothing still needs something before ".png", as the name may not
            // start with the dot.
            EXPECT_TRUE(name.endsWith(site.tail)) << name.toStdString();
            const QString path = chosen.path() + QLatin1Char('/') + name;
            if (site.folder) {
                // mkdir makes one level only and fails when the folder exists, so the name must be
                // a single new path component.
                EXPECT_TRUE(QDir().mkdir(path)) << name.toStdString();
            } else {
                QFile file(path);
                EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
            }
            // The listing holds direct children only and leaves out hidden entries, so a name that
            // landed elsewhere, was altered on the way or became hidden is not found.
            EXPECT_TRUE(QDir(chosen.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).contains(name));
            // Different titles can give the same name, and a folder left from the one before would
            // make the next mkdir fail. The first call does nothing to a plain file, the second
            // removes it.
            QDir(path).removeRecursively();
            QFile::remove(path);
        }
    }
}

} // namespace
} // namespace vantrel
