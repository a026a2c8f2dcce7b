// The installed application: `cmake --install` of this build into a staging
// folder (DESTDIR) with the /usr prefix the package uses, then the files a
// desktop reads checked with its own validators, and the installed program
// started to its painted login page.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "build_config.h"
#include "page/setting/app_logo.h"
#include "support/wait.h"

#include <memory>

namespace {

const QString kPrefix = QStringLiteral("/usr");
const QString kAppId = QString::fromUtf8(vantrel::build::kAppId);

QString buildDir() { return QDir::cleanPath(QStringLiteral(VANTREL_TEST_OUTPUT_DIR "/..")); }

struct Ran
{
    bool finished = false;
    int exitCode = -1;
    QString output;
};

// Runs a program to its end (with a bound) and collects what it printed.
Ran runToEnd(const QString &program, const QStringList &arguments,
             const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Ran ran;
    ran.finished = process.waitForStarted(30000) && process.waitForFinished(300000);
    ran.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    ran.output = QString::fromLocal8Bit(process.readAll());
    return ran;
}

// The keys of a desktop entry's [Desktop Entry] group.
QHash<QString, QString> desktopEntryKeys(const QString &path)
{
    QHash<QString, QString> keys;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return keys;
    QString group;
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            group = line.trimmed();
        else if (group == QLatin1String("[Desktop Entry]") && line.contains(QLatin1Char('=')))
            keys.insert(line.section(QLatin1Char('='), 0, 0).trimmed(), line.section(QLatin1Char('='), 1).trimmed());
    }
    return keys;
}

// Every file below `root` with its size: what a run may not change.
QStringList treeOf(const QString &root)
{
    QStringList files;
    QDirIterator it(root, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        it.next();
        files << QStringLiteral("%1 %2").arg(it.filePath()).arg(it.fileInfo().size());
    }
    files.sort();
    return files;
}

class InstallTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_stage = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(s_stage->isValid());
        const QString cmake = QStandardPaths::findExecutable(QStringLiteral("cmake"));
        ASSERT_FALSE(cmake.isEmpty()) << "cmake is not on the PATH";
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DESTDIR"), s_stage->path());
        const Ran install = runToEnd(cmake, {QStringLiteral("--install"), buildDir(), QStringLiteral("--prefix"), kPrefix}, env);
        ASSERT_TRUE(install.finished && install.exitCode == 0) << install.output.toStdString();
        s_installed = true;
    }

    static void TearDownTestSuite() { s_stage.reset(); }

    void SetUp() override { ASSERT_TRUE(s_installed) << "the install failed"; }

    // An installed file's path: `path` below the prefix.
    static QString installed(const QString &path) { return s_stage->path() + kPrefix + QLatin1Char('/') + path; }
    static QString desktopEntry() { return installed(QStringLiteral("share/applications/%1.desktop").arg(kAppId)); }
    static QString metainfo() { return installed(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId)); }

    static inline std::unique_ptr<QTemporaryDir> s_stage;
    static inline bool s_installed = false;
};

TEST_F(InstallTest, PutsEachFileWhereTheDesktopLooksForIt)
{
    const QStringList expected = {
        QStringLiteral("bin/vantrel"),
        QStringLiteral("bin/vantrel-standin"),
        QStringLiteral("share/applications/%1.desktop").arg(kAppId),
        QStringLiteral("share/metainfo/%1.metainfo.xml").arg(kAppId),
        QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId),
        QStringLiteral("share/doc/vantrel/copyright"),
        QStringLiteral("share/doc/vantrel/changelog.gz"),
        QStringLiteral("share/doc/vantrel-standin/copyright"),
        QStringLiteral("share/man/man1/vantrel.1.gz"),
        QStringLiteral("share/man/man1/vantrel-standin.1.gz"),
    };
    for (const QString &path : expected)
        EXPECT_TRUE(QFileInfo(installed(path)).isFile()) << path.toStdString();
    for (const QString &program : {QStringLiteral("bin/vantrel"), QStringLiteral("bin/vantrel-standin")})
        EXPECT_TRUE(QFileInfo(installed(program)).isExecutable()) << program.toStdString();
    // The program holds the whole application: no library of its own is installed.
    const QStringList libraries = treeOf(installed(QStringLiteral("lib")));
    EXPECT_TRUE(libraries.isEmpty()) << libraries.join(QLatin1Char('\n')).toStdString();
}

// Each PNG of the theme is the application's icon (the one the screens and
// the window paint) rendered at that size.
TEST_F(InstallTest, IconsAreTheApplicationIconAtEachThemeSize)
{
    QFile resource(QStringLiteral(":/assets/icon/vantrel.svg"));
    ASSERT_TRUE(resource.open(QIODevice::ReadOnly));
    QFile scalable(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(kAppId)));
    ASSERT_TRUE(scalable.open(QIODevice::ReadOnly));
    EXPECT_EQ(scalable.readAll(), resource.readAll());

    QSvgRenderer icon(QStringLiteral(":/assets/icon/vantrel.svg"));
    ASSERT_TRUE(icon.isValid());
    for (const int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const QString file = installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId));
        QImage png(file);
        ASSERT_FALSE(png.isNull()) << file.toStdString();
        ASSERT_EQ(png.size(), QSize(size, size));
        QImage painted(size, size, QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        {
            QPainter p(&painted);
            p.setRenderHint(QPainter::Antialiasing);
            icon.render(&p, QRectF(0, 0, size, size));
        }
        EXPECT_EQ(png.convertToFormat(QImage::Format_ARGB32), painted.convertToFormat(QImage::Format_ARGB32));
        // Rounded corners: the very corner is see-through, the middle of an edge is not.
        EXPECT_EQ(qAlpha(png.pixel(0, 0)), 0);
        EXPECT_EQ(qAlpha(png.pixel(size / 2, 0)), 255);
    }
}

// The logo the screens paint (the version dialog's) is the icon the launcher shows.
TEST_F(InstallTest, ScreensPaintTheLauncherIconAsTheirLogo)
{
    for (const int size : {48, 128}) {
        SCOPED_TRACE(size);
        QImage launcher(installed(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(kAppId)));
        ASSERT_EQ(launcher.size(), QSize(size, size));
        vantrel::AppLogo logo(size, 0);
        const QImage painted = logo.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        ASSERT_EQ(painted.size(), QSize(size, size));
        // The middle of the picture: the corners are the icon's own, see-through
        // in the file and the widget's background on the screen.
        const QRect middle(size / 4, size / 4, size / 2, size / 2);
        EXPECT_EQ(painted.copy(middle), launcher.convertToFormat(QImage::Format_ARGB32).copy(middle));
    }
}

TEST_F(InstallTest, DesktopEntryAndMetainfoPassTheDesktopsValidators)
{
    struct Validator
    {
        QString program;
        QStringList arguments;
    };
    const Validator validators[] = {
        {QStringLiteral("desktop-file-validate"), {desktopEntry()}},
        {QStringLiteral("appstreamcli"), {QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo()}},
    };
    for (const Validator &validator : validators) {
        SCOPED_TRACE(validator.program.toStdString());
        const QString program = QStandardPaths::findExecutable(validator.program);
        ASSERT_FALSE(program.isEmpty()) << "not installed (scripts/setup installs it)";
        const Ran ran = runToEnd(program, validator.arguments);
        ASSERT_TRUE(ran.finished);
        EXPECT_EQ(ran.exitCode, 0) << ran.output.toStdString();
        // desktop-file-validate prints its warnings and errors and nothing else.
        if (validator.program == QLatin1String("desktop-file-validate")) {
            EXPECT_EQ(ran.output.trimmed().toStdString(), "");
        }
    }
}

// The three files name each other: the entry starts the installed program
// with the installed icon, and the metainfo describes that entry and this version.
TEST_F(InstallTest, DesktopEntryAndMetainfoNameTheInstalledProgramIconAndVersion)
{
    const QHash<QString, QString> entry = desktopEntryKeys(desktopEntry());
    EXPECT_EQ(entry.value(QStringLiteral("Name")), QStringLiteral("Vantrel"));
    const QString exec = entry.value(QStringLiteral("Exec"));
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("bin/") + exec.section(QLatin1Char(' '), 0, 0))).isExecutable())
        << exec.toStdString();
    const QString iconName = entry.value(QStringLiteral("Icon"));
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(iconName))).isFile())
        << iconName.toStdString();
    EXPECT_TRUE(QFileInfo(installed(QStringLiteral("share/icons/hicolor/48x48/apps/%1.png").arg(iconName))).isFile())
        << iconName.toStdString();

    QFile file(metainfo());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString xml = QString::fromUtf8(file.readAll());
    const auto first = [&](const QString &pattern) {
        return QRegularExpression(pattern).match(xml).captured(1);
    };
    EXPECT_EQ(first(QStringLiteral("<id>([^<]*)</id>")), kAppId);
    EXPECT_EQ(first(QStringLiteral("<launchable type=\"desktop-id\">([^<]*)</launchable>")),
              QFileInfo(desktopEntry()).fileName());
    EXPECT_EQ(first(QStringLiteral("<release version=\"([^\"]*)\"")), QString::fromUtf8(vantrel::build::kVersionName));
    EXPECT_EQ(first(QStringLiteral("<binary>([^<]*)</binary>")), exec.section(QLatin1Char(' '), 0, 0));
}

// The installed program runs from the staging folder alone, with the whole
// application, its pictures and texts compiled in; it paints its login page and
// writes only under the user's folders.
TEST_F(InstallTest, InstalledProgramPaintsItsLoginPageAndWritesOnlyUnderTheUsersFolders)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    env.insert(QStringLiteral("VANTREL_REPORT_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("HOME"), home.path());
    env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
    env.remove(QStringLiteral("LD_LIBRARY_PATH"));
    if (!env.contains(QStringLiteral("LSAN_OPTIONS")))
        env.insert(QStringLiteral("LSAN_OPTIONS"), QStringLiteral("suppressions=" VANTREL_SOURCE_DIR "/scripts/lsan.supp"));
    const QStringList before = treeOf(s_stage->path());

    QProcess program;
    program.setProcessEnvironment(env);
    // Started from a folder of its own, so a file written to the working folder shows.
    program.setWorkingDirectory(home.path());
    program.start(installed(QStringLiteral("bin/vantrel")), {});
    ASSERT_TRUE(program.waitForStarted(30000));
    QByteArray output;
    QObject::connect(&program, &QProcess::readyReadStandardOutput, [&] { output += program.readAllStandardOutput(); });
    const bool painted = vantrel::test::waitUntil(
        [&] { return output.contains("painted login ") || program.state() == QProcess::NotRunning; }, 120000);
    ASSERT_TRUE(painted && program.state() == QProcess::Running)
        << "the installed program never painted its login page\n" << output.toStdString()
        << program.readAllStandardError().toStdString();

    QFile maps(QStringLiteral("/proc/%1/maps").arg(program.processId()));
    ASSERT_TRUE(maps.open(QIODevice::ReadOnly));
    const QString mapped = QString::fromUtf8(maps.readAll());
    // The program holds the application itself: it maps no application
    // library, neither one of the build nor one installed elsewhere.
    for (const QString &line : mapped.split(QLatin1Char('\n')))
        EXPECT_FALSE(line.endsWith(QStringLiteral("/libApp.so"))) << "the installed program loaded " << line.toStdString();
    EXPECT_TRUE(mapped.contains(installed(QStringLiteral("bin/vantrel")))) << "the installed program is not the one running";

    program.terminate();
    ASSERT_TRUE(program.waitForFinished(60000));
    const QString errors = QString::fromLocal8Bit(program.readAllStandardError());
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << errors.toStdString();
    EXPECT_EQ(program.exitCode(), 0) << errors.toStdString();

    EXPECT_EQ(treeOf(s_stage->path()), before) << "the program wrote into its install";
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("data/Vantrel/store.json"))));
    for (const QString &file : treeOf(home.path()))
        EXPECT_TRUE(file.startsWith(home.filePath(QStringLiteral("data/"))) || file.startsWith(home.filePath(QStringLiteral("cache/")))
                    || file.startsWith(home.filePath(QStringLiteral("config/"))))
            << "written outside the user's data, cache and configuration folders: " << file.toStdString();
}

} // namespace
