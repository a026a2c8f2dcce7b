/*
 * Shows Qt file dialogs for opening files, choosing a folder and naming a file to save. Each
 * method gets a dialog from makeDialog(), sets its mode and filters, then calls open(), which
 * returns at once; the answer comes later through the callback. Cancelling also calls back, with
 * an empty list or an empty path.
 */
#include "platform/qt_file_dialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>

namespace vantrel {

namespace {

// Turns the filters into Qt's filter strings, keeping their order.
QStringList nameFilters(const QList<FileFilter> &filters)
{
    QStringList list;
    for (const FileFilter &filter : filters)
        list << FileDialogs::nameFilter(filter);
    return list;
}

// A window-modal dialog over the active window, deleted when it closes. The
// answer reaches the callback only while the context lives.
QFileDialog *makeDialog(const QString &title, const QString &startFolder, QObject *context,
                        std::function<void(const QStringList &)> answer)
{
    // Without a folder of its own a dialog starts in the user's home, as a
    // system panel does, not in whatever folder the program was started from.
    auto *dialog = new QFileDialog(QApplication::activeWindow(), title,
                                   startFolder.isEmpty() ? QDir::homePath() : startFolder);
    // Deletion is deferred to the event loop, so the finished handler can still read the selected
    // files.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // Becomes null when the context is destroyed. A null context therefore means that the callback
    // is never called.
    QPointer<QObject> guard(context);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, guard, answer = std::move(answer)](int result) {
                         if (!guard)
                             return;
                         // An empty list stands for a cancelled dialog.
                         answer(result == QDialog::Accepted ? dialog->selectedFiles() : QStringList());
                     });
    return dialog;
}

} // namespace

void QtFileDialogs::openFiles(const OpenFilesOptions &options, QObject *context, PathsCallback callback)
{
    QFileDialog *dialog = makeDialog(options.title, options.startFolder, context, std::move(callback));
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    // ExistingFiles lets the user pick several files, ExistingFile just one; both require files
    // that exist.
    dialog->setFileMode(options.multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    if (!options.filters.isEmpty())
        dialog->setNameFilters(nameFilters(options.filters));
    dialog->open();
}

void QtFileDialogs::openFolder(const QString &title, const QString &startFolder, QObject *context,
                               PathCallback callback)
{
    QFileDialog *dialog = makeDialog(title, startFolder, context,
                                     [callback = std::move(callback)](const QStringList &paths) {
                                         // value(0) answers an empty string for the empty list of
                                         // a cancelled dialog, where at(0) would be out of range.
                                         callback(paths.value(0));
                                     });
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->open();
}

void QtFileDialogs::saveLocation(const SaveLocationOptions &options, QObject *context,
                                 PathCallback callback)
{
    QFileDialog *dialog = makeDialog(options.title, options.startFolder, context,
                                     [callback = std::move(callback)](const QStringList &paths) {
                                         callback(paths.value(0));
                                     });
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // AnyFile accepts a name that does not exist yet, which a save needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    if (!options.filters.isEmpty())
        dialog->setNameFilters(nameFilters(options.filters));
    // Fills in the name only when one is given; the user can still change it.
    if (!options.suggestedName.isEmpty())
        dialog->selectFile(options.suggestedName);
    // Comes last, so the dialog appears with its mode, filters and name already set.
    dialog->open();
}

} // namespace vantrel
