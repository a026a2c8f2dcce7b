#pragma once

#include "widget/elided_label.h"

#include "widget/dialog_handle.h"

#include <QString>
#include <QStringList>

#include <functional>

class QLabel;
class QListWidget;
class QPoint;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QWidget;

namespace vantrel {

// The pieces the compress and watermark dialogs share: sliders, the accent
// button, the close cross, the destination field, the import box and
// the import menu with its folder scan.
namespace BatchToolViews {

QSlider *slider(int min, int max, int value);
QPushButton *accentButton(const QString &text, int width = 200);
QPushButton *closeButton();

// A one-line selectable text with the folder (or the placeholder at half
// opacity) and a folder button; a click on either runs choose.
struct FolderField
{
    QWidget *widget = nullptr;
    ElidedLabel *text = nullptr;
    QPushButton *button = nullptr;
};
FolderField folderField(QWidget *owner, std::function<void()> choose);
void showFolder(const FolderField &field, const QString &path, const QString &placeholder);

// A square box with a large plus in the accent colour; a click runs onClick
// with the pointer's global position.
QPushButton *importBox(int side, std::function<void(const QPoint &globalPos)> onClick);

// The import menu at the pointer: "选择文件夹" (every JPEG and PNG under
// the folder, behind the loading dialog; "未找到任何相应的图片文件" when
// none) and the files entry (filesText).
void openImportMenu(QWidget *owner, const QPoint &globalPos, const QString &filesText,
                    std::function<void(const QStringList &files)> found);

// The photos a drop brings: files by name, and the direct entries of folders.
QStringList droppedPhotos(const QStringList &paths);

// Opens a folder with the system's file manager.
void openFolder(const QString &path);

// The foot of a tool's settings, one piece for each state of its run: the
// start button while idle, the ring with the progress text while running
// (when the tool shows one), and once done what happened: a summary and
// the photos that failed with why, over the button that opens the
// destination folder.
enum class RunState { idle, running, finished, stopped }; // stopped: none of them
struct RunFoot
{
    QPushButton *start = nullptr;
    QWidget *running = nullptr;  // null without a progress row
    QLabel *progress = nullptr;
    QLabel *summary = nullptr;      // "batchToolSummary"
    QListWidget *failures = nullptr; // "batchToolFailures"
    QPushButton *done = nullptr;
};
struct RunFootSpec
{
    QString startText;
    QString startName; // object names
    QString doneText;
    QString doneName;
    QString progressName; // empty: no progress row
};
// Adds the foot to the column; start runs on the start button, and the done
// button opens the folder `folder` gives at the time of the click.
RunFoot runFoot(QWidget *owner, QVBoxLayout *column, const RunFootSpec &spec, std::function<void()> start,
                std::function<QString()> folder);
void showRunState(const RunFoot &foot, RunState state, const QString &progress = {});
// The end of a finished run: the summary (hidden when empty) over the
// failed photos, one "name：why" a line; the done button, with doneText,
// only when anything was written.
void showRunResult(const RunFoot &foot, const QString &summary, const QStringList &failures, bool anyWritten,
                   const QString &doneText);
// The start's answer: a refusal is shown on the body, nothing when empty.
void showStartRefusal(QWidget *body, const QString &refusal, bool warning);

// The close cross: while `ask`, the question first, else the frame closes.
void closeOrConfirm(QWidget *body, bool ask, const QString &title, const QString &content);

// Opens the tool's body in the standard frame without its title band, as
// large as the body, over the context's page. closed runs as soon as the
// frame closes, before the body itself is deleted (which happens later, from
// the event loop): a tool releases its controller there, so nothing queued in
// between (a worker's result) starts more work.
DialogHandle openFrame(QWidget *context, QWidget *body, const QString &frameName,
                       std::function<void()> closed = {});
// Closes the frame the body sits in.
void closeFrameOf(QWidget *body);
// Asks the question before closing the body's frame.
void confirmClose(QWidget *body, const QString &title, const QString &content);

} // namespace BatchToolViews

} // namespace vantrel
