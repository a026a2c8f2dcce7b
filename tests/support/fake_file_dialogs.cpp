/*
 * Each dialog call records its request and takes its answer straight away, but hands the answer
 * over through a zero-delay timer, so the callback runs after the call has returned. The install
 * object puts a set of services holding these dialogs into the shared slot and restores the former
 * pointer when destroyed.
 */
#include "support/fake_file_dialogs.h"

#include "platform/platform_services.h"

#include <QTimer>

namespace vantrel {

namespace {

template <typename Answer, typename Callback>
void answerDialogLater(QObject *context, Answer answer, Callback callback)
{
    // With `context` as the receiver, destroying it first drops the callback, though the answer
    // has already left its queue.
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

FakeFileDialogsInstall::FakeFileDialogsInstall() : _services(std::make_unique<PlatformServices>())
{
    auto dialogs = std::make_unique<FakeFileDialogs>();
    // Kept before the move, which leaves `dialogs` empty.
    _dialogs = dialogs.get();
    _services->registerFileDialogs(std::move(dialogs));
    _previous = PlatformServices::shared();
    PlatformServices::setShared(_services.get());
}

FakeFileDialogsInstall::~FakeFileDialogsInstall()
{
    // Nested installs must end in reverse order.
    PlatformServices::setShared(_previous);
}

} // namespace vantrel
