#pragma once

#include "model/project.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>

namespace vantrel {

// The writes a project card starts: rename, copy, delete, restore, delete
// for good and lift the screenshot lock (pinning to the top of a group is
// the open group page's controller's, after `mayManage`). Each
// needs "manageProject" and tests it itself (telling the user on the context
// when it is missing, and sending nothing). The writes are declared in
// ProjectService: the shared wait, the bars of a refusal or an unknown
// outcome and the events the lists reload on come from the runner; a card
// only says what a carried-out write means. The card's page asks the user
// first; it may ask `mayManage()` before it opens its dialog.
class ProjectCardWrites : public QObject
{
    Q_OBJECT
public:
    explicit ProjectCardWrites(QWidget *context, QObject *parent = nullptr);

    // "manageProject"; without it "抱歉：" and the sentence on the context.
    bool mayManage() const;

    // What the dialog does when the write did not go through: it opens
    // again with the text the user typed.
    using Retype = std::function<void(const QString &typed)>;

    // The name is sent without the blanks around it; a blank name is not sent.
    // A rename or a copy that was not carried out (refused, not arrived, or
    // still unknown) opens the dialog again as typed; the next copy of the
    // same name looks for the one before it sends.
    // A member of a group is renamed only to a name no other member of the
    // group holds (read first, refused in the create's words, the dialog
    // open again as typed); a failed read of the names sends nothing.
    void rename(const Project &project, const QString &text, Retype retype = {});
    void copy(const Project &source, const QString &text, Retype retype = {});
    void remove(const Project &project);
    void restore(qint64 id);
    // A project no longer in the bin counts as deleted for good; the lists
    // read again.
    void removeForever(const Project &project);
    // `unlocked` runs when the backend lifted the lock.
    void unlock(qint64 id, std::function<void()> unlocked);

private:
    QPointer<QWidget> _context;
};

} // namespace vantrel
