/*
 * Turns the upload queue's unfinished batches into a JSON record on disk and back, and reduces
 * lists of batches to what is still to go. batchJson and batchOf mirror each other: a key changed
 * in one must change in the other, or records already written read as damaged. Reading is all or
 * nothing, and writing replaces the whole record. merged, without and uploadCount tell photos
 * apart by fileKey, while fileCount goes by local path.
 */
#include "controller/upload/upload_record.h"

#include "platform/kept_aside.h"
#include "platform/key_value_store.h"
#include "utils/file_util.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <stdexcept>

namespace vantrel {

namespace {

using Json = nlohmann::ordered_json;

// A default-constructed Json is null, so an unset value is written as null. The two readers below
// turn null back into no value, which keeps "unset" apart from 0 and false.
Json optionalJson(const std::optional<qint64> &value) { return value ? Json(*value) : Json(); }
Json optionalJson(const std::optional<bool> &value) { return value ? Json(*value) : Json(); }

std::optional<qint64> optionalNumber(const Json &object, const char *key)
{
    const auto it = object.find(key);
    // A missing key, null, a string or a fraction reads as no value instead of throwing, so the
    // field stays optional in the record.
    if (it == object.end() || !it->is_number_integer())
        return std::nullopt;
    return it->get<qint64>();
}

std::optional<bool> optionalBool(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_boolean())
        return std::nullopt;
    return it->get<bool>();
}

// Anything but a string gives an empty text. batchOf accepts that for the title but refuses it for
// a file's path or name.
QString textOf(const Json &object, const char *key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

Json batchJson(const UnfinishedBatch &batch)
{
    Json files = Json::array();
    for (const UnfinishedBatch::File &file : batch.files)
        files.push_back({{"file", file.path.toStdString()}, {"name", file.name.toStdString()}});
    return {
        {"type", batch.type},
        {"owner",
         {{"id", batch.target.id}, {"title", batch.target.title.toStdString()},
          {"groupId", optionalJson(batch.target.groupId)}}},
        {"folderId", optionalJson(batch.folderId)},
        {"quality", batch.quality},
        {"size", batch.size},
        {"isMultiple", optionalJson(batch.isMultiple)},
        {"isCopy", optionalJson(batch.isCopy)},
        {"files", std::move(files)},
    };
}

// Throws on anything that is not a batch as written above.
UnfinishedBatch batchOf(const Json &json)
{
    // at() throws on a missing key and get() on null or a string, so owner, type, id, quality,
    // size and files are required. The fields read through the helpers above may be absent.
    const Json &owner = json.at("owner");
    UnfinishedBatch batch;
    batch.type = json.at("type").get<int>();
    batch.target.id = owner.at("id").get<qint64>();
    batch.target.title = textOf(owner, "title");
    batch.target.groupId = optionalNumber(owner, "groupId");
    batch.folderId = optionalNumber(json, "folderId");
    batch.quality = json.at("quality").get<int>();
    batch.size = json.at("size").get<qint64>();
    batch.isMultiple = optionalBool(json, "isMultiple");
    batch.isCopy = optionalBool(json, "isCopy");
    for (const Json &file : json.at("files")) {
        UnfinishedBatch::File one{textOf(file, "file"), textOf(file, "name")};
        // One incomplete file fails the whole record, because read() catches this and drops the
        // batches it had already taken.
        if (one.path.isEmpty() || one.name.isEmpty())
            throw std::runtime_error("a file without its path or name");
        batch.files.append(one);
    }
    return batch;
}

} // namespace

// The owner's title is not compared, so a renamed owner still matches its batch. An unset
// isMultiple or isCopy differs from false.
bool UnfinishedBatch::takes(const UploadItem &item) const
{
    return item.type == type && item.target.id == target.id && item.target.groupId == target.groupId
           && item.folderId == folderId && item.quality == quality && item.size == size
           && item.isMultiple == isMultiple && item.isCopy == isCopy;
}

// Copies each field that takes() compares, so the item belongs to the batch it made. The files
// stay empty for the caller to add.
UnfinishedBatch UnfinishedBatch::of(const UploadItem &item)
{
    UnfinishedBatch batch;
    batch.type = item.type;
    batch.target = item.target;
    batch.folderId = item.folderId;
    batch.quality = item.quality;
    batch.size = item.size;
    batch.isMultiple = item.isMultiple;
    batch.isCopy = item.isCopy;
    return batch;
}

namespace UploadRecord {

QString pathFor(const QString &account)
{
    const KeyValueStore *store = KeyValueStore::shared();
    const QString folder = store ? QFileInfo(store->filePath()).absolutePath()
                                 : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir(folder).filePath(QStringLiteral("unfinished-uploads-%1.json").arg(account));
}

Read read(const QString &path)
{
    Read read;
    QFile file(path);
    if (!file.exists())
        return read;
    QString why;
    if (!file.open(QIODevice::ReadOnly)) {
        why = file.errorString();
    } else {
        const QByteArray content = file.readAll();
        // readAll returns whatever it got even when reading fails, so error() is the only sign of
        // it; it is asked before close() can reset it.
        if (file.error() != QFileDevice::NoError)
            why = file.errorString();
        file.close();
        if (why.isEmpty()) {
            // With false as the last argument a syntax error gives a discarded value instead of an
            // exception; the test below turns it into the same failure as a wrong structure.
            const Json json = Json::parse(content.constData(), content.constData() + content.size(), nullptr, false);
            try {
                if (json.is_discarded() || !json.is_object())
                    throw std::runtime_error("not a JSON object");
                for (const Json &batch : json.at("batches"))
                    read.batches.append(batchOf(batch));
                return read;
            } catch (const std::exception &e) {
                why = QString::fromUtf8(e.what());
                // If the second of three batches is broken, the first is already in the list;
                // clearing it keeps a damaged record from being offered in part.
                read.batches.clear();
            }
        }
    }
    // Failures to open, read or parse all end here. The file is moved away before the caller gets
    // the answer, so a later write to this path does not overwrite it.
    read.damaged = true;
    read.keptAside = keepAside(path);
    qDebug().noquote() << "upload record:" << path << "can't be read (" << why << ")"
                       << (read.keptAside.isEmpty() ? QStringLiteral("and is left as it is")
                                                    : QStringLiteral("and was kept as %1").arg(read.keptAside));
    return read;
}

FileFailure write(const QString &path, const QList<UnfinishedBatch> &batches)
{
    const QString folder = QFileInfo(path).absolutePath();
    if (batches.isEmpty()) {
        // A file that is already gone counts as success; remove() alone would report failure for
        // it.
        if (!QFile::exists(path) || QFile::remove(path))
            return FileFailure::none;
        return FileFailures::diagnoseWrite(folder);
    }
    // Cleared first so that a failure that sets no errno is not explained by the leftover of an
    // earlier call.
    errno = 0;
    if (!QDir().mkpath(folder))
        return FileFailures::ofWrite(errno, folder);
    Json list = Json::array();
    for (const UnfinishedBatch &batch : batches)
        list.push_back(batchJson(batch));
    const Json json{{"batches", std::move(list)}};
    return FileUtil::saveBytes(path, QByteArray::fromStdString(json.dump(1)));
}

QString fileKey(int type, qint64 ownerId, const QString &name)
{
    // Type 1, owner 42 and "a.jpg" give "1|42|a.jpg". The name is filled in last, so a "%1" inside
    // it is not taken for a placeholder.
    return QStringLiteral("%1|%2|%3").arg(type).arg(ownerId).arg(name);
}

QList<UnfinishedBatch> merged(const QList<UnfinishedBatch> &batches)
{
    QSet<QString> later;
    QList<UnfinishedBatch> kept;
    // Walking backwards lets the last mention of a photo win, and prepending restores the order.
    // For one owner and type, [a, b] followed by [b, c] becomes [a] and [b, c]. The same holds for
    // a name repeated within one batch.
    for (auto batch = batches.crbegin(); batch != batches.crend(); ++batch) {
        UnfinishedBatch one = *batch;
        QList<UnfinishedBatch::File> files;
        for (auto file = one.files.crbegin(); file != one.files.crend(); ++file) {
            const QString key = fileKey(one.type, one.target.id, file->name);
            if (later.contains(key))
                continue;
            later.insert(key);
            files.prepend(*file);
        }
        one.files = std::move(files);
        if (!one.files.isEmpty())
            kept.prepend(std::move(one));
    }
    return kept;
}

QList<UnfinishedBatch> without(const QList<UnfinishedBatch> &batches, const QSet<QString> &keys)
{
    QList<UnfinishedBatch> kept;
    // Each batch is taken by value because its files are removed in place; the caller's list stays
    // as it was.
    for (UnfinishedBatch batch : batches) {
        batch.files.removeIf([&](const UnfinishedBatch::File &file) {
            return keys.contains(fileKey(batch.type, batch.target.id, file.name));
        });
        if (!batch.files.isEmpty())
            kept.append(std::move(batch));
    }
    return kept;
}

int fileCount(const QList<UnfinishedBatch> &batches)
{
    QSet<QString> files;
    // Absolute paths make a relative and a full spelling of one file count once.
    for (const UnfinishedBatch &batch : batches)
        for (const UnfinishedBatch::File &file : batch.files)
            files.insert(QFileInfo(file.path).absoluteFilePath());
    return int(files.size());
}

int uploadCount(const QList<UnfinishedBatch> &batches)
{
    // The owner is part of the key, so one photo going to three owners counts three here and one
    // in fileCount.
    QSet<QString> files;
    for (const UnfinishedBatch &batch : batches)
        for (const UnfinishedBatch::File &file : batch.files)
            files.insert(fileKey(batch.type, batch.target.id, file.name));
    return int(files.size());
}

} // namespace UploadRecord

} // namespace vantrel
