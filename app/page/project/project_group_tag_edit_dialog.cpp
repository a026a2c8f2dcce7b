/*
 * Asks for the title of a tag, new or existing, and saves it through a controller. The static
 * open() and openRename() build the body and pass it to _open(), which frames and shows it.
 * confirm() checks the text and starts the save, whose ending either closes the dialog through
 * _close() or leaves it open for another try.
 */
#include "page/project/project_group_tag_edit_dialog.h"

#include "controller/project/project_group_tag_edit_controller.h"
#include "widget/common_dialog.h"
#include "widget/view_util.h"

#include <QLineEdit>

namespace vantrel {

ProjectGroupTagEditDialog::ProjectGroupTagEditDialog(qint64 pgid, qint64 pid, QWidget *parent)
    : ProjectGroupTagEditDialog(pgid, pid, std::nullopt, parent)
{
}

// The other two constructors end here; a tag in `renamed` makes this a rename, none a new tag. The
// controller is a child of the dialog and is deleted with it.
ProjectGroupTagEditDialog::ProjectGroupTagEditDialog(qint64 pgid, qint64 pid, std::optional<ProjectGroupTag> renamed,
                                                     QWidget *parent)
    : TextEntryPanel(QStringLiteral("输入栏目名称"), 20, parent),
      _controller(new ProjectGroupTagEditController(pgid, pid, std::move(renamed), this))
{
    setObjectName(QStringLiteral("projectGroupTagEditDialog"));
    connect(this, &TextEntryPanel::cancelPressed, this, &ProjectGroupTagEditDialog::cancel);
    connect(this, &TextEntryPanel::confirmPressed, this, &ProjectGroupTagEditDialog::confirm);
}

// A rename passes 0 for both ids and identifies its target by the tag alone. The box starts with
// the present title, so it can be edited in place.
ProjectGroupTagEditDialog::ProjectGroupTagEditDialog(const ProjectGroupTag &tag, QWidget *parent)
    : ProjectGroupTagEditDialog(0, 0, tag, parent)
{
    box()->setText(tag.title);
}

DialogHandle ProjectGroupTagEditDialog::open(QWidget *context, qint64 pgid, qint64 pid,
                                             std::function<void(const QVariant &result)> onClosed)
{
    return _open(new ProjectGroupTagEditDialog(pgid, pid), context, QStringLiteral("新增栏目"), std::move(onClosed));
}

DialogHandle ProjectGroupTagEditDialog::openRename(QWidget *context, const ProjectGroupTag &tag,
                                                   std::function<void(const QVariant &result)> onClosed)
{
    return _open(new ProjectGroupTagEditDialog(tag), context, QStringLiteral("编辑栏目"), std::move(onClosed));
}

DialogHandle ProjectGroupTagEditDialog::_open(ProjectGroupTagEditDialog *body, QWidget *context, const QString &title,
                                              std::function<void(const QVariant &result)> onClosed)
{
    CommonDialogOptions frame;
    frame.title = title;
    frame.maxWidth = 368;
    auto *dialog = new CommonDialog(body, frame);
    MyDialogOptions route;
    route.barrierColor = QColor(0, 0, 0, 138);
    route.onClosed = std::move(onClosed);
    const DialogHandle handle = ViewUtil::showMyDialog(context, dialog, std::move(route));
    // The focus is set only once the dialog is shown; with an empty handle the box is left alone.
    if (handle)
        body->box()->setFocus(Qt::OtherFocusReason);
    return handle;
}

// Cancelling closes with false, a finished save with an invalid QVariant. toBool() is false for
// both, so only isValid() tells them apart.
void ProjectGroupTagEditDialog::cancel()
{
    _close(false);
}

void ProjectGroupTagEditDialog::_close(const QVariant &result)
{
    // The host is given this widget, so it closes this dialog and not simply the topmost one.
    // Without a host nothing happens.
    if (OverlayHost *host = OverlayHost::of(this))
        host->closeDialog(this, result);
}

void ProjectGroupTagEditDialog::confirm()
{
    const QString title = box()->text().trimmed();
    // The trimmed title is written back so the box shows just what is saved: "  A " becomes "A",
    // and a title of spaces empties the box and ends in the hint below.
    box()->setText(title);
    if (title.isEmpty()) {
        ViewUtil::showGlobalInfoBar({}, QStringLiteral("请输入栏目名称"));
        return;
    }
    // Chosen before the save starts and captured by value, since the callback may run after this
    // method has returned.
    const QString saved = _controller->renames() ? QStringLiteral("修改栏目成功") : QStringLiteral("新增栏目成功");
    _controller->save(title, [this, saved](const Written<ProjectGroupTag> &written) {
        switch (written.ending) {
        case WriteEnding::Done:
            ViewUtil::showGlobalInfoBar(saved, {}, InfoBarSeverity::success);
            // Done differs from Settled only by the success bar; both then close the dialog.
            [[fallthrough]];
        case WriteEnding::Settled:
            // This dialog closes, whatever opened above it since.
            _close(QVariant());
            return;
        case WriteEnding::Refused:
        case WriteEnding::NotArrived:
        case WriteEnding::StillUnknown:
            // The bar has told; the name stays as typed, and a second
            // "确定" of an unknown one looks for it first.
            return;
        }
    });
}

} // namespace vantrel
