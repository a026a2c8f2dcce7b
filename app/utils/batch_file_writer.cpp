/*
 * Writes bytes to a new file in a folder under a name nobody holds yet. writeNew checks the name
 * and folder, fills a temporary file chunk by chunk, syncs it, and only then renames it, so the
 * wanted name never shows a half-written file. Failures after the temporary file is open go
 * through one lambda that closes and removes it. The only shared state is the atomic test limit,
 * read once per write.
 */
#include "utils/batch_file_writer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <atomic>

#include <unistd.h>

namespace vantrel {

namespace {

std::atomic<qint64> batchWriterFailAfter{-1};

constexpr qint64 kBatchWriteChunk = 1 << 20;
constexpr int kBatchMaxNumbered = 10000;

// Refuses separators and the dot names so that the joined path stays directly inside the folder.
bool batchPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

} // namespace

void BatchFileWriter::setFailAfterBytes(qint64 bytes)
{
    batchWriterFailAfter.store(bytes);
}

QString BatchFileWriter::numberedName(const QString &fileName, int n)
{
    if (n <= 0)
        return fileName;
    // The number goes before the last dot: "a.tar.gz" with 2 gives "a.tar(2).gz". A leading dot is
    // not taken as an extension, so ".env" with 1 gives ".env(1)".
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString suffix = QStringLiteral("(%1)").arg(n);
    if (dot <= 0)
        return fileName + suffix;
    return fileName.left(dot) + suffix + fileName.mid(dot);
}

BatchFileWriter::Outcome BatchFileWriter::writeNew(const QString &folder, const QString &fileName,
                                                   const QByteArray &bytes)
{
    Outcome outcome;
    if (!batchPlainName(fileName)) {
        outcome.error = QStringLiteral("文件名无效");
        return outcome;
    }
    const QDir dir(folder);
    if (!dir.exists()) {
        outcome.error = QStringLiteral("文件夹不存在");
        return outcome;
    }
    // The temporary file: hidden, unique, created new (never an existing one).
    QFile temporary;
    for (int attempt = 0; attempt < 16 && !temporary.isOpen(); ++attempt) {
        temporary.setFileName(dir.filePath(QStringLiteral(".%1.%2.part")
                                               .arg(fileName)
                                               .arg(QRandomGenerator::global()->generate64(), 0, 36)));
        // NewOnly makes the open fail if the name exists; the next attempt draws another random
        // part, up to 16 times.
        temporary.open(QIODevice::WriteOnly | QIODevice::NewOnly);
    }
    if (!temporary.isOpen()) {
        outcome.error = temporary.errorString();
        return outcome;
    }
    const auto fail = [&](const QString &error) {
        temporary.close();
        temporary.remove();
        outcome.error = error;
        return outcome;
    };
    const qint64 failAfter = batchWriterFailAfter.load();
    for (qint64 at = 0; at < bytes.size();) {
        const qint64 length = std::min<qint64>(kBatchWriteChunk, bytes.size() - at);
        // Checked before the chunk is written. With a limit of 1500000 and 3000000 bytes, the
        // first chunk ends at 1048576 and passes; the second would end at 2097152 and fails.
        if (failAfter >= 0 && at + length > failAfter)
            return fail(QStringLiteral("磁盘空间不足"));
        const qint64 written = temporary.write(bytes.constData() + at, length);
        if (written <= 0)
            return fail(temporary.errorString());
        // Advances by what was really written, so a short write continues from the right byte.
        at += written;
    }
    // flush hands Qt's buffer to the system and must come first, since fsync covers only what the
    // system has received.
    if (!temporary.flush() || ::fsync(temporary.handle()) != 0)
        return fail(temporary.errorString());
    temporary.close();
    if (temporary.error() != QFileDevice::NoError)
        return fail(temporary.errorString());
    // QFile::rename never replaces an existing file: a taken name fails and
    // the next number is tried.
    for (int n = 0; n < kBatchMaxNumbered; ++n) {
        const QString target = dir.filePath(numberedName(fileName, n));
        // exists follows links and reports a dangling one as absent, so the link itself is tested
        // too.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        if (QFile::rename(temporary.fileName(), target)) {
            outcome.path = target;
            return outcome;
        }
        // The rename failed although the name is still free, so a higher number would not help.
        if (!QFileInfo::exists(target))
            return fail(QStringLiteral("无法写入文件"));
    }
    return fail(QStringLiteral("同名文件过多"));
}

} // namespace vantrel
