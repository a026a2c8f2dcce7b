#pragma once

#include "platform/stored_keys.h"

#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

namespace vantrel {

// The application's persistent key-value store: one JSON object in one file.
// Reads and writes happen in memory; save() writes the whole file atomically.
// The file keeps one entry per line, so a damaged line costs only that entry.
class KeyValueStore : public QObject
{
    Q_OBJECT
public:
    explicit KeyValueStore(const QString &filePath, QObject *parent = nullptr);
    ~KeyValueStore() override;

    // "store.json" in the user's application data folder.
    static QString defaultFilePath();

    // The store the application installed at start (tests install their own).
    // nullptr until one is installed.
    static KeyValueStore *shared();
    static void setShared(KeyValueStore *store);

    QString filePath() const { return _filePath; }

    // Reads the file. A missing file is an empty store (true). An unreadable or
    // corrupt file, or one with unreadable entries, keeps what can be read, sets
    // the damaged file aside as "<file>.broken-<yyyyMMdd-HHmmss>" (a name of its
    // own, never over an earlier one), says so on the debug output and answers
    // false. A damaged file that can't be set aside is never written over:
    // save() then fails.
    bool load();
    // Where load() set the damaged file aside; empty when it did not.
    QString brokenFile() const { return _brokenFile; }

    // Null json when absent.
    nlohmann::ordered_json value(StoredKey key) const;
    // The entry when it holds text, else the fallback.
    QString stringValue(StoredKey key, const QString &fallback = {}) const;
    bool contains(StoredKey key) const;
    QStringList keys() const;

    // In memory only; changed() fires, with the key's text, when the value
    // really changes.
    void setValue(StoredKey key, nlohmann::ordered_json value);
    void remove(StoredKey key);

    // Writes every entry to a new file in the store's folder, syncs it and
    // renames it over the old one (creates the folder). False, with a debug
    // line, when the file can't be written: the old file stays whole, the
    // entries stay in memory and saveFailed is emitted.
    bool save();
    // True while there are in-memory changes not yet saved.
    bool hasUnsavedChanges() const { return _dirty; }
    // True from a failed save to the next good one.
    bool isFailing() const { return _failing; }

signals:
    void changed(const QString &key);
    // The store can't be written; systemError is the system's error number
    // of the failed step (0 when none was given).
    void saveFailed(int systemError);
    // A save succeeded after one or more had failed.
    void saveRecovered();

private:
    QString _filePath;
    nlohmann::ordered_json _entries;
    QString _brokenFile;
    bool _dirty = false;
    bool _failing = false;
    bool _keepsDamagedFile = false;
    int _asideError = 0;

    bool _failed(const QString &why, int systemError);
};

} // namespace vantrel
