#include "platform/key_value_store.h"

#include "platform/kept_aside.h"
#include "platform/whole_file.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <utility>

namespace vantrel {

namespace {

KeyValueStore *g_sharedStore = nullptr;

using Json = nlohmann::ordered_json;

std::string keyOf(StoredKey key) { return key.text(); }

// One entry per line, so that a damaged line costs only its own entry.
QByteArray serialise(const Json &entries)
{
    QByteArray out("{\n");
    bool first = true;
    for (const auto &[key, value] : entries.items()) {
        if (!first)
            out += ",\n";
        first = false;
        Json one = Json::object();
        one[key] = value;
        const std::string text = one.dump(-1, ' ', false, Json::error_handler_t::replace);
        // "{...}" without its braces: "key":value
        out += QByteArray::fromStdString(text.substr(1, text.size() - 2));
    }
    out += "\n}\n";
    return out;
}

// The entries of the lines that can still be read when the whole file can't.
Json salvage(const QByteArray &content, int *droppedLines)
{
    Json entries = Json::object();
    int dropped = 0;
    const QList<QByteArray> lines = content.split('\n');
    for (QByteArray line : lines) {
        line = line.trimmed();
        if (line.isEmpty() || line == "{" || line == "}")
            continue;
        if (line.endsWith(','))
            line.chop(1);
        // The line within braces, appended in place (GCC's -O3 misreads a
        // prepended brace as a copy of impossible length).
        std::string entry;
        entry.reserve(size_t(line.size()) + 2);
        entry += '{';
        entry.append(line.constData(), size_t(line.size()));
        entry += '}';
        Json one = Json::parse(entry, nullptr, false);
        if (one.is_discarded() || !one.is_object() || one.size() != 1) {
            ++dropped;
            continue;
        }
        for (auto &[key, value] : one.items())
            entries[key] = value;
    }
    *droppedLines = dropped;
    return entries;
}

} // namespace

KeyValueStore::KeyValueStore(const QString &filePath, QObject *parent)
    : QObject(parent), _filePath(filePath), _entries(Json::object())
{
}

KeyValueStore::~KeyValueStore()
{
    if (g_sharedStore == this)
        g_sharedStore = nullptr;
}

QString KeyValueStore::defaultFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
           + QStringLiteral("/store.json");
}

KeyValueStore *KeyValueStore::shared() { return g_sharedStore; }

void KeyValueStore::setShared(KeyValueStore *store) { g_sharedStore = store; }

bool KeyValueStore::load()
{
    _entries = Json::object();
    _dirty = false;
    _brokenFile.clear();
    _keepsDamagedFile = false;
    QFile file(_filePath);
    if (!file.exists())
        return true;

    // The damaged file goes under a name of its own, so that neither this
    // store's next save nor a later damage replaces what may still be
    // recovered from it.
    const auto setAside = [this](const QString &why) {
        _brokenFile = keepAside(_filePath, &_asideError);
        _keepsDamagedFile = _brokenFile.isEmpty();
        qDebug().noquote() << "key-value store:" << _filePath << why
                           << (_keepsDamagedFile
                                   ? QStringLiteral("- the file could not be set aside and is left as it is")
                                   : QStringLiteral("- the file was kept as %1").arg(_brokenFile));
    };

    if (!file.open(QIODevice::ReadOnly)) {
        setAside(QStringLiteral("can't be read (%1); starting empty").arg(file.errorString()));
        return false;
    }
    const QByteArray content = file.readAll();
    const bool readWhole = file.error() == QFileDevice::NoError;
    file.close();
    if (!readWhole) {
        setAside(QStringLiteral("can't be read to its end; starting empty"));
        return false;
    }

    Json parsed = Json::parse(content.constData(), content.constData() + content.size(), nullptr,
                              false);
    if (!parsed.is_discarded() && parsed.is_object()) {
        _entries = std::move(parsed);
        return true;
    }
    if (!parsed.is_discarded()) {
        setAside(QStringLiteral("holds no JSON object; starting empty"));
        return false;
    }
    int dropped = 0;
    _entries = salvage(content, &dropped);
    setAside(_entries.empty()
                 ? QStringLiteral("is not readable JSON; starting empty")
                 : QStringLiteral("is damaged; kept %1 entries, dropped %2 unreadable lines")
                       .arg(_entries.size())
                       .arg(dropped));
    // What was salvaged goes back to disk in a readable form at the next save.
    _dirty = !_entries.empty();
    return false;
}

Json KeyValueStore::value(StoredKey key) const
{
    const auto it = _entries.find(keyOf(key));
    return it == _entries.end() ? Json() : *it;
}

QString KeyValueStore::stringValue(StoredKey key, const QString &fallback) const
{
    const auto it = _entries.find(keyOf(key));
    if (it == _entries.end() || !it->is_string())
        return fallback;
    return QString::fromStdString(it->get<std::string>());
}

bool KeyValueStore::contains(StoredKey key) const
{
    return _entries.contains(keyOf(key));
}

QStringList KeyValueStore::keys() const
{
    QStringList keys;
    for (const auto &[key, value] : _entries.items())
        keys << QString::fromStdString(key);
    return keys;
}

void KeyValueStore::setValue(StoredKey key, Json value)
{
    const std::string k = keyOf(key);
    const auto it = _entries.find(k);
    if (it != _entries.end() && *it == value)
        return;
    _entries[k] = std::move(value);
    _dirty = true;
    emit changed(key.toString());
}

void KeyValueStore::remove(StoredKey key)
{
    if (_entries.erase(keyOf(key)) == 0)
        return;
    _dirty = true;
    emit changed(key.toString());
}

bool KeyValueStore::save()
{
    if (_keepsDamagedFile)
        return _failed(QStringLiteral("leaves %1 as it is: it could not be set aside").arg(_filePath), _asideError);
    const QFileInfo info(_filePath);
    errno = 0;
    if (!QDir().mkpath(info.absolutePath()))
        return _failed(QStringLiteral("can't create the folder %1").arg(info.absolutePath()), errno);
    // Written beside, synced and renamed over the old file: a full or
    // read-only disk leaves the old file whole.
    const WholeFileWrite written = writeWholeFile(_filePath, serialise(_entries));
    if (!written.ok)
        return _failed(QStringLiteral("writing %1 failed - %2").arg(_filePath, written.why), written.systemError);
    _dirty = false;
    if (std::exchange(_failing, false))
        emit saveRecovered();
    return true;
}

bool KeyValueStore::_failed(const QString &why, int systemError)
{
    // One debug line for a run of failures, not one a save.
    if (!_failing)
        qDebug().noquote() << "key-value store:" << why;
    _failing = true;
    emit saveFailed(systemError);
    return false;
}

} // namespace vantrel
