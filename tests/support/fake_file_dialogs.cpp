#include "support/fake_file_dialogs.h"

#include <QTimer>

namespace vantrel {

namespace {

template <typename Answer, typename Callback>
void answerDialogLater(QObject *context, Answer answer, Callback callback)
{
    QTimer::singleShot(0, context, [answer = std::move(answer), callback = std::move(callback)] {
        callback(answer);
    });
}

} // namespace

void FakeFileDialogs::openFiles(const OpenFilesOptions &options, QObject *context, PathsCallback callback)
{
    _openFilesCalls << options;
    answerDialogLater(context, _files.isEmpty() ? QStringList() : _files.dequeue(), std::move(callback));
}

void FakeFileDialogs::openFolder(const QString &title, const QString &, QObject *context,
                                 PathCallback callback)
{
    _openFolderTitles << title;
    answerDialogLater(context, _folders.isEmpty() ? QString() : _folders.dequeue(), std::move(callback));
}

void FakeFileDialogs::saveLocation(const SaveLocationOptions &options, QObject *context,
                                   PathCallback callback)
{
    _saveCalls << options;
    answerDialogLater(context, _saves.isEmpty() ? QString() : _saves.dequeue(), std::move(callback));
}

} // namespace vantrel
