#pragma once

#include "platform/file_dialogs.h"

#include <QQueue>

#include <memory>

namespace vantrel {

// File dialogs for tests: each call takes the next preset answer (an empty
// answer, as a cancel, when none is left) on the next turn of the event loop,
// and remembers what it was asked.
class FakeFileDialogs : public FileDialogs
{
public:
    void openFiles(const OpenFilesOptions &options, QObject *context, PathsCallback callback) override;
    void openFolder(const QString &title, const QString &startFolder, QObject *context,
                    PathCallback callback) override;
    void saveLocation(const SaveLocationOptions &options, QObject *context,
                      PathCallback callback) override;

    void addFilesAnswer(const QStringList &paths) { _files.enqueue(paths); }
    void addFolderAnswer(const QString &path) { _folders.enqueue(path); }
    void addSaveAnswer(const QString &path) { _saves.enqueue(path); }

    QList<OpenFilesOptions> openFilesCalls() const { return _openFilesCalls; }
    QStringList openFolderTitles() const { return _openFolderTitles; }
    QList<SaveLocationOptions> saveLocationCalls() const { return _saveCalls; }

private:
    QQueue<QStringList> _files;
    QQueue<QString> _folders;
    QQueue<QString> _saves;
    QList<OpenFilesOptions> _openFilesCalls;
    QStringList _openFolderTitles;
    QList<SaveLocationOptions> _saveCalls;
};

class PlatformServices;

// Fake file dialogs installed as the platform's for as long as this lives;
// the platform services shown before come back afterwards.
class FakeFileDialogsInstall
{
public:
    FakeFileDialogsInstall();
    ~FakeFileDialogsInstall();
    FakeFileDialogs *dialogs() const { return _dialogs; }

private:
    FakeFileDialogs *_dialogs = nullptr;
    std::unique_ptr<PlatformServices> _services;
    PlatformServices *_previous = nullptr;
};

} // namespace vantrel
