/*
 * Copies one photo by way of a hidden ".part" file in the target folder and gives it its final
 * name at the end. A reader of the folder so never finds a half-written photo under a photo's
 * name. Once that file is open, each failure removes it before returning.
 */
#include "controller/tools/splitter_copy_writer.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

namespace vantrel {

namespace {

constexpr qint64 kSplitterCopyChunk = 1 << 20;
constexpr int kSplitterFreeNameTries = 10000;

} // namespace

QString SplitterCopyWriter::numberedName(const QString &fileName, int n)
{
    if (n <= 0)
        return fileName;
    // The number goes before the last dot: "a.b.jpg" with 2 gives "a.b(2).jpg". Without a dot, or
    // with only a leading one, it goes to the end: ".x" gives ".x(2)".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral("(%1)").arg(n);
    if (dot <= 0)
        return fileName + suffix;
    return fileName.left(dot) + suffix + fileName.mid(dot);
}

SplitterCopyWriter::Result SplitterCopyWriter::copy(const QString &source, const QString &folder,
                                                   const QString &fileName)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return {{}, QStringLiteral("无法读取")};
    const qint64 expected = in.size();
    QFile out;
    // NewOnly refuses a name already in use, and the next round draws another random one. The
    // limit ends the loop when the folder cannot be written at all.
    for (int attempt = 0; attempt < 20 && !out.isOpen(); ++attempt) {
        out.setFileName(QStringLiteral("%1/.%2.%3.part").arg(folder, fileName).arg(QRandomGenerator::global()->generate(), 0, 16));
        out.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!out.isOpen())
        return {{}, QStringLiteral("无法写入")};
    const QString temporary = out.fileName();
    // Closes before removing, since Windows does not delete a file that is open.
    auto fail = [&](const QString &why) {
        out.close();
        QFile::remove(temporary);
        return Result{{}, why};
    };
    qint64 written = 0;
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(kSplitterCopyChunk);
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError)
            return fail(QStringLiteral("无法读取"));
        if (out.write(chunk) != chunk.size())
            return fail(QStringLiteral("写入失败"));
        written += chunk.size();
    }
    // flush() brings out write errors held back by buffering, such as a full disk. The size check
    // catches a source that grew or shrank while it was read.
    if (!out.flush() || written != expected)
        return fail(QStringLiteral("写入失败"));
    out.close();
    if (out.error() != QFileDevice::NoError)
        return fail(QStringLiteral("写入失败"));
    // If another program takes the name between the exists() test and the rename, the rename fails
    // and the next number is tried.
    for (int n = 0; n < kSplitterFreeNameTries; ++n) {
        const QString target = folder + QLatin1Char('/') + numberedName(fileName, n);
        if (QFileInfo::exists(target))
            continue;
        // QFile::rename never replaces an existing file.
        if (QFile::rename(temporary, target))
            return {target, {}};
    }
    QFile::remove(temporary);
    return {{}, QStringLiteral("写入失败")};
}

} // namespace vantrel
