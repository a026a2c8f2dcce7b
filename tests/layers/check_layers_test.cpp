// scripts/check-layers on the application's tree, and on copies of it with
// probe files that break a rule: it passes the tree and names each probe.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

const QString kSource = QStringLiteral(VANTREL_SOURCE_DIR);

struct Checked
{
    int exitCode = -1;
    QString output;
};

Checked checkLayers(const QStringList &arguments = {})
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(kSource + QStringLiteral("/scripts/check-layers"), arguments);
    Checked checked;
    if (process.waitForStarted(30000) && process.waitForFinished(120000) && process.exitStatus() == QProcess::NormalExit)
        checked.exitCode = process.exitCode();
    checked.output = QString::fromUtf8(process.readAll());
    return checked;
}

// A copy of app/ in `dir`, with the probe files (path below app/ -> text).
QString probeTree(const QTemporaryDir &dir, const QList<QPair<QString, QByteArray>> &probes)
{
    const QString from = kSource + QStringLiteral("/app");
    const QString to = dir.filePath(QStringLiteral("app"));
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString copy = to + path.mid(from.size());
        QDir().mkpath(QFileInfo(copy).absolutePath());
        if (!QFile::copy(path, copy))
            return {};
    }
    for (const auto &[path, text] : probes) {
        QDir().mkpath(QFileInfo(to + QLatin1Char('/') + path).absolutePath());
        QFile file(to + QLatin1Char('/') + path);
        if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
            return {};
    }
    return to;
}

TEST(CheckLayersTest, PassesTheTree)
{
    const Checked checked = checkLayers();
    EXPECT_EQ(checked.exitCode, 0) << checked.output.toStdString();
    EXPECT_TRUE(checked.output.isEmpty()) << checked.output.toStdString();
}

// A page sends no write: neither through a service method that reaches the
// write entry (whatever the method is called, and whichever class of a
// family declares it) nor through the entry itself. Its reads are its own.
TEST(CheckLayersTest, RefusesAPageThatSendsAWrite)
{
    struct Probe
    {
        const char *file;
        const char *call;
        bool refused;
    } probes[] = {
        // A write whose name says nothing of writing.
        {"page/zz_probe/remark_probe.cpp", "PhotoDraftService().remarkAndTag(photo, tags, remark, this, done);", true},
        // Declared once for both kinds of a family, reached through one.
        {"page/zz_probe/category_probe.cpp", "ComboCategoryService().create(title, cover, this, done);", true},
        // The entry itself, on any service.
        {"page/zz_probe/entry_probe.cpp", "ProjectService().write(kSomeWrite, body, this, done);", true},
        {"page/zz_probe/send_probe.cpp", "BaseService::sendWrite(kSomeWrite, body, done);", true},
        // A read, and a POST that only reads.
        {"page/zz_probe/read_probe.cpp", "ProjectService().getInfo(id, this, done);", false},
        {"page/zz_probe/code_probe.cpp", "ComboService().getMiniCode(pid, this, done);", false},
    };
    QList<QPair<QString, QByteArray>> files;
    for (const Probe &probe : probes)
        files.append({QString::fromLatin1(probe.file),
                      QByteArray("namespace vantrel {\nvoid probe()\n{\n    ") + probe.call + "\n}\n}\n"});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tree = probeTree(dir, files);
    ASSERT_FALSE(tree.isEmpty());
    const Checked checked = checkLayers({tree});
    EXPECT_EQ(checked.exitCode, 1) << checked.output.toStdString();
    for (const Probe &probe : probes) {
        const QString told = QString::fromLatin1(probe.file) + QStringLiteral(":4:");
        EXPECT_EQ(checked.output.contains(told), probe.refused) << probe.call << "\n" << checked.output.toStdString();
    }
}

// An include that runs back up the layers, from each lower layer.
TEST(CheckLayersTest, RefusesAnIncludeThatRunsBackUp)
{
    const QList<QPair<QString, QByteArray>> probes = {
        {QStringLiteral("utils/zz_probe.h"), "#include \"service/base_service.h\"\n"},
        {QStringLiteral("model/zz_probe.h"), "#include \"page/login/login_page.h\"\n"},
        // utils/ sits below model/: it reads no record.
        {QStringLiteral("utils/zz_model_probe.h"), "#include \"model/json.h\"\n"},
    };
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString tree = probeTree(dir, probes);
    ASSERT_FALSE(tree.isEmpty());
    const Checked checked = checkLayers({tree});
    EXPECT_EQ(checked.exitCode, 1);
    for (const auto &[file, text] : probes)
        EXPECT_TRUE(checked.output.contains(file + QStringLiteral(":1:"))) << text.toStdString() << checked.output.toStdString();
}

} // namespace
