// libFuzzer target over the FTP receiver's path resolver: the input, read
// as UTF-8, is split at the first newline into a CWD argument and a path.
// Whatever the client sends, a resolved path lies inside the save folder,
// the current directory stays a clean absolute virtual path, and nothing
// is created on disk by resolving.
#include "ftp/file_operations/virtual_file_operations.h"

#include <QDir>
#include <QString>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void ftpFuzzCheck(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static QTemporaryDir dir;
    static const QString save = [] {
        const QString folder = dir.path() + QStringLiteral("/FTP");
        QDir().mkpath(folder + QStringLiteral("/DCIM"));
        return folder;
    }();
    const QString input = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const QString cwd = input.section(QLatin1Char('\n'), 0, 0);
    const QString path = input.section(QLatin1Char('\n'), 1);

    vantrel::VirtualFileOperations tree({save});
    tree.changeDirectory(QStringLiteral("FTP"));
    tree.changeDirectory(cwd);
    const QString current = tree.currentDirectory();
    ftpFuzzCheck(current.startsWith(QLatin1Char('/')));
    for (const QString &part : current.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        ftpFuzzCheck(part != QLatin1String(".") && part != QLatin1String(".."));

    const vantrel::VirtualFileOperations::Resolved r = tree.resolvePath(path);
    if (r.error.isEmpty() && !r.isRoot)
        ftpFuzzCheck(r.local == save || r.local.startsWith(save + QLatin1Char('/')));
    ftpFuzzCheck(path.contains(dir.path()) || !r.error.contains(dir.path()));
    ftpFuzzCheck(QDir(save).entryList(QDir::NoDotAndDotDot | QDir::AllEntries) == QStringList{QStringLiteral("DCIM")});
    return 0;
}
